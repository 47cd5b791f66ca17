// The program's real path, headless: the video module's window, the message pump feeding the
// input layer, the keyboard and mouse drivers' threads and the work cycle with a recording scene.
#include "hidFixture.h"
#include <workCycle/mvu_driver3dDX9.h>
#include <workCycle/mvu_driver3dSeam.h>
#include <workCycle/mvu_initVideo.h>
#include <workCycle/mvu_workCycle.h>
#include <3d/mvu_drv3d.h>
#include <dinput8/mvu_dinput8_keys.h>
#include <SDL2/SDL.h>
#include <win32/w32_window.h>

namespace
{
uint64_t clock_now = 1000;
uint64_t clock_ticks() { return clock_now; }

struct ClearingScene final : IWorkCycleScene
{
  void act() override { acts++; }
  void draw() override
  {
    draws++;
    driver3d().clearView(Driver3d::CLEAR_TARGET, 0xFF10A030u, 1.f, 0);
  }
  void beforeDraw(int, float) override {}
  void selected(IWorkCycleScene *) override {}
  void deselected(IWorkCycleScene *) override {}
  int acts = 0, draws = 0;
};

void push(SDL_Event e)
{
  SDL_Window *w = w32_sdl_window(get_main_window());
  e.window.windowID = SDL_GetWindowID(w); // the same place in every event record
  SDL_PushEvent(&e);
}

SDL_Event key_event(bool down)
{
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = SDL_SCANCODE_A;
  e.key.keysym.sym = SDLK_a;
  e.key.timestamp = SDL_GetTicks();
  return e;
}
} // namespace

TEST(HeadlessProgram, WorkCycleRunsWithWindowPumpAndInputThreads)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe"); // the input threads and SDL's run beside us
  set_allocator_thread_safe(true);
  dinput8_use_sdl_joysticks(false);
  set_driver3d_seam(dx9_driver3d());
  init_video_module("MorvuWClass", 1, nullptr, "Loading...", 1, nullptr);
  register_keyboard_module();
  register_mouse_module();
  init_startup_modules(0x7FFFFFFF);
  ASSERT_NE(get_main_window(), nullptr);
  ASSERT_NE(global_keyboard_driver, nullptr);
  ASSERT_NE(global_mouse_driver, nullptr);
  KeyLog keys;
  global_keyboard_driver->setDefaultClient(&keys);
  keys.log.wait_for(1);
  keys.log.clear();
  take_mouse_motion();

  ClearingScene scene;
  set_current_scene(&scene);
  set_work_cycle_clock(clock_ticks, 1);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  push(focus);
  process_window_messages(); // gaining the focus resets the work-cycle timer
  for (int pass = 0; pass < 300; pass++)
  {
    if (pass == 50)
      push(key_event(true));
    if (pass == 60)
      push(key_event(false));
    if (pass == 70)
    {
      SDL_Event motion{};
      motion.type = SDL_MOUSEMOTION;
      motion.motion.xrel = 7;
      motion.motion.yrel = -3;
      motion.motion.timestamp = SDL_GetTicks();
      push(motion);
    }
    clock_now += 10000;
    do_work_cycle();
  }
  EXPECT_EQ(scene.acts, 300);
  EXPECT_EQ(scene.draws, 300);
  EXPECT_EQ(keys.log.wait_for(2), (std::vector<std::string>{"down 30", "up 30"}));
  HidMouseMotion m{};
  for (int i = 0; i < 500 && m.dx == 0.f; i++, SDL_Delay(10))
  {
    HidMouseMotion more = take_mouse_motion();
    m.dx += more.dx;
    m.dy += more.dy;
  }
  EXPECT_FLOAT_EQ(m.dx, 7.f);
  EXPECT_FLOAT_EQ(m.dy, -3.f);

  // Closing the window is the way out: exit code 0 from inside the work cycle.
  EXPECT_EXIT(
    {
      SDL_Event close{};
      close.type = SDL_WINDOWEVENT;
      close.window.event = SDL_WINDOWEVENT_CLOSE;
      push(close);
      for (;;)
        do_work_cycle();
    },
    ::testing::ExitedWithCode(0), "");

  set_current_scene(nullptr);
  term_startup_modules(0x7FFFFFFF);
  EXPECT_EQ(global_keyboard_driver, nullptr);
  EXPECT_EQ(get_main_window(), nullptr);
  set_driver3d_seam(nullptr);
}
