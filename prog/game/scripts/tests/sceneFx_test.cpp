// The table "scene" on the level effects pool: startFx hands out the pool's record by entry name,
// stopFx frees it for the next start, a script's own Effect is its own record, and an Effect a
// script keeps past the pool is cut off.
#include "scriptTestVm.h"

#include <fxPool.h>
#include <gamePhysWorld.h>
#include <spawnedFx.h>

namespace
{
struct CountingFx final : BaseEffectObject
{
  void loadParamsData(const void *, int, EffectRefResolver *) override {}
  void setParam(unsigned id, void *) override { ids.push_back(id); }
  std::vector<unsigned> ids;
};

class SceneFx : public GameScriptTest
{
protected:
  void SetUp() override
  {
    GameScriptTest::SetUp();
    pool = new FxPool(nullptr); // no "config/fxPool.blk": an entry of our own
    FxPoolEntry &e = pool->entries.emplace_back();
    e.name = "fire";
    for (int i = 0; i < 2; i++)
      e.instances.push_back(new FxPoolInstance{new CountingFx, false, Point3()});
  }
  void TearDown() override
  {
    delete fx_pool;
    GameScriptTest::TearDown();
  }
  FxPool *pool = nullptr;
};
} // namespace

TEST_F(SceneFx, StartsTakeThePoolsInstancesAndStopsGiveThemBack)
{
  run("a <- scene.startFx(\"fire\", TMatrix()); b <- scene.startFx(\"fire\", TMatrix()); "
      "c <- scene.startFx(\"fire\", TMatrix()); u <- scene.startFx(\"smoke\", TMatrix());");
  EXPECT_FALSE(run("return a").IsNull());
  EXPECT_FALSE(run("return b").IsNull());
  EXPECT_TRUE(run("return c").IsNull()); // both instances are running
  EXPECT_TRUE(run("return u").IsNull()); // no such entry
  const std::vector<FxPoolInstance *> &records = pool->entries[0].instances;
  EXPECT_TRUE(records[0]->active && records[1]->active);
  run("scene.stopFx(a)");
  EXPECT_FALSE(records[0]->active && records[1]->active);
  EXPECT_FALSE(run("return scene.startFx(\"fire\", TMatrix())").IsNull());
  EXPECT_TRUE(records[0]->active && records[1]->active);

  EXPECT_EQ(error_of("local own = Effect(); scene.stopFx(own);"), "ok"); // its own record, nothing else
  delete fx_pool; // the script keeps b: cut off, not dangling, and stopping it stops nothing
  EXPECT_EQ(error_of("scene.stopFx(b)"), "ok");
  EXPECT_EQ(error_of("scene.stopFx(1)"), "Incorrect function argument");
  EXPECT_TRUE(run("return scene.startFx(\"fire\", TMatrix())").IsNull());
}

TEST_F(SceneFx, WeatherCallsReachThePoolAndSpawnsNeedALevel)
{
  run("scene.setRainRate(0.5); scene.initRain(\"no_such_rain\", 1, 2, 3); scene.initFarRain(\"no_such_rain\", 4, 5, 6);"
      "scene.setSunFlare(\"no_such_flare\", 90, 45); scene.initRainSplashes(\"no_such_splash\", -3);");
  EXPECT_EQ(pool->rainRate, 0.5f);
  EXPECT_EQ(pool->rainHeight, 2.f);
  EXPECT_EQ(pool->farScale, 6.f);
  EXPECT_NEAR(pool->sunElevation, 45 * 3.1415927f / 180, 1e-6f);
  EXPECT_TRUE(pool->surfacePoints.empty()); // a negative count is none
  EXPECT_EQ(error_of("scene.spawnFx(\"no_such_fx\", TMatrix(), Point3(), 1)"), "spawnFx: no level is loaded");
  EXPECT_EQ(error_of("scene.spawnFx(\"no_such_fx\", TMatrix(), 1, 1)"), "Incorrect function argument");
}

TEST(SpawnedFxColour, AmbientColourFromTheFirstTwoBands)
{
  float sh[27] = {};
  sh[0] = 1, sh[1] = 0.5f, sh[2] = 0; // band 0, r g b
  sh[3] = 3, sh[6] = 4;               // red of bands 1 and 2: length 5
  sh[10] = 2;                         // green of band 3: length 2
  const Color3 c = ambient_color_of_sh(sh);
  EXPECT_FLOAT_EQ(c.r, 0.88622755f + 5 * 1.0233277f);
  EXPECT_FLOAT_EQ(c.g, 0.5f * 0.88622755f + 2 * 1.0233277f);
  EXPECT_FLOAT_EQ(c.b, 0.f);
}

TEST_F(SceneFx, SpawnedEffectsAgeInTheWorldAndGoWhenTheirTimeIsUp)
{
  new GamePhysWorld;
  run("scene.spawnFx(\"no_such_fx\", TMatrix(), Point3(0, 1, 0), 1); scene.spawnFx(\"no_such_fx\", TMatrix(), Point3(), 0);");
  ASSERT_EQ(game_phys_world->scriptedObjects.size(), 2);
  auto *lasting = static_cast<SpawnedFx *>(game_phys_world->scriptedObjects[0]);
  EXPECT_EQ(lasting->effect, nullptr); // a missing resource: nothing drawn, it still ages
  game_phys_world->scriptedObjects[1]->act(0.01f); // a lifetime of 0 ends in the first step
  ASSERT_EQ(game_phys_world->scriptedObjects.size(), 1);
  lasting->act(0.5f);
  EXPECT_FLOAT_EQ(lasting->lifetime, 0.5f);
  lasting->render();
  lasting->act(0.5f);
  EXPECT_EQ(game_phys_world->scriptedObjects.size(), 0);
  run("scene.spawnFx(\"no_such_fx\", TMatrix(), Point3(), 5)");
  SpawnedFx::releaseAll(); // what a level leaves behind
  EXPECT_EQ(game_phys_world->scriptedObjects.size(), 0);
  delete game_phys_world;
}
