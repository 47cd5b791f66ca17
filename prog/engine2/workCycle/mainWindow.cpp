// The main window procedure and the process-wide window state.
#include <workCycle/mvu_mainWindow.h>
#include <workCycle/mvu_driver3dSeam.h>
#include <workCycle/mvu_startupModules.h>
#include <workCycle/mvu_workCycle.h>
#include <hid/mvu_hid.h>
#include <debug/mvu_exception.h>
#include <debug/mvu_fatal.h>
#include <win32/w32_window.h>

namespace
{
// Handles the main window's messages and keeps the state they change: the window handle, the
// active flag and a pending close. Activation messages switch the process priority and the active
// flag together, while destruction tells the driver and may end the program. Messages not fully
// handled here go on to the default procedure.
HWND main_window = nullptr;
HINSTANCE app_instance = nullptr;
bool app_active = true;
bool close_requested = false;

// While the modules start, activation leaves the priority and the active flag alone.
void activate()
{
  // WM_ACTIVATE and WM_ACTIVATEAPP can both report one switch; the flag makes the second do
  // nothing.
  if (startup_modules_starting() || app_active)
    return;
  set_process_priority(true);
  SetCursor(nullptr);
  app_active = true;
  reset_fpu();
}

void deactivate()
{
  if (startup_modules_starting() || !app_active)
    return;
  set_process_priority(false);
  app_active = false;
}
} // namespace

bool windowed = false;
IHidDriver *global_keyboard_driver = nullptr;
IHidDriver *global_mouse_driver = nullptr;

intptr_t main_window_proc(HWND window, unsigned message, uintptr_t wparam, intptr_t lparam)
{
  switch (message)
  {
  case WM_CLOSE:
    // Returning 0 skips the default procedure, which would destroy the window.
    if (IWorkCycleHook *hook = get_work_cycle_hook(); hook && !hook->canClose())
      return 0;
    // Lets WM_DESTROY tell a requested close, which exits the program, from a window destroyed for
    // another reason.
    close_requested = true;
    break;
  case WM_DESTROY:
    main_window = nullptr;
    // driver3d() is fatal without an installed driver, hence the check.
    if (has_driver3d())
      driver3d().windowDestroyed(window);
    if (close_requested)
      exit_program(0);
    break;
  case WM_ACTIVATE:
    if (wparam)
      acquire_input_devices();
    if (LOWORD(wparam) == WA_INACTIVE)
      deactivate();
    else if (LOWORD(wparam) == WA_ACTIVE || LOWORD(wparam) == WA_CLICKACTIVE)
      activate();
    break;
  case WM_ACTIVATEAPP:
    if (LOWORD(wparam))
      activate();
    else
      deactivate();
    break;
  case WM_SETFOCUS:
    SetCursor(nullptr);
    reset_work_cycle_timer();
    set_process_priority(true);
    break;
  case WM_SETCURSOR:
    // Full screen hides the cursor everywhere; a window hides it over the client area only, so the
    // borders keep their resize cursors.
    if (!windowed || LOWORD(lparam) == HTCLIENT)
    {
      SetCursor(nullptr);
      return TRUE;
    }
    break;
  case WM_SYSCOMMAND:
    // The game has no menu: Alt and F10 stay game keys.
    if ((wparam & 0xFFF0) == SC_KEYMENU || (wparam & 0xFFF0) == SC_MOUSEMENU)
      return 0;
    break;
  default:
    break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

HWND get_main_window() { return main_window; }
void set_main_window(HWND window) { main_window = window; }
HINSTANCE get_app_instance() { return app_instance; }
void set_app_instance(HINSTANCE instance) { app_instance = instance; }
bool is_app_active() { return app_active; }

void set_main_window_title(const char *text)
{
  // Without a window the text is dropped, not kept for later.
  if (main_window)
    SetWindowTextA(main_window, text);
}

void acquire_input_devices()
{
  if (global_keyboard_driver)
    global_keyboard_driver->acquireDevices();
  if (global_mouse_driver)
    global_mouse_driver->acquireDevices();
}
