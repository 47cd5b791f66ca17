// Attachment descriptions from outside: any bytes end in a prototype set or in the resource's fatal
// errors (or the data block's own), never in a crash; every prototype made is freed again.
#include <vehicleAttachmentsFactory.h>
#include <gameRes/mvu_gameResSystem.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <testing/mvu_testing.h>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool started = false;
  if (!started)
  {
    started = true;
    init_case_tables();
    add_base_path("./");
    register_vehicle_attachments_factory();
  }
  GameResourceFactory *f = vehicle_attachments_factory();
  mvu::FatalThrowScope fatal;
  MemoryLoadStream stream(data, int(size));
  try
  {
    f->loadData(1, stream);
  }
  catch (const mvu::FatalError &)
  {
  }
  f->createResource(1, 1, nullptr, 0);
  f->freeUnused();
  if (vehicle_attachments_prototype_count() != 0)
    abort();
  return 0;
}
