// The road map's reading of a damaged "RdMp" section: the input is the section's payload (version
// first), read by the level's section handler; each input ends in a road map or a fatal error,
// never in a crash or an overrun.
#include <ioSys/mvu_memIo.h>
#include <levelEnvironment.h>
#include <roadMap.h>
#include <testing/mvu_testing.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  MemoryLoadStream stream(data, int(size));
  mvu::FatalThrowScope scope;
  try
  {
    load_roadmap_block(stream, "fuzz");
    if (RoadMap *map = road_map())
      for (const auto &road : map->roads)
        road->getCenter();
  }
  catch (const mvu::FatalError &)
  {
  }
  delete_road_map();
  return 0;
}
