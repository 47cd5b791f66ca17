// Fuzz target of the level lights record: any bytes through the loader, then a sample with rays
// that block every other query, so that every light and lobe range is walked.
#include <ioSys/mvu_memIo.h>
#include <scene/mvu_levelLights.h>
#include <testing/mvu_testing.h>

#include <stddef.h>
#include <stdint.h>

namespace
{
struct AlternateRays : LightRayCallback
{
  int n = 0;
  bool rayHit(const Point3 &, const Point3 &, float) override { return n++ & 1; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope fatalThrows;
  MemoryLoadStream stream(data, int(size));
  LevelLightsList list;
  try
  {
    if (list.addFromStream(stream, 0) < 0)
      return 0;
  }
  catch (const mvu::FatalError &)
  {
    return 0;
  }
  AlternateRays rays;
  list.rayTest = &rays;
  SH3Lighting out;
  const LevelLights &l = *list.getSet(0);
  list.getLightingAt({0, 0, 0}, out);
  for (const LevelOmniLight &o : l.omniLights)
    list.getLightingAt(o.pos + Point3(0.5f, 0.25f, 0), out);
  return 0;
}
