// The real work cycle, window and message pump, headless, with the Direct3D 9 driver: frames are
// read back from what was presented, and a lost device is survived inside the cycle.
#include "fakeClock.h"
#include "recordingScene.h"
#include <workCycle/mvu_driver3dDX9.h>
#include <workCycle/mvu_driver3dSeam.h>
#include <workCycle/mvu_initVideo.h>
#include <workCycle/mvu_mainWindow.h>
#include <workCycle/mvu_startupModules.h>
#include <workCycle/mvu_workCycle.h>
#include <3d/mvu_drv3d.h>
#include <d3d9.h>
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t scene_colour = 0xFF2040C0u;
int presents = 0;

void draw_scene_colour()
{
  int w = 0, h = 0;
  driver3d().getTargetSize(w, h);
  driver3d().setView(0, 0, w, h, 0.f, 1.f);
  driver3d().clearView(Driver3d::CLEAR_TARGET, scene_colour, 1.f, 0);
}

// The presented picture's pixel as 0xRRGGBB; false when it cannot be read.
bool presented_pixel(int x, int y, uint32_t &rgb)
{
  int w = 0, h = 0, stride = 0;
  const uint8_t *bits = static_cast<const uint8_t *>(Driver3d::capture_screen(w, h, stride));
  bool ok = bits && x < w && y < h;
  if (ok)
  {
    uint32_t bgra;
    memcpy(&bgra, bits + y * stride + x * 4, 4);
    rgb = bgra & 0xFFFFFF;
  }
  Driver3d::release_capture_buffer();
  return ok;
}

struct ResetLog final : DriverResetCallback
{
  void beforeReset() override { calls.push_back(state("before")); }
  void afterReset() override
  {
    calls.push_back(state("after"));
    if (loseAgain && !--loseAgain)
      d3d9_make_device_lost(Driver3d::get_device());
  }
  static std::string state(const char *when)
  {
    bool can_reset = false;
    return std::string(when) + (driver3d().isDeviceLost(can_reset) ? " lost" : " usable");
  }
  std::vector<std::string> calls;
  int loseAgain = 0; // lose the device again at the end of that reset
};

class HeadlessDx9 : public ::testing::Test
{
protected:
  void SetUp() override
  {
    set_driver3d_seam(dx9_driver3d());
    // At the screen's corner: the captured screen then holds the window's picture at its origin.
    static const int rect[4] = {0, 0, 320, 240};
    init_video_module("MorvuWClass", 1, nullptr, "Loading...", 1, rect);
    init_startup_modules(0x7FFFFFFF);
    scene.onDraw = draw_scene_colour;
    presents = 0;
    work_cycle_after_present_hook = [] { presents++; };
    FakeClock::install();
  }
  void TearDown() override
  {
    work_cycle_after_present_hook = nullptr;
    set_driver3d_reset_callback(nullptr);
    set_current_scene(nullptr);
    term_startup_modules(0x7FFFFFFF);
    EXPECT_EQ(get_main_window(), nullptr);
    EXPECT_FALSE(Driver3d::is_driver_created());
    while (startup_module_count())
      unregister_startup_module(get_startup_module(0));
    set_driver3d_seam(nullptr);
  }
  void run_passes(int passes)
  {
    for (int pass = 0; pass < passes; pass++)
    {
      FakeClock::advance_usec(30000); // three steps a pass
      do_work_cycle();
    }
  }
  RecordingScene scene;
};
} // namespace

