// The game scene's console processor and the debug processor.
#include "gameConsole.h"
#include <gamePhysWorld.h>
#include <gameScene.h>
#include <debugRender.h>
#include <levelGrass.h>
#include <worldRenderer.h>
#include <bindSquirrel/mvu_sqBind.h>
#include <console/mvu_console.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_colorCurveFx.h>
#include <fx/mvu_postFx.h>
#include <guiBase/mvu_controlMode.h>
#include <guiLua/mvu_shortcutDialog.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_strCase.h>
#include <scene/mvu_physMat.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shaders.h>
#include <workCycle/mvu_workCycle.h>
#include <stdlib.h>
#include <string>

bool game_draw_stream_spheres = false, game_audio_debug = false;
// The hooks start out null, so each has to be tested before it is called.
GameConsoleHooks game_console_hooks{};

namespace
{
bool is(const char *word, const char *name) { return !compare_strings_nocase(word, name); }

void fill(ConsoleStrList &list, std::initializer_list<const char *> names)
{
  for (const char *n : names)
    list.append(clone_string(n, string_allocator));
}

// The colour-curve preset of the postfx commands, read from GameParams on first use.
struct ColorPreset
{
  // Held as fractions of 255, as is the centre: the file's 127.5 becomes 0.5.
  Point3 gray, saturation, contrast;
  float center = 0.5f;
  bool loaded = false;

