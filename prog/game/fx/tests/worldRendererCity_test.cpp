// The demo city as the game draws it: the level loaded by the game's own load, the world renderer's
// frame through "WorldRenderer@targtex" and the post chain into the back buffer, from a fixed camera;
// the street lamp's light and the water targets of the frame after water was seen.
#include "demoCityFixture.h"

#include <gamePhysWorld.h>
#include <levelLights.h>

#include <fx/mvu_islLightRender.h>
#include <fx/mvu_shadowMaps.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <heightMapLand/mvu_hmlRender.h>
#include <shaders/mvu_waterRender.h>
#include <testing/mvu_testing.h>
#include <texPack/mvu_texPack.h>

#include <array>
#include <string>

namespace
{
class WorldRendererCity : public DemoCity
{
protected:
  void SetUp() override
  {
    DemoCity::SetUp();
    GameScene &scene = game_scene();
    ASSERT_TRUE(scene.land && scene.landRenderer);
    const float pos[2] = {0, -50};
    for (int i = 0; i < 2; i++)
    {
      scene.landRenderer->prepare(pos, *scene.land, false, false);
      scene.land->finishLoading();
    }
  }
};

TEST_F(WorldRendererCity, TheFrameShowsTheCityThroughThePostChain)
{
  ASSERT_TRUE(game_phys_world);
  EXPECT_EQ(game_phys_world->objects.size(), 1); // the parked car of the level's "REpr"
  EXPECT_NE(texmgr_find("WorldRenderer@targtex"), BAD_TEXTUREID);
  const std::vector<uint32_t> px = frame(Point3(14, 18, -78), Point3(0, 2, 0));
  ASSERT_EQ(px.size(), size_t(w) * size_t(h));
  const auto rgb = [](uint32_t p) { return std::array<int, 3>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; };
  // Above the roofs: the level's dusk sky dome, between its violet and its orange there (the clear
  // colour under it is grey, 0x40), through the chain.
  for (float fx : {0.1f, 0.5f, 0.9f})
  {
    const auto sky = rgb(at(px, fx, 0.05f));
    EXPECT_GT(sky[0], sky[1] + 20) << fx;
    EXPECT_GT(sky[2], sky[1] + 10) << fx;
  }
  // The street ahead: grey asphalt under the warm low sun and the dusk haze (red a little over green
  // and blue); the lot south-east of the crossroads: grass, greener than the street; the west
  // building's warm wall: red over green over blue.
  const auto street = rgb(at(px, 0.42f, 0.8f)), lot = rgb(at(px, 0.75f, 0.75f)), wall = rgb(at(px, 0.15f, 0.35f));
  EXPECT_NEAR(street[1], street[2], 10) << street[0] << " " << street[1] << " " << street[2];
  EXPECT_GE(street[0], street[1]);
  EXPECT_LT(street[0], street[2] + 40);
  EXPECT_GT(lot[1] - lot[0], street[1] - street[0] + 10) << lot[0] << " " << lot[1] << " " << lot[2];
  EXPECT_GT(lot[1], lot[2] + 10) << lot[0] << " " << lot[1] << " " << lot[2];
  EXPECT_GT(wall[0], wall[1] + 10);
  EXPECT_GT(wall[1], wall[2] + 10);
}
// The lamp on the west kerb at z = -30 lights the street at its foot; further up the street, out of
// its radius, the frame is the same with and without the light.
TEST_F(WorldRendererCity, TheStreetLampLightsTheStreetAtItsFoot)
{
  ASSERT_TRUE(isl_light_render);
  ASSERT_EQ(level_light_count(), 1);
  const Point3 eye(-3, 10, -42), foot(-3, 0, -30);
  const std::vector<uint32_t> lit = frame(eye, foot);
  isl_light_render->setSoloId(level_light(0)->id + 1); // only another light's passes: none
  const std::vector<uint32_t> unlit = frame(eye, foot);
  isl_light_render->setSoloId(-1);
  const auto channel = [](uint32_t p, int c) { return int(p >> (16 - 8 * c) & 0xFF); };
  const uint32_t a = at(lit, 0.5f, 0.5f), b = at(unlit, 0.5f, 0.5f);
  EXPECT_GT(channel(a, 0), channel(b, 0) + 30);
  EXPECT_GT(channel(a, 1), channel(b, 1) + 25);
  EXPECT_GT(channel(a, 0) - channel(b, 0), channel(a, 2) - channel(b, 2)); // a warm light
  const uint32_t far_lit = at(lit, 0.5f, 0.12f), far_unlit = at(unlit, 0.5f, 0.12f);
  for (int c = 0; c < 3; c++)
    EXPECT_NEAR(channel(far_lit, c), channel(far_unlit, c), 3) << c;
  // The shadow maps came with the first frame of lights; the lamp casts no shadow and asks for no map.
  ASSERT_TRUE(renderer->shadowMaps);
  EXPECT_EQ(shadow_maps, renderer->shadowMaps);
  EXPECT_EQ(renderer->shadowMaps->entryCount(), 0);
}

// The environment views the world renderer asks for, in order: "env" a drawn view, "clear" a cleared one.
class RecordingEnv final : public IGameEnvRenderer
{
public:
  void renderEnvironment() override { calls += "env "; }
  void clearEnvironment() override { calls += "clear "; }
  std::string calls;
};

// Water seen in a frame (its visibility query passing samples) gives the next frame its targets: the
// reflection drawn, the refraction only cleared; without water neither is asked for.
TEST_F(WorldRendererCity, WaterTargetsOnlyInTheFrameAfterWaterWasSeen)
{
  ASSERT_TRUE(water_render);
  RecordingEnv env;
  IGameEnvRenderer *own = renderer->environmentRenderer;
  renderer->environmentRenderer = &env;
  const Point3 eye(14, 18, -78), target(0, 2, 0);
  frame(eye, target);
  EXPECT_EQ(env.calls, "");
  set_camera_look_at(eye, target);
  game_scene().beforeDraw(16000, 0.016f);
  EXPECT_TRUE(Driver3d::beginscene());
  renderer->renderScene(nullptr);
  // As the scene's pass does around a water node: the city drawn again is the query's water.
  water_render->markVisible(nullptr, 0);
  game_scene().renderOpaque();
  water_render->endVisibilityQuery();
  EXPECT_TRUE(Driver3d::endscene());
  EXPECT_EQ(env.calls, "");
  frame(eye, target);
  EXPECT_EQ(env.calls, "env clear ");
  renderer->environmentRenderer = own;
}
} // namespace