TEST_F(HeadlessDx9, HundredsOfActStepsDrawAndPresentTheScene)
{
  ASSERT_NE(get_main_window(), nullptr);
  EXPECT_EQ(Driver3d::get_main_window(), get_main_window());
  EXPECT_TRUE(windowed);
  int w = 0, h = 0;
  driver3d().getTargetSize(w, h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  uint32_t pixel = 0;
  ASSERT_TRUE(presented_pixel(160, 120, pixel)) << driver3d().getLastError();
  EXPECT_EQ(pixel, 0x404040u); // the first frame without a scene

  set_current_scene(&scene);
  run_passes(100);
  EXPECT_EQ(scene.acts, 300);
  EXPECT_EQ(scene.draws, 100);
  EXPECT_EQ(presents, 100);
  ASSERT_TRUE(presented_pixel(10, 10, pixel));
  EXPECT_EQ(pixel, scene_colour & 0xFFFFFF);
  ASSERT_TRUE(presented_pixel(319, 239, pixel));
  EXPECT_EQ(pixel, scene_colour & 0xFFFFFF);
}

TEST_F(HeadlessDx9, WithoutSceneEachFrameIsClearedToBlack)
{
  run_passes(3);
  EXPECT_EQ(presents, 3);
  uint32_t pixel = 1;
  ASSERT_TRUE(presented_pixel(100, 100, pixel));
  EXPECT_EQ(pixel, 0u);
}

TEST_F(HeadlessDx9, LostDeviceIsResetInsideTheCycleWithTheCallbackToldInOrder)
{
  ResetLog log;
  set_driver3d_reset_callback(&log);
  set_current_scene(&scene);
  run_passes(100);
  ASSERT_EQ(scene.draws, 100);

  d3d9_make_device_lost(Driver3d::get_device());
  run_passes(1); // the frame is skipped; the reset after it brings the device back
  EXPECT_EQ(scene.acts, 303);
  EXPECT_EQ(scene.draws, 100);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"before lost", "after usable"}));

  run_passes(199);
  EXPECT_EQ(scene.acts, 900);
  EXPECT_EQ(scene.draws, 299);
  EXPECT_EQ(presents, 300);
  EXPECT_EQ(log.calls.size(), 2u);
  uint32_t pixel = 0;
  ASSERT_TRUE(presented_pixel(50, 50, pixel));
  EXPECT_EQ(pixel, scene_colour & 0xFFFFFF);
}

TEST_F(HeadlessDx9, DeviceLostAgainRightAfterItsResetIsResetOnTheNextPassAndDrawingGoesOn)
{
  ResetLog log;
  log.loseAgain = 1;
  set_driver3d_reset_callback(&log);
  set_current_scene(&scene);
  run_passes(10);
  d3d9_make_device_lost(Driver3d::get_device());
  run_passes(1); // reset after the skipped frame, lost again before the present: the present fails
  EXPECT_EQ(log.calls, (std::vector<std::string>{"before lost", "after usable"}));
  run_passes(1); // reset before the draw, then the failed present again, waiting, then this frame
  EXPECT_EQ(log.calls, (std::vector<std::string>{"before lost", "after usable", "before lost", "after usable"}));
  EXPECT_EQ(scene.draws, 11);
  run_passes(5);
  EXPECT_EQ(scene.draws, 16);
  EXPECT_EQ(presents, 17);
  uint32_t pixel = 0;
  ASSERT_TRUE(presented_pixel(300, 200, pixel));
  EXPECT_EQ(pixel, scene_colour & 0xFFFFFF);
}

// A windowed override of 0 asks for full screen: the flag the driver writes back is the mode it made.
TEST(HeadlessDx9FullScreen, DriverWritesBackTheModeItMade)
{
  set_driver3d_seam(dx9_driver3d());
  windowed = true;
  init_video_module("MorvuWClass", 1, nullptr, "Loading...", 0, nullptr);
  init_startup_modules(0x7FFFFFFF);
  ASSERT_NE(get_main_window(), nullptr);
  EXPECT_FALSE(windowed);
  int w = 0, h = 0;
  driver3d().getTargetSize(w, h);
  EXPECT_GT(w, 0);
  EXPECT_TRUE(driver3d().updateScreen(false));
  term_startup_modules(0x7FFFFFFF);
  while (startup_module_count())
    unregister_startup_module(get_startup_module(0));
  set_driver3d_seam(nullptr);
}
