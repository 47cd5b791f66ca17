// The level's lights: made from their resources at the load, deleted at the unload.
#include "levelLights.h"

#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_islLightRender.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <scene/mvu_visibility.h>

#include <vector>

namespace
{
std::vector<IslLightObject *> lights;
} // namespace

void load_level_lights(const DataBlock &level_data)
{
  for (int i = 0; i < level_data.blockCount(); i++)
  {
    const DataBlock &b = *level_data.getBlock(i);
    const char *name = b.getStr("name", "");
    if (get_game_resource_class_id_by_name(name) != ISL_LIGHT_GAMERES_CLASS)
      continue;
    GameResource *res = get_game_resource(name);
    if (!res)
      continue;
    // The object keeps its own copy of the light, so the reference goes at once.
    lights.push_back(new IslLightObject(*reinterpret_cast<IslLight *>(res), b.getTm("matrix", TMatrix::IDENT)));
    release_game_resource(res);
  }
}

void unload_level_lights()
{
  for (IslLightObject *l : lights)
    delete l;
  lights.clear();
}

int level_light_count() { return int(lights.size()); }
IslLightObject *level_light(int i) { return lights[size_t(i)]; }

void collect_level_lights(IslLightRender &render, SceneVisibility *visibility, ShadowMaps *maps)
{
  for (IslLightObject *l : lights)
  {
    if (visibility && !visibility->isVisible(l))
      continue;
    if (maps)
      l->requestShadowMap(*maps);
    render.addLight(l);
  }
}
