// The game's start-up modules: their place in the engine's list, their inits in list order and their
// terms in reverse, the game mode they ask for, and the clouds' arithmetic.
#include "../../scene/tests/sceneTestConsole.h"

#include <carControl.h>
#include <gameModules.h>
#include <gameScene.h>
#include <gameSettings.h>
#include <gameSoundWorld.h>
#include <soundWorld.h>

#include <testing/mvu_demoShaders.h>
#include <workCycle/mvu_startupModules.h>
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The modules and hooks below append here as they run. start() empties it after registering and
// just before the inits, so a test's log begins with the first init.
std::vector<std::string> events;

// Logs its init and term and does nothing else, to show where other modules fall around the game's
// own. The name is kept as a pointer, so the text must outlive the module; the tests pass
// literals.
struct OtherModule final : StartupModule
{
  OtherModule(const char *n, int priority) : StartupModule(priority, 0x21), name(n) {}
  const char *getModuleName() override { return name; }
  void init() override { events.push_back(std::string("init ") + name); }
  void term() override { events.push_back(std::string("term ") + name); }
  const char *name;
};

void record(const char *what) { events.push_back(what); }

// Has to run before the inits, which call these hooks. A single hook is assigned, so a second call
// replaces it, while afterMainScript and releaseScripts are lists joined with add.
void install_recording_hooks()
{
  GameModuleHooks &h = game_module_hooks;
  h.createFxPool = [] { record("racers: fx pool"); };
  // Two joiners of each list step: both run, in the order they joined.
  h.afterMainScript.add([] { record("racers: car keys"); });
  h.afterMainScript.add([] { record("racers: script shortcuts"); });
  h.releaseScripts.add([] { record("racers: term"); });
  h.releaseScripts.add([] { record("racers: shortcuts released"); });
  h.createWorldRenderer = [] { record("kestrovan_mod: world renderer"); };
  h.loadLevel = [](const char *name) { events.push_back(std::string("kestrovan_mod: level '") + name + "'"); };
  h.initTireTracks = [] { record("kestrovan_mod: tire tracks"); };
  h.termLevel = [] { record("kestrovan_mod: term"); };
  h.deleteWorldRenderer = [] { record("kestrovan_mod: world renderer gone"); };
  h.releaseTireTracks = [] { record("kestrovan_mod: tire tracks released"); };
  // Building this string needs real text, so a mode logged as null arrived as the word "null", not
  // as a null pointer.
  h.startGameMode = [](const char *mode) { events.push_back(std::string("create_cars: mode ") + mode); };
  h.termCars = [] { record("create_cars: term"); };
  h.registerShopGuiModule = [] { record("shop module registered"); };
  h.forceCubeMapUpdate = [](float) { record("cube map"); };
  h.dropWaitingInput = [] { record("input dropped"); };
  h.shutdownGame = [] { record("latest_restart: term"); };
}

std::vector<std::string> listed_names()
{
  std::vector<std::string> names;
  for (int i = 0; i < startup_module_count(); i++)
    names.push_back(get_startup_module(i)->getModuleName());
  return names;
}

struct GameModulesTest : testing::Test, SceneFileTest
{
  static void SetUpTestSuite() { ASSERT_TRUE(open_demo_shader_device("game modules")); }
  // The order matters: the settings are on disk before they are loaded, and both they and the
  // hooks are ready before the inits use them. racers registers first because modules of equal
  // priority keep their order of registration. A test must call term_startup_modules itself, as
  // TearDown does not end the modules.
  void start(const char *settings)
  {
    write_test_file("settings.blk", settings);
    load_game_settings();
    install_recording_hooks();
    register_racers_module();
    register_game_modules();
    events.clear();
    init_startup_modules(0x7FFFFFFF);
  }
  // A fresh struct drops the single hooks and the joined ones together, so the next test does not
  // inherit this one's.
  void TearDown() override { game_module_hooks = GameModuleHooks{}; }
};
} // namespace

