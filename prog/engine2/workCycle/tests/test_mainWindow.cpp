/*
 * Sends messages straight to the window procedure, and once through the real message pump, and
 * checks what they do to process priority, the active flag, input devices, the cursor and the life
 * of the process. These are process-wide states, so the fixture begins each test from an activated
 * window and puts normal priority back afterwards. Modules that send messages from their init
 * cover activation while start-up is still running.
 */
#include "recordingScene.h"
#include <workCycle/mvu_mainWindow.h>
#include <workCycle/mvu_startupModules.h>
#include <workCycle/mvu_workCycle.h>
#include <hid/mvu_hid.h>
#include <win32/w32_process.h>
#include <win32/w32_window.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace
{
// Counts acquisitions and does nothing else; with a device count of 0 there is no device to ask
// for.
struct CountingDriver final : IHidDriver
{
  void enable(bool) override {}
  void acquireDevices() override { acquires++; }
  void unacquireDevices() override {}
  void destroy() override {}
  void refreshDeviceList() override {}
  int getDeviceCount() override { return 0; }
  void updateDevices() override {}
  IHidDevice *getDevice(int) override { return nullptr; }
  void setDefaultClient(IHidClient *) override {}
  int acquires = 0;
};

DWORD process_priority() { return GetPriorityClass(GetCurrentProcess()); }
void set_priority(DWORD p) { SetPriorityClass(GetCurrentProcess(), p); }
// The window handle is null: the states checked here belong to the process, not to one window.
LRESULT send(UINT message, WPARAM wparam, LPARAM lparam = 0) { return main_window_proc(nullptr, message, wparam, lparam); }

class MainWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    global_keyboard_driver = &keyboard;
    global_mouse_driver = &mouse;
    send(WM_ACTIVATE, WA_ACTIVE); // a known start: active
  }
  void TearDown() override
  {
    send(WM_ACTIVATE, WA_ACTIVE);
    // The drivers are members of the fixture, so the globals must let go of them before it is
    // destroyed.
    global_keyboard_driver = global_mouse_driver = nullptr;
    set_work_cycle_hook(nullptr);
    windowed = false;
    set_priority(NORMAL_PRIORITY_CLASS);
  }
  CountingDriver keyboard, mouse;
};
} // namespace

TEST_F(MainWindow, RepeatedActivationsChangeThePriorityOnce)
{
  send(WM_ACTIVATE, WA_INACTIVE);
  EXPECT_EQ(process_priority(), IDLE_PRIORITY_CLASS);
  EXPECT_FALSE(is_app_active());
  // Serves as a marker. Had the second deactivation acted again, the priority would be back at
  // idle; that it stays high shows WM_ACTIVATEAPP found the state unchanged.
  set_priority(HIGH_PRIORITY_CLASS);
  send(WM_ACTIVATEAPP, 0);
  EXPECT_EQ(process_priority(), HIGH_PRIORITY_CLASS);

  send(WM_ACTIVATE, WA_CLICKACTIVE);
  EXPECT_EQ(process_priority(), NORMAL_PRIORITY_CLASS);
  EXPECT_TRUE(is_app_active());
  // Activation also hides the cursor.
  EXPECT_EQ(GetCursor(), nullptr);
  set_priority(HIGH_PRIORITY_CLASS);
  send(WM_ACTIVATEAPP, 1);
  EXPECT_EQ(process_priority(), HIGH_PRIORITY_CLASS);
}

TEST_F(MainWindow, ActivationReacquiresTheInputDevicesButDeactivationDoesNot)
{
  // Drops whatever the activation in SetUp counted.
  keyboard.acquires = mouse.acquires = 0;
  send(WM_ACTIVATE, WA_INACTIVE);
  EXPECT_EQ(keyboard.acquires, 0);
  send(WM_ACTIVATE, WA_ACTIVE);
  EXPECT_EQ(keyboard.acquires, 1);
  EXPECT_EQ(mouse.acquires, 1);
}

namespace
{
// Sends a deactivation from inside init, where the starting flag is up, and notes the priority and
// active flag it finds straight afterwards.
struct ActivatingModule final : StartupModule
{
  ActivatingModule() : StartupModule(1, 1) {}
  const char *getModuleName() override { return "activating"; }
  void init() override
  {
    send(WM_ACTIVATE, WA_INACTIVE);
    priorityAfter = process_priority();
    activeAfter = is_app_active();
  }
  void term() override {}
  DWORD priorityAfter = 0;
  bool activeAfter = false;
};
} // namespace

