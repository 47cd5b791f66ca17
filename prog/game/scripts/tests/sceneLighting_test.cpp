// The table "scene" on the ambient lighting of dynamic objects and the level's loose objects: the
// cloudy blend a script sets reaches every blend, the fixed sampling position every query of the
// level's light volume, and a push without a level does nothing.
#include "scriptTestVm.h"

#include <gamePhysWorld.h>
#include <levelLightsWriter.h>
#include <shLighting.h>

#include <ioSys/mvu_memIo.h>

namespace
{
// A volume with a grey sky and one lamp at the origin lighting up to 10 m below it.
void load_lamp_volume()
{
  LevelLightsDesc d;
  d.sky[0] = d.sky[1] = d.sky[2] = 0.6f;
  d.omnis.push_back({Point3(0, 0, 0), 100, 0, 1, 0.25f});
  d.lobes.push_back({Point3(0, -1, 0), Color3{40, 40, 40}, 100}); // shining down
  const std::vector<uint8_t> bytes = level_lights_bytes(d);
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  load_sh_volume(s);
}

float constant_band_at(const Point3 &p)
{
  float sh[27];
  get_sh_lighting_at(p, sh);
  return sh[0];
}

struct SceneLighting : GameScriptTest
{
  void SetUp() override
  {
    GameScriptTest::SetUp();
    load_lamp_volume();
    ASSERT_TRUE(sh_volume_loaded());
  }
  void TearDown() override
  {
    run("scene.setCloudyLighting(Point3(0, 0, 0), 0); scene.setFakeLightPos(false, Point3(0, 0, 0))");
    release_sh_volume();
    GameScriptTest::TearDown();
  }
};
} // namespace

TEST_F(SceneLighting, TheFakePositionIsWhereEveryQuerySamples)
{
  const Point3 by_lamp(0, -1, 0), open(50, 0, 0);
  const float lit = constant_band_at(by_lamp), sky = constant_band_at(open);
  ASSERT_GT(lit, sky + 0.05f);
  run("scene.setFakeLightPos(true, Point3(50, 0, 0))");
  EXPECT_FLOAT_EQ(constant_band_at(by_lamp), sky);
  run("scene.setFakeLightPos(false, Point3(50, 0, 0))");
  EXPECT_FLOAT_EQ(constant_band_at(by_lamp), lit);
  EXPECT_EQ(error_of("scene.setFakeLightPos(1, Point3(0, 0, 0))"), "Incorrect function argument");
}

TEST_F(SceneLighting, CloudyBlendsTowardsTheLightingWhereItWasSet)
{
  const float sky = constant_band_at(Point3(50, 0, 0));
  run("scene.setCloudyLighting(Point3(50, 0, 0), 0.5)");
  float sh[27] = {};
  sh[0] = 2 * sky;
  apply_cloudy_lighting(sh);
  EXPECT_FLOAT_EQ(sh[0], 1.5f * sky); // halfway between what the object had and the cloudy light
  // Factor 0: no blend, and the cloudy light stays for the next factor.
  run("scene.setCloudyLighting(Point3(0, -1, 0), 0)");
  float none[27] = {1};
  apply_cloudy_lighting(none);
  EXPECT_FLOAT_EQ(none[0], 1.f);
  EXPECT_EQ(error_of("scene.setCloudyLighting(0.5)"), "Incorrect function argument");
}

TEST_F(SceneLighting, APushWithoutALevelDoesNothing)
{
  ASSERT_EQ(game_phys_world, nullptr);
  EXPECT_EQ(error_of("scene.physPushObjects(Point3(0, 0, 0), 100, 5)"), "ok");
  EXPECT_EQ(error_of("scene.physPushObjects(Point3(0, 0, 0), 100)"), "Incorrect function argument");
}
