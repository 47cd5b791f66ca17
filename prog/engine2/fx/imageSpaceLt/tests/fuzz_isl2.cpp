// Fuzz target of the light loader: any bytes as an "ISL2" record; a light that loads is made into
// a light object and asked for its direction and frustum. Fatal errors are the expected end of a
// bad input.
#include <fx/mvu_islLightRender.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope fatalThrows;
  try
  {
    MemoryLoadStream stream(data, int(size));
    IslLight light;
    if (!IslLight::load(&light, stream))
      return 0;
    IslLightObject object(light, TMatrix::IDENT);
    Frustum f;
    object.getWorldDir();
    object.getFrustum(f);
    SceneLightRecord record;
    record.id = 0;
    record.pos = Point3();
    record.margin = 1;
    object.coversRecord(record);
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
