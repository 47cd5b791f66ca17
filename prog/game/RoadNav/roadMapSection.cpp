#include "roadMap.h"
#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>

namespace
{
void skip_block(IGenLoad &s)
{
  s.beginTaggedBlock();
  s.endBlock();
}
} // namespace

bool load_road_map_section(IGenLoad &stream, const char *levelName)
{
  // "cityai" switches the pedestrians and the traffic; neither is in the program, so both blocks are
  // skipped whatever it says.
  skip_block(stream);
  skip_block(stream);
  RoadMap *map = new RoadMap(levelName);
  if (!map->load(stream))
  {
    set_fatal_location("scene/easyLoad", 150);
    fatal_error("error on load roadmap");
  }
  return true;
}

void delete_road_map() { delete road_map(); }
