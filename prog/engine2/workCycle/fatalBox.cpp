// The fatal message box and the start-up helpers of the program entry.
#include <workCycle/mvu_fatalBox.h>
#include <workCycle/mvu_mainWindow.h>
#include <workCycle/mvu_startupModules.h>
#include <math/mvu_math3d.h>
#include <osApiWrappers/mvu_strCase.h>
#include <osApiWrappers/mvu_timer.h>
#include <win32/w32_msgBox.h>
#include <win32/w32_window.h>
#include <atomic>
#include <stdio.h>

namespace
{
char box_text[8192];
std::atomic<bool> box_running{false};
} // namespace

bool fatal_box_quiet = false;

void fatal_error_box(const char *caption, const char *message, const char *call_stack)
{
  if (fatal_box_quiet)
    return;
  // A fatal error raised while the box terminates the modules must not start another box.
  if (box_running.exchange(true))
    return;
  snprintf(box_text, sizeof(box_text), "%s\n%s", message ? message : "", call_stack ? call_stack : "");
  // The termination pass runs on the main thread only: a polling thread would wait for itself.
  if (!windowed && is_main_thread())
    term_startup_modules(0x7FFFFFFF);
  if (HWND window = get_main_window(); window && is_main_thread())
    ShowWindow(window, SW_SHOWNORMAL);
  MessageBoxA(nullptr, box_text, caption, MB_OK | MB_ICONERROR);
  box_running = false;
}

void init_random_seed()
{
  random_seed = uint32_t(cpu_ticks());
  init_math3d();
}

void init_early_startup() { init_case_tables(); }
