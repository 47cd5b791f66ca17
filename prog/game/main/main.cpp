// Program entry of Kestrovan2: start-up grows here as the subsystems land. Options start with '-'
// or '/': "quiet" shows no fatal box, "addpath:<folder>" adds a search folder, "frames:<n>" (or a
// bare number) ends the run after n presented frames. Without a display the run is headless and
// ends after 300 frames unless told otherwise.
#include <3d/mvu_settingsTree.h>
#include <bindSquirrel/mvu_sqBind.h>
#include <console/mvu_console.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <hid/mvu_hidDinput.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_path.h>
#include <osApiWrappers/mvu_timer.h>
#include <shaders/mvu_shaders.h>
#include <workCycle/mvu_driver3dDX9.h>
#include <workCycle/mvu_driver3dSeam.h>
#include <workCycle/mvu_fatalBox.h>
#include <workCycle/mvu_initVideo.h>
#include <workCycle/mvu_mainWindow.h>
#include <workCycle/mvu_startupModules.h>
#include <workCycle/mvu_workCycle.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>
#include <win32/w32_msgBox.h>
#include <win32/w32_process.h>
#include <win32/w32_sync.h>
#include <win32/w32_window.h>

namespace
{
constexpr int headless_frames = 300;
long frames_to_run = 0; // 0: until the window is closed
long frames_presented = 0;

// An option starts with '-' or '/'; the rest is compared without regard to case.
const char *option_text(const char *arg) { return (arg[0] == '-' || arg[0] == '/') ? arg + 1 : nullptr; }

void register_folder(const char *folder)
{
  char path[300];
  snprintf(path, sizeof(path), "%s", folder);
  normalize_path(path);
  add_base_path(clone_string(path, string_allocator));
}

// The working folder first, then every "addpath:" folder in command-line order (at most 16 in all).
void register_search_folders(int argc, char **argv)
{
  char cwd[262] = "";
  if (!getcwd(cwd, 260))
    cwd[0] = 0;
  append_slash(cwd);
  register_folder(cwd);
  for (int i = 1; i < argc; i++)
  {
    const char *option = option_text(argv[i]);
    if (!option || strncasecmp(option, "addpath:", 8) != 0)
      continue;
    char folder[300];
    snprintf(folder, sizeof(folder), "%s/", option + 8);
    register_folder(folder);
  }
}

void read_run_options(int argc, char **argv)
{
  for (int i = 1; i < argc; i++)
  {
    const char *option = option_text(argv[i]);
    if (option && strcasecmp(option, "quiet") == 0)
      fatal_box_quiet = true;
    else if (option && strncasecmp(option, "frames:", 7) == 0)
      frames_to_run = strtol(option + 7, nullptr, 10);
    else if (!option && strtol(argv[i], nullptr, 10) > 0)
      frames_to_run = strtol(argv[i], nullptr, 10);
  }
  if (!w32_has_display())
  {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (frames_to_run <= 0)
      frames_to_run = headless_frames;
  }
}

DataBlock *settings_tree()
{
  static DataBlock *settings = [] {
    DataBlock *blk = new DataBlock;
    blk->load("settings.blk"); // missing: every module takes its defaults
    return blk;
  }();
  return settings;
}

// One processor reads the time-stamp counter: the first the process may use. Pinned once the
// libraries have made their worker threads (the GL driver's), which would otherwise inherit the pin.
void pin_main_thread()
{
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process)
    SetThreadAffinityMask(GetCurrentThread(), process & (~process + 1));
}

void before_draw() {}

// Script screen messages go to the console until the GUI's message list shows them.
void show_script_message(const char *text, E3DCOLOR) { console::print("\n%s", text); }

void after_present()
{
  if (frames_to_run > 0 && ++frames_presented == frames_to_run)
    PostQuitMessage(0);
}
} // namespace

int main(int argc, char **argv)
{
  set_fatal_display_hook(fatal_error_box);
  read_run_options(argc, argv);
  init_early_startup();
  register_search_folders(argc, argv);
  init_cpu_timer();
  init_random_seed();
  console::startup();
  set_squirrel_screen_message_hook(show_script_message);
  get_settings_tree = settings_tree;

  set_driver3d_seam(dx9_driver3d());
  init_video_module("MorvuWClass", SW_SHOWNORMAL, nullptr, "Loading...", -1, nullptr);
  register_keyboard_module();
  register_mouse_module();
  init_shaders("compiledShaders/game", 255);
  init_startup_modules(0x7FFFFFFF);
  init_all_startup_modules();
  set_shaders_use_state_blocks(!windowed); // recorded state blocks in fullscreen only
  pin_main_thread();

  set_main_window_title("Kestrovan2");
  work_cycle_before_draw_hook = before_draw;
  work_cycle_after_present_hook = after_present;
  printf("Kestrovan2: running%s\n", frames_to_run > 0 ? " for a set number of frames" : "");
  fflush(stdout);
  reset_work_cycle_timer();
  for (;;)
    do_work_cycle();
}
