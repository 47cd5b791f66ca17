// The traffic form of the road map: roads with rails ("drrd") and cross roads ("crrd") are read with
// their rails, links, phases and light objects into the traffic manager's road kinds when a manager
// exists; without one they are base roads. Also the "RdMp" section loader that makes the manager.
#pragma once
#include <roadMap.h>

class TrafficManager;
class TrafficRail;

class TrafficRoadMap final : public RoadMap
{
public:
  using RoadMap::RoadMap;

protected:
  std::unique_ptr<BaseRoad> readRoad(IGenLoad &stream, int tag) override;

private:
  std::unique_ptr<BaseRoad> readRailRoad(IGenLoad &stream, TrafficManager &manager);
  std::unique_ptr<BaseRoad> readCrossRoad(IGenLoad &stream, TrafficManager &manager);
};

// One rail block's body of the given kind; null when the data does not fit. Unknown tags are fatal.
std::unique_ptr<TrafficRail> read_traffic_rail(IGenLoad &stream, int tag, TrafficManager &manager, bool crossRoad);

// The level's "RdMp" section after its version, with the pedestrians and the traffic as the flags
// say: each is made and reads its block before the road map reads the rest.
bool load_traffic_road_map_section(IGenLoad &stream, const char *levelName, bool traffic, bool pedestrians = false);
// Level unload: the manager, the pedestrians, then the road map.
void delete_traffic_road_map();
