// PhysCar records from outside: any bytes end in a record whose sizes are sound, or in the version's
// or the load stream's fatal error.
#include "physCarRecord.h"
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope fatal;
  MemoryLoadStream stream(data, int(size));
  PhysCarRecord record;
  try
  {
    read_physcar_data(stream, record);
  }
  catch (const mvu::FatalError &)
  {
    return 0;
  }
  for (const PhysCarAxleRecord &a : record.axle)
    if (!(a.wheel.suspMax - a.wheel.suspMin > 0) || !(a.wheel.radius > 0) || !(a.wheel.mass > 0) || !std::isfinite(a.wheel.attach.x))
      abort();
  return 0;
}
