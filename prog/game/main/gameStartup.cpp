// The program entry's steps, the game start-up and the game initialisation.
#include "gameStartup.h"
#include <guiVisualsPart.h>

#include "accessibilityKeys.h"
#include "autotest.h"
#include "engineServices.h"
#include "gameGui.h"
#include "gameInput.h"
#include "gameModules.h"
#include "gameOptions.h"
#include "processSetup.h"
#include "systemChecks.h"

#include <bindSquirrel/mvu_sqBind.h>
#include <cfgReader/mvu_cfgReader.h>
#include <console/mvu_console.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_callStack.h>
#include <debug/mvu_exception.h>
#include <debug/mvu_fatal.h>
#include <debugRender.h>
#include <envTextures.h>
#include <gameFxParts.h>
#include <gameScene.h>
#include <gameSettings.h>
#include <gameSound.h>
#include <tireTracksPart.h>
#include <attachmentItems.h>
#include <vehicleAttachmentsFactory.h>
#include <worldRenderer.h>
#include <hid/mvu_hidDinput.h>
#include <image/mvu_image.h>
#include <localization/mvu_localization.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_timer.h>
#include <osApiWrappers/mvu_watchdog.h>
#include <screenShot/mvu_screenShot.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shaders.h>
#include <texPack/mvu_texPack.h>
#include <workCycle/mvu_driver3dDX9.h>
#include <workCycle/mvu_driver3dSeam.h>
#include <workCycle/mvu_fatalBox.h>
#include <workCycle/mvu_initVideo.h>
#include <workCycle/mvu_mainWindow.h>
#include <workCycle/mvu_startupModules.h>
#include <workCycle/mvu_workCycle.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <win32/w32_msgBox.h>
#include <win32/w32_process.h>
#include <win32/w32_sync.h>
#include <win32/w32_window.h>
#include <xmmintrin.h>

GameStartupHooks game_startup_hooks;

namespace
{
constexpr int all_modules = 0x7FFFFFFF;
constexpr long headless_frames = 300;
int log_level = 1;
long frames_to_run = 0;
long frames_presented = 0;
void (*inner_after_present)() = nullptr;

template <class F, class... A>
void call(F *hook, A &&...args)
{
  if (hook)
    hook(args...);
}

// Script screen messages go to the console until the GUI's message list shows them.
void show_script_message(const char *text, E3DCOLOR) { console::print("\n%s", text); }

void count_presented_frame()
{
  if (inner_after_present)
    inner_after_present();
  if (frames_to_run > 0 && ++frames_presented == frames_to_run)
    PostQuitMessage(0);
}

// One processor reads the time-stamp counter: the first the process may use. Pinned once the first
// pass has made the libraries' worker threads (the GL driver's), which would otherwise inherit the pin.
void pin_main_thread()
{
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process)
    SetThreadAffinityMask(GetCurrentThread(), process & (~process + 1));
}

void load_game_localization()
{
  DataBlock settings;
  read_settings_blk(settings);
  const char *language = settings.getBlockByNameEx("general")->getStr("language", "russian");
  CfgReader cfg("config/localization.cfg", language);
  load_localization(cfg);
}

int processor_count()
{
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return int(info.dwNumberOfProcessors);
}

void load_key_bindings(const char *file)
{
  DataBlock bindings;
  if (names_unreadable_file(file))
    fprintf(stderr, "%s could not be read: no key bindings are loaded and the file is left untouched\n", file);
  else
    bindings.load(file);
  call(game_startup_hooks.loadKeyBindings, bindings, file);
}

void register_image_loaders()
{
  init_texture_factories();
  install_jpg_tga_image_loader();
  install_image_texture_creator();
  install_tga_image_loader();
  install_dds_texture_creator();
}

const char *localized(const char *key) { return localization_entry_text(find_localization_entry(key)); }

// Every way out of the program passes here once (quit, window closed, fatal error): the sound output is
// closed, so the device ends what it plays cleanly. Only on the main thread, the sound's one user: an
// exit from another thread would pull it from under the frame step.
void shutdown_sound_at_exit()
{
  if (is_main_thread())
    shutdown_sound();
}
} // namespace

void set_log_level(int level) { log_level = level; }
int get_log_level() { return log_level; }

