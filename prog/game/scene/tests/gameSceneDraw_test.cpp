// The game scene on the headless device: the background and the hidden flag, the level fog each pass
// sets up from the camera's heading, and the camera, its filters and the projection of the before-draw.
#include <gameScene.h>

#include <3d/mvu_drv3d.h>
#include <fx/mvu_fxInterface.h>
#include <fx/mvu_motionBlurFx.h>
#include <shaders/mvu_frameCamera.h>
#include <shaders/mvu_shaders.h>
#include <testing/mvu_demoShaders.h>
#include <testing/mvu_frameReadBack.h>
#include <workCycle/mvu_startupModules.h>
#include <gtest/gtest.h>
#include <math.h>

namespace
{
TMatrix looking(const Point3 &forward)
{
  TMatrix tm = TMatrix::IDENT;
  tm.col[2] = forward;
  return tm;
}

bool camera_at_123(TMatrix &tm)
{
  tm = TMatrix::IDENT;
  tm.col[3] = Point3(1, 2, 3);
  return true;
}

class GameSceneDraw : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(open_demo_shader_device("game scene draw")) << Driver3d::get_last_error();
    scene.initFogShaderVar();
    scene.setLevelFog(true, false, E3DCOLOR(255, 0, 0, 255), E3DCOLOR(0, 0, 255, 255), 0.1f, 0.3f, 0.f);
  }
  void TearDown() override
  {
    scene.hidden = false;
    scene.levelFog = false;
    scene.setFogDensity(0, 0);
    scene.getControlCameraTm = nullptr;
    scene.filterFrameCamera = nullptr;
    scene_fog_enabled = true;
    game_draw_switches = GameDrawSwitches{};
    term_startup_modules(1);
    Driver3d::release_driver();
  }
  uint32_t centre_after_draw()
  {
    EXPECT_TRUE(Driver3d::beginscene());
    scene.draw();
    EXPECT_TRUE(Driver3d::endscene());
    int w = 0, h = 0;
    std::vector<uint32_t> px = read_back_frame(w, h);
    return px.empty() ? 0xDEADBEEF : px[(h / 2) * w + w / 2];
  }
  Color4 fog_var()
  {
    Color4 c;
    get_shader_global_color4(get_shader_variable_id("fog_color_and_density"), c);
    return c;
  }
  GameScene &scene = game_scene();
};
} // namespace

TEST_F(GameSceneDraw, BackgroundIsGreyOrWhiteWithoutTheEnvironment)
{
  scene.hidden = true;
  current_fog_mode = 7; // a hidden scene sets up no fog
  EXPECT_EQ(centre_after_draw(), 0x404040u);
  EXPECT_EQ(current_fog_mode, 7);
  game_draw_switches.environment = false;
  EXPECT_EQ(centre_after_draw(), 0xFFFFFFu);
}

TEST_F(GameSceneDraw, FogMixesTheSidesByTheCameraHeading)
{
  const struct
  {
    const char *what;
    Point3 forward;
    bool exp2;
    float add1, add2;
    E3DCOLOR color;
    float density;
    int formula;
  } cases[] = {
    {"looking down: half way", {0, -1, 0}, false, 0, 0, E3DCOLOR(128, 0, 128, 255), 0.2f, 1},
    {"toward side 2", {1, 0, 0}, true, 0, 0, E3DCOLOR(0, 0, 255, 255), 0.3f, 2},
    {"away from side 2", {-1, 0, 0}, false, 0.05f, 1, E3DCOLOR(255, 0, 0, 255), 0.15f, 1},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    scene.fogExp2 = c.exp2;
    scene.setFogDensity(c.add1, c.add2);
    current_camera_tm = looking(c.forward);
    centre_after_draw();
    EXPECT_EQ(current_fog_mode, 2);
    EXPECT_EQ(Driver3d::get_fog_mode(), 2);
    EXPECT_EQ(current_fog_color, c.color);
    EXPECT_NEAR(current_fog_density, c.density, 1e-6f);
    EXPECT_EQ(current_fog_formula, c.formula);
    Color4 var = fog_var();
    EXPECT_NEAR(var.r, c.color.r() / 255.f, 1e-6f);
    EXPECT_NEAR(var.b, c.color.b() / 255.f, 1e-6f);
    EXPECT_NEAR(var.a, c.density, 1e-6f);
  }
}

