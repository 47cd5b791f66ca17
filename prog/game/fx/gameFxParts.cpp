/*
 * Ties the effects to the game scene through thin adapters: the parts hold no state and pass the
 * scene's calls on to a module, the pool's part turning beforeRender, render and renderTrans into
 * stages 0, 1 and 2. Start-up functions set a module up before its part enters a slot.
 * install_game_fx_world_hooks fills the function tables by which the effects reach the physical
 * world and the level loader reaches the effects.
 */
#include "gameFxParts.h"
#include "animObjects.h"
#include "carShadows.h"
#include "envTextures.h"
#include "explodeFx.h"
#include "fxPool.h"
#include "postFxSettings.h"
#include "scriptedFx.h"
#include "spawnedFx.h"
#include "sparkTrails.h"

#include <gamePhysWorld.h>
#include <gameScene.h>
#include <levelLoad.h>
#include <worldTraces.h>

namespace
{
struct SparkTrailsPart final : GameScenePart
{
  void act(float dt) override { SparkTrails::act(dt); }
  void beforeRender(float real_sec, float) override { SparkTrails::beforeRender(real_sec); }
  void renderTrans() override { SparkTrails::render(); }
} spark_trails_part;

struct ExplosionsPart final : GameScenePart
{
  void act(float dt) override { ExplodeFx::act(dt); }
  void renderTrans() override { ExplodeFx::render(); }
  void beforeDeviceReset() override { ExplodeFx::reloadConfig(); }
} explosions_part;

struct FxPoolPart final : GameScenePart
{
  void act(float dt) override
  {
    if (fx_pool)
      fx_pool->act(dt);
  }
  void beforeRender(float, float) override { render(0); }
  void render() override { render(1); }
  void renderTrans() override { render(2); }
  void beforeDeviceReset() override
  {
    if (fx_pool)
      fx_pool->resetEffects();
  }
  static void render(int stage)
  {
    if (fx_pool)
      fx_pool->render(stage);
  }
} fx_pool_part;
} // namespace

void init_car_shadows() { CarShadows::init(); }

void init_spark_trails()
{
  SparkTrails::init();
  game_scene().setPart(PART_SPARK_TRAILS, &spark_trails_part);
}

void init_explosions()
{
  ExplodeFx::init();
  game_scene().setPart(PART_EXPLOSIONS, &explosions_part);
}

void term_level_effects()
{
  ScriptedFxObject::releaseAll();
  SpawnedFx::releaseAll();
  release_env_textures();
  // The parts leave their slots before the modules are released, so the scene has no way to act on
  // or draw a module that has given up its data.
  game_scene().setPart(PART_EXPLOSIONS, nullptr);
  game_scene().setPart(PART_SPARK_TRAILS, nullptr);
  ExplodeFx::release();
  SparkTrails::release();
}

void create_fx_pool()
{
  // The result is not kept here because the constructor stores the pool in fx_pool.
  new FxPool(get_fx_ray_tracer());
  game_scene().setPart(PART_FX_POOL, &fx_pool_part);
}

bool fx_pool_exists() { return fx_pool != nullptr; }

void install_game_fx_world_hooks()
{
  fx_pool_hooks.traceRay = [](const Point3 &from, const Point3 &dir, float &dist, Point3 *normal) {
    int mat = -1;
    // The trace fills a local normal, so a caller that needs none may pass null.
    Point3 n;
    if (!trace_ray_with_normal(from, dir, dist, n, mat))
      return false;
    if (normal)
      *normal = n;
    return true;
  };
  // These hooks read game_phys_world at each call, so they can be installed before a world exists,
  // and adding or removing an object without one does nothing.
  scripted_fx_world.exists = []() { return game_phys_world != nullptr; };
  scripted_fx_world.add = [](ScriptedFxObject *o) {
    if (game_phys_world)
      game_phys_world->addScriptedObject(o);
  };
  scripted_fx_world.remove = [](ScriptedFxObject *o) {
    if (game_phys_world)
      game_phys_world->removeScriptedObject(o);
  };
  game_scene().updateMotionBlur = update_motion_blur_from_camera;

  LevelLoadHooks &level = level_load_hooks;
  level.loadAnimObjects = load_animated_objects;
  level.releaseLevelObjects = [] {
    CarShadows::release();
    unload_animated_objects();
  };
  install_anim_object_parts();
  level.initEnvTextures = init_env_textures;
  level.afterLevelUnload = [] {
    release_level_env_textures();
    if (fx_pool)
      fx_pool->unload();
  };
}