int WinMain(const CommandLine &cmd)
{
  _mm_setcsr(_mm_getcsr() | 0x8000); // flush to zero
  start_watchdog();
  set_fatal_display_hook(fatal_error_box);
  const bool no_filter = no_crash_filter(cmd);
  init_debug_symbols(true);
  load_module_symbols(cmd.argv[0], 0, 0);
  prepare_marker_files();
  if (!no_filter)
    install_exception_filter();
  detect_cpu_features(cmd);
  init_early_startup();
  register_search_folders(cmd);
  init_random_seed();
  seed_autotest_random(cmd);
  set_log_level(log_level_option(cmd));
  fatal_box_quiet = has_option(cmd, "quiet");
  frames_to_run = frames_option(cmd);
  if (!w32_has_display())
  {
    // Headless: no window on a screen and no sound on a speaker (OpenAL Soft's null output).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (frames_to_run <= 0)
      frames_to_run = headless_frames;
  }
  install_game_input();
  install_game_gui();
  game_startup_hooks.registerVehicleAttachmentsFactory = register_vehicle_attachments_factory;
  int result = game_startup(cmd);
  unlink("running");
  return result;
}

int game_startup(const CommandLine &cmd)
{
  if (!has_option(cmd, "dev") && !take_instance_lock())
  {
    fprintf(stderr, "Kestrovan2 is already running\n");
    TerminateProcess(GetCurrentProcess(), 0); // nothing of this one is left
  }
  init_cpu_timer();
  init_early_startup();
  load_game_localization();
  const int processors = processor_count();
  require_video();
  confirm_processor(cpu_ticks_per_usec(), processors);
  const int64_t start_ms = getCurTime();
  const char *hotkey_file = hotkey_file_option(cmd);
  set_race_mode_override(race_mode_option(cmd));
  console::startup();
  set_squirrel_screen_message_hook(show_script_message);
  load_game_settings();
  set_fpu_exceptions(float_exceptions_wanted());
  register_image_loaders();

  set_driver3d_seam(dx9_driver3d());
  init_video_module("MorvuWClass", SW_SHOWNORMAL, nullptr, "Loading...", -1, nullptr);
  register_keyboard_module();
  register_mouse_module();
  init_startup_modules(all_modules);
  pin_main_thread();
  init_shaders("compiledShaders/game", 255);
  init_all_startup_modules();
  set_shaders_use_state_blocks(!windowed); // recorded state blocks in full screen only

  register_racers_module();
  call(game_startup_hooks.createGuiModules, "fonts/fonts.blk");
  load_key_bindings(hotkey_file);
  call(game_startup_hooks.initGameJoystick);
  game_init();
  init_startup_modules(all_modules);

  if (game_startup_hooks.getGuiConsole)
  {
    console::set_driver(game_startup_hooks.getGuiConsole(), "scripts/GUI/console.gui");
    print_settings_damage();
  }
  console::print("\nTotal startup time: %d ms", int(getCurTime() - start_ms));
  inner_after_present = work_cycle_after_present_hook;
  work_cycle_after_present_hook = count_presented_frame;
  reset_work_cycle_timer();
  if (!get_game_params_blk()->getBool("tgaScreenShots", false))
    set_screenshot_writer(save_screenshot_jpeg, "jpg");
  start_autotest(cmd);
  printf("Kestrovan2: running%s\n", frames_to_run > 0 ? " for a set number of frames" : "");
  fflush(stdout);
  for (;;)
    do_work_cycle();
}

// The game's effects and tyre tracks through the start-up modules' hooks (read when the modules run).
static void install_game_fx_hooks()
{
  GameModuleHooks &h = game_module_hooks;
  h.createFxPool = create_fx_pool;
  h.fxPoolExists = fx_pool_exists;
  h.initCarShadows = init_car_shadows;
  h.initSparkTrails = init_spark_trails;
  h.initExplosions = init_explosions;
  h.termLevel = term_level_effects;
  h.initClouds = init_environment_clouds;
  h.releaseClouds = release_environment_clouds;
  h.initTireTracks = [] { init_tire_tracks("config/tires.blk"); };
  h.releaseTireTracks = release_tire_tracks;
}

void game_init()
{
  switch_off_accessibility_keys();
  set_main_window_title(localized("window_title"));
  call(game_startup_hooks.initLuaScriptSystem);
  register_game_resource_factories(game_startup_hooks.registerVehicleAttachmentsFactory);
  install_level_dump_readers();
  call(game_startup_hooks.registerGameConsole);
  GameModuleHooks &h = game_module_hooks;
  if (!h.createWorldRenderer && !h.deleteWorldRenderer)
    h.createWorldRenderer = create_world_renderer, h.deleteWorldRenderer = delete_world_renderer;
  install_game_fx_hooks();
  game_scene().setPart(PART_ATTACHMENT_FX, &attachment_fx_scene_part());
  register_game_modules();
  RElemCache::registerConsole();
  call(game_startup_hooks.addSceneConsoleProcessor);
  create_debug_render_registry();
  set_driver3d_reset_callback(&game_scene());
  game_scene().initFogShaderVar();
  init_sound();
  // After the accessibility keys' callback, so that it runs before it: the sound goes first.
  add_pre_exit_callback(shutdown_sound_at_exit);
  install_game_script_hooks();
  install_game_gui_visuals();
  show_hud_minimap(true);
}
