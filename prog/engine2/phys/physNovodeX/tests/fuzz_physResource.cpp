// Physics resources from outside: any bytes end in a resource, a refusal or the load stream's fatal error.
#include <phys/mvu_physResource.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope fatal;
  MemoryLoadStream stream(data, int(size));
  PhysicsResource resource;
  try
  {
    resource.load(stream);
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