TEST_F(GameModulesTest, ListOrderInitsInOrderAndTermsInReverse)
{
  OtherModule before("before", 100);
  register_startup_module(&before);
  start("general{ scene:t=\"city\"; }\ngame{ race_mode:t=\"Freeride\"; }\n");
  // Registered after the inits have run, so it takes its place in the list but adds no init or
  // term line to the logs expected below.
  OtherModule after("after", 100);
  register_startup_module(&after);
  std::vector<std::string> names = listed_names();
  auto at = [&](const char *n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  EXPECT_LT(at("before"), at("racers"));
  EXPECT_LT(at("racers"), at("kestrovan_mod_once"));
  EXPECT_LT(at("kestrovan_mod_once"), at("kestrovan_mod"));
  EXPECT_LT(at("kestrovan_mod"), at("create_cars"));
  EXPECT_LT(at("create_cars"), at("after"));
  EXPECT_EQ(names.back(), "latest_restart"); // priority 9: after every later priority-100 module
  EXPECT_EQ(events, (std::vector<std::string>{"init before", "racers: fx pool", "racers: car keys",
                      "racers: script shortcuts", "kestrovan_mod: world renderer",
                      "kestrovan_mod: level 'city'", "kestrovan_mod: tire tracks", "create_cars: mode Freeride",
                      "cube map", "cube map", "input dropped"}));
  EXPECT_EQ(get_current_scene(), get_game_scene());
  EXPECT_STREQ(get_level_name(), "city");

  events.clear();
  term_startup_modules(0x7FFFFFFF);
  // The modules end in reverse, but the steps inside one keep their own order: of the two
  // releaseScripts joiners, the first to join is still called first.
  EXPECT_EQ(events, (std::vector<std::string>{"latest_restart: term", "input dropped", "create_cars: term", "kestrovan_mod: term",
                      "kestrovan_mod: world renderer gone", "kestrovan_mod: tire tracks released", "racers: term",
                      "racers: shortcuts released", "term before"}));
  EXPECT_EQ(get_current_scene(), nullptr);
  // Both modules are locals of this test, so the list has to let go of them before they are
  // destroyed.
  unregister_startup_module(&before);
  unregister_startup_module(&after);
}

TEST_F(GameModulesTest, RaceModeFromSettings)
{
  // "!Race!" is replaced by the scene's name, here docks, or by the word null when no scene is
  // given. The match respects case, so "!race!" goes through as written, and settings without a
  // mode give MainMenu.
  const struct
  {
    const char *settings, *mode;
  } cases[] = {
    {"", "create_cars: mode MainMenu"},
    {"game{ race_mode:t=\"!Race!\"; }\ngeneral{ scene:t=\"docks\"; }\n", "create_cars: mode docks"},
    {"game{ race_mode:t=\"!Race!\"; }\n", "create_cars: mode null"},
    {"game{ race_mode:t=\"!race!\"; }\n", "create_cars: mode !race!"},
    {"game{ race_mode:t=\"none\"; }\n", "create_cars: mode none"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.settings);
    start(c.settings);
    EXPECT_NE(std::find(events.begin(), events.end(), c.mode), events.end());
    term_startup_modules(0x7FFFFFFF);
  }
}

TEST_F(GameModulesTest, TheCommandLinesRaceModeGoesBeforeTheSettings)
{
  // The override lives outside the fixture, so it is withdrawn by hand. That can happen as soon as
  // start() returns, since the mode hook has run by then.
  set_race_mode_override("FreeDrive");
  start("game{ race_mode:t=\"MainMenu\"; }\n");
  set_race_mode_override(nullptr);
  EXPECT_NE(std::find(events.begin(), events.end(), "create_cars: mode FreeDrive"), events.end());
  term_startup_modules(0x7FFFFFFF);
}

TEST_F(GameModulesTest, LongLevelNamesStayInTheirBuffer)
{
  std::string name(700, 'q');
  start(("general{ scene:t=\"" + name + "\"; }\n").c_str());
  EXPECT_EQ(std::string(get_level_name()), name.substr(0, 511));
  term_startup_modules(0x7FFFFFFF);
}

// The sound reads the game's materials, camera and cars only while the materials are loaded.
TEST_F(GameModulesTest, TheSoundWorldIsTheGamesWhileItsMaterialsAre)
{
  std::filesystem::create_directories("config");
  write_test_file("config/physmat.blk", "PhysMats{ __DefaultParams{} asphalt{} wood{} metal{} }\nInteractPropsList{}\n");
  start("");
  SoundWorld &world = sound_world();
  EXPECT_EQ(&world, &game_sound_world());
  // __DefaultParams is not counted as a material, so asphalt has index 0.
  ASSERT_EQ(world.materialCount(), 3);
  EXPECT_STREQ(world.materialName(0), "asphalt");
  EXPECT_STREQ(world.materialName(1), "wood");
  EXPECT_STREQ(world.materialName(2), "metal");
  // The view direction is (0, 0, 7), at unit length (0, 0, 1), which is column 2 of the matrix;
  // column 3 is the eye's position.
  set_camera_look_at(Point3(1, 2, 3), Point3(1, 2, 10));
  TMatrix camera = world.getCameraItm();
  EXPECT_EQ(camera.col[3], Point3(1, 2, 3));
  EXPECT_NEAR(camera.col[2].z, 1, 1e-6);
  float distance = 100;
  int material = -7;
  EXPECT_FALSE(world.traceRay(Point3(0, 10, 0), Point3(0, -1, 0), distance, material)); // no level loaded
  EXPECT_EQ(distance, 100);
  EXPECT_EQ(world.carCount(), 0);
  EXPECT_EQ(world.getLocalCar(), nullptr); // no game mode
  EXPECT_EQ(world.getLocalCarController(), &car_control());

  term_startup_modules(0x7FFFFFFF);
  EXPECT_NE(&sound_world(), &game_sound_world());
  EXPECT_EQ(sound_world().materialCount(), 0);
  std::filesystem::remove_all("config");
}

TEST(CloudsArithmetic, PeriodAndReciprocalSize)
{
  Point2 period, inv;
  // The y period is 50 / 10 = 5 and the reciprocals are 1/100 and 1/50. A zero in the first
  // argument gives the period 0 instead of a division by zero.
  clouds_period_and_inv_size(Point2(0, 10), Point2(100, 50), period, inv);
  EXPECT_FLOAT_EQ(period.x, 0);
  EXPECT_FLOAT_EQ(period.y, 5);
  EXPECT_FLOAT_EQ(inv.x, 0.01f);
  EXPECT_FLOAT_EQ(inv.y, 0.02f);
}