  void load()
  {
    // The file is read once. Later calls must not read it again, as that would undo values set
    // from the console since.
    if (loaded)
      return;
    loaded = true;
    DataBlock params("config/GameParams.blk");
    const DataBlock *normal = params.getBlockByNameEx("postfx")->getBlockByNameEx("normal");
    const Point3 white(255, 255, 255);
    gray = normal->getPoint3("gray_color", white) * (1 / 255.f);
    saturation = normal->getPoint3("saturation", white) * (1 / 255.f);
    contrast = normal->getPoint3("contrast", white) * (1 / 255.f);
    center = normal->getReal("contrast_center", 127.5f) / 255.f;
  }
  void apply() const
  {
    // Without a colour curve the values just stay in the preset, and a later command sends them
    // all together.
    if (post_fx && post_fx->colorCurve)
      post_fx->colorCurve->setCustomPreset(gray, saturation, contrast, center, false);
  }
};
ColorPreset color_preset;

// Reads argv[1] to argv[3] unchecked, so the caller must have verified the count. Text that is not
// a number counts as 0.
Point3 rgb_of(const char **argv) { return Point3(strtof(argv[1], nullptr), strtof(argv[2], nullptr), strtof(argv[3], nullptr)) * (1 / 255.f); }

// The optional value sits right after the command word; with none, the flag flips.
void toggle_or_set(bool &flag, const char **argv, int argc) { flag = argc > 1 ? console::to_int(argv[1]) != 0 : !flag; }

void shader_var(const char **argv, int argc)
{
  if (argc < 3)
  {
    console::print("\nusage: shaderVar <var_name> <var_value>");
    return;
  }
  const int id = get_shader_variable_id(argv[1]);
  // A variable must both be known by name and have a global slot; a known name without a slot is
  // reported as undefined too.
  if (id < 0 || get_shader_global_slot(id) < 0)
  {
    console::print("\n shaderVar <%s> is undefined", argv[1]);
    return;
  }
  // The text is read both ways and the form of the value picks the setter: 3 reads the same as an
  // int and as a real and is set as an int, while 2.5 differs and is set as a real.
  const int i = console::to_int(argv[2]);
  const float r = console::to_real(argv[2]);
  if (float(i) == r)
    set_shader_global_int(id, i);
  else
    set_shader_global_real(id, r);
}

void camera_pos(const char **argv, int argc)
{
  // argc counts the command word, so 1 means no arguments: print the position instead of setting
  // it.
  if (argc == 1)
  {
    const Point3 p = current_camera_tm.col[3];
    console::print("\n%.2f, %.2f, %.2f\n", p.x, p.y, p.z);
    return;
  }
  if (argc != 3 && argc != 4)
  {
    console::print("\nInvalid arguments\n");
    return;
  }
  // Two numbers are x and z at height 0, so "pos 10 20" goes to (10, 0, 20); three are x, y and z.
  const Point3 p = argc == 3 ? Point3(console::to_real(argv[1]), 0, console::to_real(argv[2]))
                             : Point3(console::to_real(argv[1]), console::to_real(argv[2]), console::to_real(argv[3]));
  if (IControlMode *mode = get_control_mode())
  {
    TMatrix tm;
    // Fetches the whole matrix and replaces just the position column, so the camera keeps its
    // direction. With no control mode active the command does nothing.
    mode->getCameraTm(tm);
    tm.col[3] = p;
    mode->setCameraTm(tm);
  }
}

void d3d_switch(const char **argv, int argc)
{
  // Takes exactly a switch name and a value; a name that matches none of the branches below is
  // ignored without a message.
  if (argc != 3)
  {
    console::print("\nd3d error in params");
    return;
  }
  const bool on = console::to_bool(argv[2]);
  const char *name = argv[1];
  GameDrawSwitches &s = game_draw_switches;
  if (is(name, "cache"))
  {
    RElemCache::setEnabled(on);
    // Prints the state read back from the cache, not the one asked for.
    console::print("\nCache is %s", RElemCache::isEnabled() ? "on" : "off");
  }
  else if (is(name, "cub"))
  {
    if (game_console_hooks.forceCubeUpdate)
      game_console_hooks.forceCubeUpdate(on);
  }
  else if (is(name, "envi"))
    s.environment = on;
  else if (is(name, "anim"))
    s.animation = on;
  else if (is(name, "phys"))
    s.physObjects = on;
  else if (is(name, "world"))
    s.world = on;
  else if (is(name, "flares") || is(name, "flare"))
    s.flares = on;
}

// Returns whether the word was one of its commands, not whether it took effect, so that the
// caller's chain can go on to the next command.
bool postfx_command(const char *cmd, const char **argv, int argc)
{
  const bool gray = is(cmd, "postfx_gray_color"), sat = is(cmd, "postfx_saturation"), con = is(cmd, "postfx_contrast");
  if (!gray && !sat && !con)
    return false;
  // Contrast takes a fourth number, the centre: "postfx_contrast 255 255 255 127.5" has five words
  // and sets the centre to 0.5. A wrong count changes nothing but still counts as handled.
  if (argc != (con ? 5 : 4))
    return true;
  // Must come before the assignment: the first load fills in all the values and would overwrite
  // the one just typed.
  color_preset.load();
  (gray ? color_preset.gray : sat ? color_preset.saturation : color_preset.contrast) = rgb_of(argv);
  if (con)
    color_preset.center = strtof(argv[4], nullptr) / 255.f;
  color_preset.apply();
  return true;
}

class SceneConsole final : public ConsoleProcessor
{
public:
  SceneConsole() : ConsoleProcessor(1000) {}
  void destroy() override {}
  void fillCmdList(ConsoleStrList &list) override
  {
    fill(list, {"drawfps", "d3d", "sun_debug", "setup_accel", "postfx_gray_color", "postfx_saturation", "postfx_contrast",
                 "grass_enable", "grass_vis_range_mul", "shaderVar"});
  }
  bool printHelp(const char **argv, int argc) override
  {
    if (argc < 1 || !is(argv[0], "d3d"))
      return false;
    for (const char *line : {"\nd3d cache 0|1 - relem cache on/off", "\nd3d cub 0|1 - dynamic cubic texture on/off",
           "\nd3d phys 0|1 - render physic objects", "\nd3d envi 0|1 - render environment", "\nd3d world 0|1 - render world",
           "\nd3d anim 0|1 - render animation", "\nd3d flares 0|1 - render flares"})
      console::puts(line);
    return true;
  }
  // Compares the word with each command in turn, ignoring case. A known command gives true even
  // when its arguments were unusable; false is for an empty line or an unknown word.
  bool processCommand(const char **argv, int argc) override
  {
    if (argc < 1)
      return false;
    const char *cmd = argv[0];
    if (is(cmd, "call"))
      runScriptText(argv, argc);
    else if (is(cmd, "shaderVar"))
      shader_var(argv, argc);
    else if (is(cmd, "fov"))
    {
      if (argc > 1)
        camera_fov = console::to_real(argv[1]);
      console::print("\nFoV = %f", camera_fov);
    }
    else if (is(cmd, "stream_sph"))
      toggle_or_set(game_draw_stream_spheres, argv, argc);
    else if (is(cmd, "reload_physmat"))
    {
      // The old materials are released first so that init fills the table afresh from the file.
      PhysMat::release();
      PhysMat::init("config/physmat.blk");
      console::print("\nphysmat reloaded from 'config/physmat.blk'");
    }
    else if (is(cmd, "setup_accel"))
      open_shortcut_dialog("scripts/gui/shortcutdlg.gui");
    else if (is(cmd, "drawfps"))
      work_cycle_draw_fps = !work_cycle_draw_fps;
    else if (is(cmd, "d3d"))
      d3d_switch(argv, argc);
    else if (postfx_command(cmd, argv, argc))
      ;
    else if (is(cmd, "pos"))
      camera_pos(argv, argc);
    else if (is(cmd, "grass_enable"))
      set_grass_enabled(argc > 1 ? console::to_bool(argv[1]) : true);
    else if (is(cmd, "grass_vis_range_mul"))
    {
      // Without a value the range stays as it is.
      if (argc > 1)
        set_grass_vis_range_mul(console::to_real(argv[1]));
    }
    else if (is(cmd, "fmod_debug"))
      game_audio_debug = argc > 1 ? console::to_bool(argv[1]) : !game_audio_debug;
    else
      return false;
    return true;
  }

private:
  static void runScriptText(const char **argv, int argc)
  {
    if (argc < 2)
      return;
    // The script arrives split into words, so it is joined again with one space between them
    // before it runs.
    std::string text = argv[1];
    for (int i = 2; i < argc; i++)
      text.append(" ").append(argv[i]);
    // A null result prints nothing.
    if (const char *message = run_script_buffer(text.c_str()))
      console::print("%s\n", message);
  }
};

// The console's own copies of the two switches. A command changes these first and then passes the
// value on to the physics world, if there is one.
bool phys_debug = false, phys_pause = false;

// Here the value is the third word, as in "ph d 1", because the second names the switch.
void toggle_bool(bool &flag, const char **argv, int argc) { flag = argc > 2 ? console::to_bool(argv[2]) : !flag; }

// The debug processor's commands: physics and traffic debugging, then the debug-render groups.
bool process_game_console_command(const char **argv, int argc)
{
  if (argc < 1)
    return false;
  if (is(argv[0], "traffic"))
  {
    // Prints the mode as it was before the step: at mode 1 it prints 1 and leaves 2.
    console::print("traffic=%d\n", game_traffic_render_mode++);
    return true;
  }
  // A bare "ph" falls through to the registry, which does not know the word, and so ends as
  // unhandled. A second word other than the two below is accepted without effect.
  if (is(argv[0], "ph") && argc > 1)
  {
    if (is(argv[1], "d"))
    {
      toggle_bool(phys_debug, argv, argc);
      if (game_phys_world)
        game_phys_world->setDebugRender(phys_debug);
    }
    else if (is(argv[1], "p"))
    {
      toggle_bool(phys_pause, argv, argc);
      if (game_phys_world)
        game_phys_world->paused = phys_pause;
    }
    return true;
  }
  // Tried last; before the registry is made, the debug-render commands count as unknown.
  DebugRenderRegistry *registry = get_debug_render_registry();
  return registry && registry->processCommand(argv, argc);
}

class DebugConsole final : public ConsoleProcessor
{
public:
  DebugConsole() : ConsoleProcessor(1000) {}
  void destroy() override {}
  void fillCmdList(ConsoleStrList &list) override { fill(list, {"DebugRender or DR", "ph", "traffic"}); }
  bool printHelp(const char **, int) override { return false; }
  bool processCommand(const char **argv, int argc) override { return process_game_console_command(argv, argc); }
};

// These live at namespace scope because the console is handed their addresses; for the same reason
// their destroy functions have nothing to free.
SceneConsole scene_console;
DebugConsole debug_console;
} // namespace

// Kept apart from the scene's processor, so the debug commands can be registered without the scene
// commands.
void register_game_console() { console::add_processor(&debug_console); }
void add_game_scene_console_processor() { console::add_processor(&scene_console); }
