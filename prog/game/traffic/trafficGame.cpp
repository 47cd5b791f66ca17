#include "trafficGame.h"
#include "traffic.h"
#include "trafficRoadMap.h"
#include <dataBlock/mvu_dataBlock.h>
#include <gameScene.h>
#include <gameSettings.h>
#include <levelEnvironment.h>
#include <levelLoad.h>

namespace
{
struct TrafficScenePart final : GameScenePart
{
  void act(float dt) override
  {
    TrafficManager *m = traffic_manager();
    if (!m)
      return;
    // The cars' types come with the level's first act: the scripts' createTraffic has no call yet.
    m->loadConfig(0);
    m->viewers.assign(1, current_camera_tm);
    m->act(dt);
  }
} traffic_part;

bool load_section(IGenLoad &stream, const char *levelName)
{
  const DataBlock *settings = get_settings_blk();
  const DataBlock *cityai = settings ? settings->getBlockByName("cityai") : nullptr;
  return load_traffic_road_map_section(stream, levelName, cityai ? cityai->getBool("traffic", true) : true);
}
} // namespace

void install_traffic_game()
{
  road_map_loader = &load_section;
  level_load_hooks.deleteTraffic = &delete_traffic_road_map;
  game_scene().setPart(PART_TRAFFIC, &traffic_part);
}