TEST_F(MainWindow, ActivationWhileModulesStartLeavesPriorityAndFlagButAcquires)
{
  ActivatingModule module;
  register_startup_module(&module);
  keyboard.acquires = 0;
  // High at first, so that the normal priority seen inside init can only come from
  // init_all_startup_modules, and idle would betray the deactivation.
  set_priority(HIGH_PRIORITY_CLASS);
  init_all_startup_modules(); // sets normal priority first
  EXPECT_EQ(module.priorityAfter, NORMAL_PRIORITY_CLASS);
  EXPECT_TRUE(module.activeAfter);
  // The module is a local and this fixture does not empty the list, so it must be taken out before
  // the test ends.
  unregister_startup_module(&module);

  // wParam 0 (inactive) acquires nothing; an active one during start-up still does.
  struct Again final : StartupModule
  {
    Again() : StartupModule(1, 1) {}
    const char *getModuleName() override { return "again"; }
    void init() override { send(WM_ACTIVATE, WA_ACTIVE); }
    void term() override {}
  } again;
  register_startup_module(&again);
  init_all_startup_modules();
  // One acquisition in all: none from the inactive message of the first module, one from the
  // active message of the second.
  EXPECT_EQ(keyboard.acquires, 1);
  unregister_startup_module(&again);
}

TEST_F(MainWindow, CursorHiddenOnlyOverTheClientAreaWhenWindowed)
{
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  windowed = true;
  // The low word of lParam is the hit-test code, the high word the mouse message. FALSE means the
  // message was not consumed, and the arrow stays.
  EXPECT_EQ(send(WM_SETCURSOR, 0, MAKELPARAM(HTCAPTION, WM_MOUSEMOVE)), FALSE);
  EXPECT_NE(GetCursor(), nullptr);
  EXPECT_EQ(send(WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
  EXPECT_EQ(GetCursor(), nullptr);

  // The client-area check hid the cursor, so the arrow is set again to make the next hiding
  // visible.
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  windowed = false;
  // Without windowed the cursor goes even over the caption, the same place that kept it above.
  EXPECT_EQ(send(WM_SETCURSOR, 0, MAKELPARAM(HTCAPTION, WM_MOUSEMOVE)), TRUE);
  EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(MainWindow, SystemMenuKeysAreSwallowed)
{
  // Only the difference matters, as earlier tests may have raised the count.
  int before = w32_system_menu_count();
  EXPECT_EQ(send(WM_SYSCOMMAND, SC_KEYMENU), 0);
  EXPECT_EQ(send(WM_SYSCOMMAND, SC_MOUSEMENU), 0);
  EXPECT_EQ(w32_system_menu_count(), before);
}

TEST_F(MainWindow, AltAloneThroughTheRealPumpOpensNoMenu)
{
  WNDCLASSA wc{};
  wc.lpfnWndProc = main_window_proc;
  wc.lpszClassName = "MainWindowTest";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "MainWindowTest", "", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  int before = w32_system_menu_count();
  // Press and release are both queued, addressed to this window by its SDL id, so the pump handles
  // them in one go as a lone tap of Alt.
  for (bool down : {true, false})
  {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(w32_sdl_window(window));
    e.key.keysym.sym = SDLK_LALT;
    SDL_PushEvent(&e);
  }
  process_window_messages();
  EXPECT_EQ(w32_system_menu_count(), before);
  // Registered as the main window so that its destruction can be seen to clear the pointer.
  set_main_window(window);
  DestroyWindow(window); // no close was asked: the process goes on
  EXPECT_EQ(get_main_window(), nullptr);
}

TEST_F(MainWindow, RefusedCloseReturnsZeroAndAnAcceptedOneEndsTheProcess)
{
  RecordingHook hook;
  hook.allowClose = false;
  set_work_cycle_hook(&hook);
  EXPECT_EQ(send(WM_CLOSE, 0), 0);
  send(WM_DESTROY, 0); // a destruction without an accepted close does not end the process
  // The statement runs in a child process, so neither the exit nor the changed allowClose reaches
  // this one. The accepted close must come before the destruction, which by itself was just shown
  // to end nothing.
  EXPECT_EXIT(
    {
      hook.allowClose = true;
      send(WM_CLOSE, 0);
      send(WM_DESTROY, 0);
    },
    ::testing::ExitedWithCode(0), "");
}

TEST_F(MainWindow, TitleNeedsAMainWindow)
{
  set_main_window(nullptr);
  set_main_window_title("ignored"); // no window: nothing happens
  // The handle is a dummy that is stored and compared, then cleared for later tests.
  set_app_instance(reinterpret_cast<HINSTANCE>(1));
  EXPECT_EQ(get_app_instance(), reinterpret_cast<HINSTANCE>(1));
  set_app_instance(nullptr);
}
