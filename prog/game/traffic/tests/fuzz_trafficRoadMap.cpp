// The traffic road map's reading of a damaged "RdMp" section (version first): pedestrian points,
// rails, links, phases and light objects end in a road map or a fatal error, never in a crash or an
// overrun; the pedestrians then live a few steps around their first point.
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <pedestrians.h>
#include <testing/mvu_testing.h>
#include <traffic.h>
#include <trafficRoadMap.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  MemoryLoadStream stream(data, int(size));
  mvu::FatalThrowScope scope;
  try
  {
    if (stream.readInt() == 1)
      load_traffic_road_map_section(stream, "fuzz", true, true);
    if (TrafficManager *m = traffic_manager())
    {
      m->loadConfig(DataBlock(), 0);
      for (TrafficRoad *r : m->railRoads)
        for (TrafficRail *rail : r->rails)
          rail->getPoint(nullptr, rail->length * 0.5f);
    }
    if (Pedestrians *p = pedestrians(); p && !p->points.empty())
    {
      ped_config.maxCharactersCount = 8;
      p->createCharacters();
      TMatrix viewer = TMatrix::IDENT;
      viewer.col[3] = p->points[0].pos;
      p->viewers = {viewer};
      for (int i = 0; i < 21; i++)
        p->act(0.01f);
    }
  }
  catch (const mvu::FatalError &)
  {
  }
  delete_traffic_road_map();
  return 0;
}
