// Level effects: placement from the data block (an edited emitter keeps only the scale in the
// effect's matrix and gets its rotation as the emitter's), culling by the clip-space sphere test.
#include <scene/mvu_levelFx.h>
#include <scene/mvu_occlusionMap.h>

#include <3d/mvu_drv3d.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_baseEffectObject.h>
#include <fx/mvu_commonFx.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResSystem.h>

// Shared by every function here: level_fx_load appends entries, which start out visible,
// level_fx_render refreshes the visible flags at stage 0, later stages and level_fx_update read
// them, and level_fx_clear frees the contents.
Tab<LevelFxEntry> level_fx_table;

namespace
{
// A zero-length axis stays zero, which avoids a division by zero for a flattened matrix.
Point3 unit_or_zero(const Point3 &v)
{
  const float l = v.length();
  return l > 0 ? v * (1.f / l) : Point3(0, 0, 0);
}

// With emitter editing, a first column of (0, 2, 0) gives the scale matrix a first column of (2,
// 0, 0) and the rotation (0, 1, 0). The translation goes only into the effect's matrix.
void place_effect(BaseEffectObject *effect, const TMatrix &m, bool emitterEditing)
{
  if (!emitterEditing)
  {
    TMatrix tm = m;
    effect->setParam(HUID_TM, &tm);
    return;
  }
  TMatrix scale = TMatrix::ZERO;
  for (int a = 0; a < 3; a++)
    scale.col[a][a] = m.col[a].length();
  scale.col[3] = m.col[3];
  effect->setParam(HUID_TM, &scale);
  TMatrix rotation = TMatrix::ZERO;
  for (int a = 0; a < 3; a++)
    rotation.col[a] = unit_or_zero(m.col[a]);
  effect->setParam(HUID_EMITTER_TM, &rotation);
}

void load_effect(const DataBlock &b)
{
  const char *name = b.getStr("name", nullptr);
  // The class check has to come before the cast below, which treats the resource as an effect
  // without further tests.
  if (!name || get_game_resource_class_id_by_name(name) != EFFECT_GAMERES_CLASS)
    return;
  GameResource *prototype = get_game_resource(name, false);
  if (!prototype)
    return;
  BaseEffectObject *effect = reinterpret_cast<BaseEffectObject *>(prototype)->clone();
  // No entry will hold the prototype when cloning fails, so its reference is given back here.
  if (!effect)
  {
    release_game_resource(prototype);
    return;
  }
  const TMatrix m = b.getTm("matrix", TMatrix::IDENT);
  place_effect(effect, m, b.getBool("emmiterEditing", false));
  const float r = b.getReal("maxRadius", 10.f);
  level_fx_table.append(
    {effect, {m.col[3], r, r * r}, 1, uint8_t(b.getBool("updateWhenInvisible", false) ? 1 : 0), prototype});
}
} // namespace

void level_fx_load(const DataBlock &blk)
{
  for (int i = 0; i < blk.blockCount(); i++)
    load_effect(*blk.getBlock(i));
}

// Reaches only the effects already in the table, so it has to be called again after a later load.
void level_fx_set_ray_tracer(void *tracer)
{
  for (LevelFxEntry &e : level_fx_table)
    e.effect->setParam(HUID_RAYTRACER, tracer);
}

void level_fx_render(int stage)
{
  if (stage == 0)
  {
    Matrix44 wvp;
    Point4 extent;
    Driver3d::get_world_view_proj_tm(wvp, &extent);
    // Only a sphere wholly beyond one plane is hidden; a straddling one stays visible.
    for (LevelFxEntry &e : level_fx_table)
      e.visible = (test_sphere_clip(e.bounds, wvp, extent) & SPHERE_CLIP_OUTSIDE_BITS) ? 0 : 1;
  }
  for (LevelFxEntry &e : level_fx_table)
    if (e.visible)
      e.effect->render(stage);
}

void level_fx_update(float dt)
{
  for (LevelFxEntry &e : level_fx_table)
    if (e.visible || e.updateWhenInvisible)
      e.effect->update(dt);
}

void level_fx_reset()
{
  for (LevelFxEntry &e : level_fx_table)
    e.effect->beforeDeviceReset();
}

void level_fx_clear()
{
  for (LevelFxEntry &e : level_fx_table)
  {
    // The clone is deleted while the reference to its prototype is still held.
    delete e.effect;
    release_game_resource(e.prototype);
  }
  level_fx_table.clear();
}
