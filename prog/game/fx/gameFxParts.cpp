#include "gameFxParts.h"
#include "explodeFx.h"
#include "fxPool.h"
#include "scriptedFx.h"
#include "sparkTrails.h"

#include <gameScene.h>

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

void init_level_effects()
{
  SparkTrails::init();
  ExplodeFx::init();
  game_scene().setPart(PART_SPARK_TRAILS, &spark_trails_part);
  game_scene().setPart(PART_EXPLOSIONS, &explosions_part);
}

void term_level_effects()
{
  ScriptedFxObject::releaseAll();
  game_scene().setPart(PART_EXPLOSIONS, nullptr);
  game_scene().setPart(PART_SPARK_TRAILS, nullptr);
  ExplodeFx::release();
  SparkTrails::release();
}

void create_fx_pool()
{
  new FxPool(get_fx_ray_tracer());
  game_scene().setPart(PART_FX_POOL, &fx_pool_part);
}

bool fx_pool_exists() { return fx_pool != nullptr; }
