// The demo city as the game draws it: the level loaded by the game's own load, the world renderer's
// frame through "WorldRenderer@targtex" and the post chain into the back buffer, from a fixed camera.
#include <worldRenderer.h>

#include <engineServices.h>
#include <gamePhysWorld.h>
#include <gameScene.h>
#include <gameSettings.h>
#include <levelLoad.h>

#include <3d/mvu_drv3d.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <heightMapLand/mvu_hmlRender.h>
#include <scene/mvu_physMat.h>
#include <testing/mvu_demoShaders.h>
#include <testing/mvu_frameReadBack.h>
#include <testing/mvu_testing.h>
#include <workCycle/mvu_startupModules.h>

#include <gtest/gtest.h>
#include <array>
#include <unistd.h>

namespace
{
class WorldRendererCity : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(getcwd(home, sizeof(home)));
    ASSERT_EQ(chdir(MVU_DEMO_DATA), 0);
    ASSERT_TRUE(open_demo_shader_device("world renderer")) << Driver3d::get_last_error();
    load_game_settings();
    PhysMat::init("config/physmat.blk");
    register_game_resource_factories(nullptr);
    install_level_dump_readers();
    game_scene().initFogShaderVar();
    renderer = new WorldRenderer(get_game_scene_renderer(), get_game_env_renderer());
    set_level_name("city");
    load_level("city", level_dump);
    GameScene &scene = game_scene();
    ASSERT_TRUE(scene.land && scene.landRenderer);
    const float pos[2] = {0, -50};
    for (int i = 0; i < 2; i++)
    {
      scene.landRenderer->prepare(pos, *scene.land, false, false);
      scene.land->finishLoading();
    }
  }
  void TearDown() override
  {
    unload_level();
    delete renderer;
    PhysMat::release();
    term_startup_modules(1);
    Driver3d::release_driver();
    EXPECT_EQ(chdir(home), 0);
  }
  std::vector<uint32_t> frame(const Point3 &eye, const Point3 &target)
  {
    set_camera_look_at(eye, target);
    game_scene().beforeDraw(16000, 0.016f);
    EXPECT_TRUE(Driver3d::beginscene());
    renderer->renderScene(nullptr);
    EXPECT_TRUE(Driver3d::endscene());
    return read_back_frame(w, h);
  }
  uint32_t at(const std::vector<uint32_t> &px, float fx, float fy) const
  {
    return px[size_t(int(fy * float(h))) * size_t(w) + size_t(int(fx * float(w)))];
  }

  char home[1024] = {};
  WorldRenderer *renderer = nullptr;
  int w = 0, h = 0;
};

TEST_F(WorldRendererCity, TheFrameShowsTheCityThroughThePostChain)
{
  ASSERT_TRUE(game_phys_world);
  EXPECT_EQ(game_phys_world->objects.size(), 1); // the parked car of the level's "REpr"
  EXPECT_NE(texmgr_find("WorldRenderer@targtex"), BAD_TEXTUREID);
  const std::vector<uint32_t> px = frame(Point3(14, 18, -78), Point3(0, 2, 0));
  ASSERT_EQ(px.size(), size_t(w) * size_t(h));
  const auto rgb = [](uint32_t p) { return std::array<int, 3>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; };
  // Above the roofs: the scene's background clear colour, through the chain unchanged.
  for (float fx : {0.1f, 0.5f, 0.9f})
    for (int c : rgb(at(px, fx, 0.05f)))
      EXPECT_NEAR(c, 0x40, 4) << fx;
  // The street ahead: grey asphalt; the lot south-east of the crossroads: lit grass; the west
  // building's warm wall: red over green over blue.
  const auto street = rgb(at(px, 0.42f, 0.8f)), lot = rgb(at(px, 0.75f, 0.75f)), wall = rgb(at(px, 0.15f, 0.35f));
  EXPECT_NEAR(street[0], street[1], 6);
  EXPECT_GE(street[2], street[0]);
  EXPECT_GT(lot[1], lot[0] + 20);
  EXPECT_GT(lot[1], lot[2] + 20);
  EXPECT_GT(wall[0], wall[1] + 10);
  EXPECT_GT(wall[1], wall[2] + 10);
}
} // namespace
