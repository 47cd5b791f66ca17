// Level effects: the effects a level's data block places in the world, each an instance of an
// "Effect" game resource with a bounding sphere; culled against the view once a frame (stage 0),
// updated while visible or when asked to keep running. One table for the run; nothing here loads packs.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

#include <stdint.h>

class BaseEffectObject;
class DataBlock;
struct GameResource;

struct LevelFxEntry
{
  BaseEffectObject *effect; // owned
  BSphere3 bounds;
  uint8_t visible;
  uint8_t updateWhenInvisible;
  GameResource *prototype; // the reference taken to clone it, given back by level_fx_clear
};
extern Tab<LevelFxEntry> level_fx_table;

// Sub-blocks without a "name", naming no effect resource, or whose resource cannot be had are skipped.
void level_fx_load(const DataBlock &blk);
void level_fx_set_ray_tracer(void *tracer);
// Stage 0 (the frame's preparation) culls against the driver's current world-view-projection;
// 1 (opaque) and 2 (transparent) draw what stage 0 found visible.
void level_fx_render(int stage);
void level_fx_update(float dt);
void level_fx_reset();
void level_fx_clear();
