// The running program's input path, headless: the window's SDL events reach the GUI through the
// input threads and the user input buffer; the fly camera moves from the keyboard and the mouse,
// and Escape quits through "system/quit".
#include "gameInput.h"
#include "gameStartup.h"

#include <dataBlock/mvu_dataBlock.h>
#include <gameScene.h>
#include <guiBase/mvu_controlMode.h>
#include <guiBase/mvu_guiBaseModule.h>
#include <hid/mvu_hidDinput.h>
#include <memory/mvu_mem.h>
#include <workCycle/mvu_driver3dDX9.h>
#include <workCycle/mvu_driver3dSeam.h>
#include <workCycle/mvu_initVideo.h>
#include <workCycle/mvu_mainWindow.h>
#include <workCycle/mvu_startupModules.h>
#include <workCycle/mvu_workCycle.h>
#include <dinput8/mvu_dinput8_feed.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <win32/w32_window.h>
#include <stdio.h>
#include <vector>

namespace
{
uint64_t clock_now = 1000;
uint64_t clock_ticks() { return clock_now; }

struct EmptyScene final : IWorkCycleScene
{
  void act() override {}
  void draw() override {}
  void beforeDraw(int, float) override {}
  void selected(IWorkCycleScene *) override {}
  void deselected(IWorkCycleScene *) override {}
};

void push(SDL_Event e)
{
  e.window.windowID = SDL_GetWindowID(w32_sdl_window(get_main_window()));
  SDL_PushEvent(&e);
}

void push_key(SDL_Scancode code, bool down)
{
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  e.key.timestamp = SDL_GetTicks();
  push(e);
}

// The demo's own file, read as the game reads its copy in the demo folder.
bool load_text_file(DataBlock &blk, const char *path)
{
  FILE *f = fopen(path, "rb");
  if (!f)
    return false;
  std::vector<char> text(1 << 16);
  const int n = int(fread(text.data(), 1, text.size(), f));
  fclose(f);
  return blk.loadTextCopy(text.data(), n, path);
}

TMatrix camera()
{
  TMatrix tm = TMatrix::ZERO;
  EXPECT_TRUE(game_scene().getControlCameraTm && game_scene().getControlCameraTm(tm));
  return tm;
}

// Work-cycle passes of one act step each until the test holds, at most a bounded number.
template <class Test>
bool run_until(Test test)
{
  for (int pass = 0; pass < 3000; pass++)
  {
    clock_now += 10000;
    do_work_cycle();
    if (test())
      return true;
    SDL_Delay(1);
  }
  return false;
}
} // namespace

TEST(GameInput, FlyCameraFollowsKeysAndMouseAndEscapeQuits)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  set_allocator_thread_safe(true);
  dinput8_use_sdl_joysticks(false);
  install_game_input();
  set_driver3d_seam(dx9_driver3d());
  init_video_module("MorvuWClass", 1, nullptr, "Loading...", 1, nullptr);
  register_keyboard_module();
  register_mouse_module();
  init_startup_modules(0x7FFFFFFF);
  game_startup_hooks.createGuiModules("fonts/fonts.blk");
  unregister_startup_module(get_gui_base_module()); // no fonts or shader dump here: the GUI is not drawn
  DataBlock bindings;
  ASSERT_TRUE(load_text_file(bindings, DEMO_HOTKEY_FILE));
  game_startup_hooks.loadKeyBindings(bindings, DEMO_HOTKEY_FILE);
  init_startup_modules(0x7FFFFFFF);
  ASSERT_NE(get_control_mode(), nullptr);
  EXPECT_STREQ(get_control_mode()->getName(), "flymode");

  EmptyScene scene;
  set_current_scene(&scene);
  set_work_cycle_clock(clock_ticks, 1);
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  push(focus);
  process_window_messages();

  const TMatrix start = camera();
  const Point3 forward = start.col[2];
  push_key(SDL_SCANCODE_W, true);
  EXPECT_TRUE(run_until([&] { return (camera().col[3] - start.col[3]) * forward > 0.5f; }));
  push_key(SDL_SCANCODE_W, false);
  const Point3 stopped_at = camera().col[3];
  EXPECT_GT((stopped_at - start.col[3]) * forward, 0.f);
  // The position does not drift sideways: forward flight only.
  EXPECT_NEAR((stopped_at - start.col[3]) * start.col[0], 0.f, 1e-3f);

  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.xrel = 40;
  motion.motion.timestamp = SDL_GetTicks();
  push(motion);
  // Moving the mouse right turns the camera right: its forward axis gains +x.
  EXPECT_TRUE(run_until([&] { return camera().col[2].x > 0.05f; }));

  EXPECT_EXIT(
    {
      push_key(SDL_SCANCODE_ESCAPE, true);
      push_key(SDL_SCANCODE_ESCAPE, false);
      for (int pass = 0; pass < 3000; pass++)
      {
        clock_now += 10000;
        do_work_cycle();
        SDL_Delay(1);
      }
      exit(7); // Escape did not quit
    },
    ::testing::ExitedWithCode(0), "");
  set_current_scene(nullptr);
  term_startup_modules(0x7FFFFFFF);
}
