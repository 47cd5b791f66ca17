// Grass layers of the level.
#include "levelGrass.h"

#include "gameScene.h"
#include "gameSettings.h"

#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <fx/mvu_grass.h>
#include <scene/mvu_binDump.h>
#include <algorithm>

namespace
{
// Owns the Grass objects read from the level stream, together with the ranges each one was loaded
// with. Loading appends to the list, the settings and the multiplier setter rescale the ranges,
// and update and render walk the list unless grass is switched off. The switch and the multiplier
// are not reset by release_grass, so they carry over to the next level.
struct Layer
{
  Grass *grass;
  float fadeStart, visRange; // as loaded
};
Tab<Layer> layers;
bool grass_enabled = true;
float vis_range_mul = 1.f;

void apply_ranges()
{
  for (Layer &l : layers)
  {
    // Scaled from the stored values and not from the current ones, so repeated calls do not
    // compound: 100 with a multiplier of 0.5 stays 50 however often this runs.
    l.grass->fadeStart = l.fadeStart * vis_range_mul;
    l.grass->visRange = l.visRange * vis_range_mul;
  }
}
} // namespace

void load_grass_layer(uint32_t tag, IGenLoad &stream, Tab<TextureId> &materials)
{
  if (tag == make_dump_tag('g', 'r', 's', 'H'))
    return;
  if (tag != make_dump_tag('g', 'r', 's', 'L'))
  {
    set_fatal_location("fx/grass", 40);
    fatal_error("Invalid tag %c%c%c%c", char(tag), char(tag >> 8), char(tag >> 16), char(tag >> 24));
    return;
  }
  Grass *g = Grass::loadLevelBlock(stream, materials.begin(), materials.size());
  // A multiplier set earlier reaches the new layer only at the next apply_ranges.
  if (g)
    layers.append({g, g->fadeStart, g->visRange});
}

void apply_grass_settings()
{
  const DataBlock *params = get_game_params_blk();
  const DataBlock empty;
  const DataBlock *wind = params ? params->getBlockByName("GrassWind") : nullptr;
  for (Layer &l : layers)
    l.grass->renderer.loadGenParams(wind ? *wind : empty);
  if (const DataBlock *grass = params ? params->getBlockByName("grass") : nullptr)
  {
    grass_enabled = grass->getBool("enabled", grass_enabled);
    vis_range_mul = grass->getReal("vis_range_mul", vis_range_mul);
    apply_ranges();
  }
}

void update_grass(float dt)
{
  if (!grass_enabled)
    return;
  // After a hitch of 0.3 s the grass still advances by 0.05 s.
  for (Layer &l : layers)
    l.grass->renderer.update(std::min(dt, 0.05f));
}

void render_grass()
{
  if (!grass_enabled)
    return;
  for (Layer &l : layers)
  {
    l.grass->cameraPos = current_camera_tm.col[3];
    l.grass->render();
  }
}

void release_grass()
{
  for (Layer &l : layers)
    delete l.grass;
  layers.clear();
}

void set_grass_enabled(bool on) { grass_enabled = on; }

void set_grass_vis_range_mul(float mul)
{
  vis_range_mul = mul;
  apply_ranges();
}

int grass_layer_count() { return layers.size(); }
Grass *grass_layer(int i) { return layers[i].grass; }
