// The game's console commands as the console runs them: a table of command lines with what they
// print and change, case-insensitive names, the command lists, the help of "d3d", and the debug
// processor's "traffic", "ph" and forwarding.
#include "sceneTestConsole.h"
#include <gameConsole.h>
#include <gamePhysWorld.h>
#include <gameScene.h>

#include <guiBase/mvu_controlMode.h>
#include <memory/mvu_mem.h>
#include <workCycle/mvu_workCycle.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

namespace
{
// A control mode whose one piece of state is a camera matrix: what setCameraTm stores, getCameraTm
// hands back. A test can therefore read from tm what a command did to the camera.
struct CameraMode final : IControlMode
{
  const char *getName() override { return "camera"; }
  void activate() override {}
  void deactivate() override {}
  bool onMouse(int, int, int, int, Event &) override { return false; }
  bool onKey(int, bool, Event &) override { return false; }
  bool onShortcut(int) override { return false; }
  void update(float, float) override {}
  void act() override {}
  void beforeGuiRender() override {}
  void getCameraTm(TMatrix &out) override { out = tm; }
  void setCameraTm(const TMatrix &m) override { tm = m; }
  void hook(void *) override {}
  bool showsCursor() override { return false; }
  bool query() override { return false; }
  TMatrix tm = TMatrix::IDENT;
};

// One row: a command line and the whole text it must print. An empty string means the command
// prints nothing, which differs from an unknown command, since that prints a message.
struct CommandCase
{
  const char *line;
  const char *printed;
};

class GameConsole : public testing::Test, public SceneFileTest
{
protected:
  // Runs once, before the first test of the suite, so the commands and the debug processor are
  // registered a single time for both tests that follow.
  static void SetUpTestSuite()
  {
    register_game_console();
    add_game_scene_console_processor();
  }
  // The commands write process-wide state, so it is put back after each test. The "fov" row
  // expects 90 to begin with, and the control mode set by a test is a local of a body that has
  // already returned.
  void TearDown() override
  {
    camera_fov = 90;
    game_draw_switches = GameDrawSwitches{};
    set_control_mode(nullptr);
  }
  // Clears the captured text first, so the result holds the output of this line and nothing from
  // earlier ones.
  std::string run(const char *line)
  {
    console.out.clear();
    console::command(line);
    return console.out;
  }
};
} // namespace

// The rows share state and run in order: "fov" prints the 90 it finds, "fov 50" replaces it, and
// "FoV 75.5" leaves the value checked after the loop.
TEST_F(GameConsole, CommandsPrintWhatTheySay)
{
  current_camera_tm = TMatrix::IDENT;
  current_camera_tm.col[3] = Point3(1.5f, 2.25f, -3);
  const CommandCase cases[] = {
    {"fov", "\nFoV = 90.000000"},
    {"fov 50", "\nFoV = 50.000000"},
    {"FoV 75.5", "\nFoV = 75.500000"},
    {"pos", "\n1.50, 2.25, -3.00\n"},
    {"pos 1", "\nInvalid arguments\n"},
    {"pos 1 2 3 4", "\nInvalid arguments\n"},
    {"d3d", "\nd3d error in params"},
    {"d3d envi", "\nd3d error in params"},
    {"d3d nosuch 1", ""},
    {"shaderVar", "\nusage: shaderVar <var_name> <var_value>"},
    {"shaderVar x", "\nusage: shaderVar <var_name> <var_value>"},
    {"shaderVar no_such_var 1", "\n shaderVar <no_such_var> is undefined"},
    {"postfx_gray_color 1 2", ""},
    {"postfx_contrast 1 2 3", ""},
    {"grass_vis_range_mul", ""},
    {"call", ""},
    {"sun_debug", "\nunknown command: 'sun_debug'"},
    {"ph", "\nunknown command: 'ph'"},
    {"ph x", ""},
  };
  for (const CommandCase &c : cases)
    EXPECT_EQ(run(c.line), c.printed) << c.line;
  EXPECT_FLOAT_EQ(camera_fov, 75.5f);
}

