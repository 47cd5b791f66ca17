// The real work cycle, window and message pump, headless, with the window-surface driver.
#include "fakeClock.h"
#include "recordingScene.h"
#include <workCycle/mvu_driver3dSeam.h>
#include <workCycle/mvu_initVideo.h>
#include <workCycle/mvu_mainWindow.h>
#include <workCycle/mvu_startupModules.h>
#include <workCycle/mvu_windowSurfaceDriver.h>
#include <workCycle/mvu_workCycle.h>
#include <gtest/gtest.h>

namespace
{
int presents = 0;

void draw_blue()
{
  int w = 0, h = 0;
  driver3d().getTargetSize(w, h);
  driver3d().setView(0, 0, w, h, 0.f, 1.f);
  driver3d().clearView(CLEAR_TARGET, 0xFF2040C0u, 1.f, 0);
}
} // namespace

TEST(HeadlessWorkCycle, HundredsOfActStepsDrawAndPresentTheScene)
{
  set_driver3d_seam(window_surface_driver());
  init_video_module("MorvuWClass", 1, nullptr, "Loading...", 1, nullptr);
  init_startup_modules(0x7FFFFFFF);
  ASSERT_NE(get_main_window(), nullptr);
  uint32_t pixel = 0;
  ASSERT_TRUE(window_surface_pixel(400, 300, pixel));
  EXPECT_EQ(pixel & 0xFFFFFF, 0x404040u); // the first frame without a scene

  RecordingScene scene;
  scene.onDraw = draw_blue;
  set_current_scene(&scene);
  work_cycle_after_present_hook = [] { presents++; };
  FakeClock::install();
  for (int pass = 0; pass < 100; pass++)
  {
    FakeClock::advance_usec(30000); // three steps a pass
    do_work_cycle();
  }
  EXPECT_EQ(scene.acts, 300);
  EXPECT_EQ(scene.draws, 100);
  EXPECT_EQ(presents, 100);
  ASSERT_TRUE(window_surface_pixel(10, 10, pixel));
  EXPECT_EQ(pixel & 0xFFFFFF, 0x2040C0u);

  work_cycle_after_present_hook = nullptr;
  set_current_scene(nullptr);
  term_startup_modules(0x7FFFFFFF);
  EXPECT_EQ(get_main_window(), nullptr);
  set_driver3d_seam(nullptr);
}
