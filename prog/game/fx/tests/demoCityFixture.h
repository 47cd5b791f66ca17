// The demo city as the game loads it, from the folder the game's build writes: the game settings,
// the physical materials, the resource packs, the level by the game's own load and a world renderer;
// each test loads and unloads the level.
#pragma once
#include <worldRenderer.h>

#include <engineServices.h>
#include <gameScene.h>
#include <gameSettings.h>
#include <levelLoad.h>

#include <3d/mvu_drv3d.h>
#include <scene/mvu_physMat.h>
#include <testing/mvu_demoShaders.h>
#include <testing/mvu_frameReadBack.h>
#include <texPack/mvu_texPack.h>

#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

class DemoCity : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(getcwd(home, sizeof(home)));
    ASSERT_EQ(chdir(MVU_DEMO_DATA), 0);
    // Once per process: the game keeps its resources (characters for good) while the device and the
    // shaders live, so the tests of one process share them.
    static const bool opened = [] {
      if (!open_demo_shader_device("demo city"))
        return false;
      load_game_settings();
      install_default_texture_factory(); // the light renderer's spot texture is a file
      PhysMat::init("config/physmat.blk");
      register_game_resource_factories(nullptr);
      install_level_dump_readers();
      return true;
    }();
    ASSERT_TRUE(opened) << Driver3d::get_last_error();
    game_scene().initFogShaderVar();
    renderer = new WorldRenderer(get_game_scene_renderer(), get_game_env_renderer());
    beforeLoad();
    set_level_name("city");
    load_level("city", level_dump);
  }
  void TearDown() override
  {
    unload_level();
    delete renderer;
    EXPECT_EQ(chdir(home), 0);
  }
  // What a test joins to the game before the level loads.
  virtual void beforeLoad() {}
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