// Bare commands flip a flag and an argument sets it. "0", "off" and "no" all switch off, and
// "flare" and "flares" reach the same switch.
TEST_F(GameConsole, SwitchesAndTheCameraPosition)
{
  run("d3d envi 0");
  run("D3D flare off");
  run("d3d world no");
  run("d3d phys 0");
  EXPECT_FALSE(game_draw_switches.environment);
  EXPECT_FALSE(game_draw_switches.flares);
  EXPECT_FALSE(game_draw_switches.world);
  EXPECT_FALSE(game_draw_switches.physObjects);
  run("d3d flares on");
  EXPECT_TRUE(game_draw_switches.flares);
  const bool fps = work_cycle_draw_fps;
  run("drawfps");
  EXPECT_NE(work_cycle_draw_fps, fps);
  // The second flip puts the flag back as it was before the test.
  run("drawfps");
  const bool sph = game_draw_stream_spheres;
  run("stream_sph");
  EXPECT_NE(game_draw_stream_spheres, sph);
  run("stream_sph 0");
  EXPECT_FALSE(game_draw_stream_spheres);
  run("fmod_debug 1");
  EXPECT_TRUE(game_audio_debug);
  run("fmod_debug");
  EXPECT_FALSE(game_audio_debug);
  // The first column is not the identity's, so a "pos" that rebuilt the whole matrix would show up
  // in the checks.
  CameraMode mode;
  mode.tm.col[0] = Point3(0, 0, -1);
  set_control_mode(&mode);
  // Two numbers are x and z, with y becoming 0; three numbers are x, y and z.
  run("pos 4 5");
  EXPECT_EQ(mode.tm.col[3], Point3(4, 0, 5));
  EXPECT_EQ(mode.tm.col[0], Point3(0, 0, -1)); // only the translation changes
  run("pos 4 5 6");
  EXPECT_EQ(mode.tm.col[3], Point3(4, 5, 6));
}

TEST_F(GameConsole, TrafficCountsAndTheListsAndHelp)
{
  // Read before the first run: that run prints this value and the next one prints one more, so the
  // test needs no fixed starting mode.
  const int first = game_traffic_render_mode;
  EXPECT_EQ(run("traffic"), "traffic=" + std::to_string(first) + "\n");
  EXPECT_EQ(run("TRAFFIC"), "traffic=" + std::to_string(first + 1) + "\n");
  ConsoleStrList list(string_allocator);
  console::get_command_list(list);
  // The names are copied into strings of their own because the list's entries are freed on the
  // next line.
  std::vector<std::string> names(list.begin(), list.end());
  console_free_strings(list);
  const std::vector<std::string> scene = {"drawfps", "d3d", "sun_debug", "setup_accel", "postfx_gray_color",
    "postfx_saturation", "postfx_contrast", "grass_enable", "grass_vis_range_mul", "shaderVar"};
  const std::vector<std::string> debug = {"DebugRender or DR", "ph", "traffic"};
  // True when the names stand next to each other in this order anywhere in the list, so other
  // commands may come before or after them.
  auto contains_run = [&](const std::vector<std::string> &run_of) {
    return std::search(names.begin(), names.end(), run_of.begin(), run_of.end()) != names.end();
  };
  EXPECT_TRUE(contains_run(scene));
  EXPECT_TRUE(contains_run(debug));
  // The help is printed without run(), so the text left by "TRAFFIC" has to be cleared here.
  console.out.clear();
  EXPECT_TRUE(console::print_help("d3d"));
  EXPECT_EQ(console.out, "\nd3d cache 0|1 - relem cache on/off\nd3d cub 0|1 - dynamic cubic texture on/off"
                         "\nd3d phys 0|1 - render physic objects\nd3d envi 0|1 - render environment"
                         "\nd3d world 0|1 - render world\nd3d anim 0|1 - render animation\nd3d flares 0|1 - render flares");
}
