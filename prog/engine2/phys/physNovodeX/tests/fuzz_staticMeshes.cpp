// Static-mesh sections from outside: any bytes end in static actors, a skipped section or the fatal path.
#include <phys/mvu_physNovodeX.h>
#include <ioSys/mvu_memIo.h>
#include <scene/mvu_physMat.h>
#include <testing/mvu_testing.h>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool started = [] {
    PhysMat::init(nullptr);
    physics_init();
    return true;
  }();
  (void)started;
  mvu::FatalThrowScope fatal;
  PhysWorld world(0.9f, 0.7f, 0, 1.0f);
  world.createPhysMatMaterials();
  MemoryLoadStream stream(data, int(size));
  try
  {
    world.loadStaticMeshes(stream);
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