TEST_F(GameSceneDraw, WithoutFogTheVariableGetsColourOneAndNoDensity)
{
  for (bool level_fog : {true, false})
  {
    scene_fog_enabled = !level_fog; // either switch alone turns it off
    scene.levelFog = level_fog;
    centre_after_draw();
    EXPECT_EQ(current_fog_mode, 0);
    EXPECT_EQ(Driver3d::get_fog_mode(), 0);
    Color4 var = fog_var();
    EXPECT_FLOAT_EQ(var.r, 1.f);
    EXPECT_FLOAT_EQ(var.b, 0.f);
    EXPECT_FLOAT_EQ(var.a, 0.f);
  }
}

TEST_F(GameSceneDraw, BeforeDrawSetsTheCameraAndTheProjection)
{
  scene.getControlCameraTm = camera_at_123;
  scene.beforeDraw(0, 0.f);
  EXPECT_EQ(current_camera_pos, Point3(1, 2, 3));
  EXPECT_EQ(current_view_tm.col[3], Point3(-1, -2, -3));
  // One camera under every reader's name: the renderers', the effects' and the motion blur's.
  EXPECT_EQ(camera_world_pos, Point3(1, 2, 3));
  EXPECT_EQ(camera_world_tm.col[3], Point3(1, 2, 3));
  EXPECT_EQ(frame_camera_itm.col[3], Point3(1, 2, 3));
  EXPECT_EQ(frame_camera_pos, Point3(1, 2, 3));
  EXPECT_EQ(frame_view_tm.col[3], Point3(-1, -2, -3));
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  float wk, hk, zn, zf;
  ASSERT_TRUE(Driver3d::getpersp(wk, hk, zn, zf));
  EXPECT_NEAR(hk, 4.f / 3, 1e-5f);
  EXPECT_NEAR(wk, hk * h / w, 1e-5f);
  EXPECT_FLOAT_EQ(zn, 1.f);
  EXPECT_FLOAT_EQ(zf, 1000.f);
  // A mode without a camera leaves last frame's matrices.
  scene.getControlCameraTm = [](TMatrix &) { return false; };
  scene.beforeDraw(0, 0.f);
  EXPECT_EQ(current_camera_pos, Point3(1, 2, 3));
}

// A shake of the frame: one metre along x and ten degrees wider, counted.
int frame_filters = 0;
void shake_frame(TMatrix &tm, float &fov)
{
  frame_filters++;
  tm.col[3].x += 1;
  fov += 10;
}

TEST_F(GameSceneDraw, TheFrameFiltersTakeTheCameraAsItIsOncePerFrame)
{
  scene.getControlCameraTm = camera_at_123;
  scene.filterFrameCamera = shake_frame;
  frame_filters = 0;
  for (int frame = 0; frame < 3; frame++)
  {
    SCOPED_TRACE(frame);
    scene.beforeDraw(0, 0.f);
    EXPECT_EQ(frame_filters, frame + 1);
    EXPECT_EQ(frame_camera_pos, Point3(2, 2, 3));
    EXPECT_EQ(frame_view_tm.col[3], Point3(-2, -2, -3));
    EXPECT_FLOAT_EQ(scene.frameFov, 100.f);
    EXPECT_FLOAT_EQ(camera_fov, 90.f); // the camera's own stays as it was
    int w = 0, h = 0;
    Driver3d::get_target_size(w, h);
    float wk, hk, zn, zf;
    ASSERT_TRUE(Driver3d::getpersp(wk, hk, zn, zf));
    EXPECT_NEAR(hk, 4.f / 3 / tanf(50 * float(M_PI) / 180), 1e-4f);
  }
  // No camera from the mode: nothing to filter, the frame has the camera's field of view.
  scene.getControlCameraTm = [](TMatrix &) { return false; };
  scene.beforeDraw(0, 0.f);
  EXPECT_EQ(frame_filters, 3);
  EXPECT_FLOAT_EQ(scene.frameFov, 90.f);
}
