// The game mode: creation from the script's create_game_mode, the missing-method table, the player
// list's conversions, the queued switch (same level, another level, two in one pass, the current
// mode again, a mode that went), the end at shutdown and the race borders scripts reach.
#include "scriptTestVm.h"
#include <gameMode.h>
#include <workCycle/mvu_workCycle.h>

using testing::HasSubstr;

namespace
{
// Each branch of create_game_mode gives one kind of result: null, a mode with a single method, a
// counting mode, a table that is no GameMode, and for any other name a Logged mode that writes
// that name before each call. Logged calls the base constructor itself, because Squirrel does not
// run it for a derived class that has its own constructor.
const char *const modes = R"(
class Logged extends GameMode {
  name = null
  constructor(n) { ::GameMode.constructor(); name = n; }
  function onBegin() { ::log(name + ".onBegin"); }
  function onEnd() { ::log(name + ".onEnd"); }
  function update(dt) { ::log(name + ".update"); }
}
class OnlyUpdate extends GameMode {
  function update(dt) { ::log("u"); }
}
class Counting extends GameMode {
  count = 0; asked = 0
  function playersCount() { asked++; return count; }
  function getPlayer(i) { return null; }
}
function create_game_mode(name) {
  if (name == "none") return null;
  if (name == "only") return OnlyUpdate();
  if (name == "counting") return Counting();
  if (name == "table") return {};
  return Logged(name);
}
)";

// The levelName hook reads this. The loadLevel hook only records its call, so "city" stays the
// current level even after "docks" was loaded.
const char *current_level = "city";
std::string loads;

struct GameModeTest : GameScriptTest
{
  // The base SetUp comes first, as run needs its script VM. Both globals outlive a test and are
  // reset here; the hooks are lambdas without captures and can reach only such globals.
  void SetUp() override
  {
    GameScriptTest::SetUp();
    run(modes);
    loads.clear();
    current_level = "city";
    game_script_hooks.levelName = [] { return current_level; };
    game_script_hooks.loadLevel = [](const char *name) { loads += std::string("load ") + name + " "; };
  }
};
} // namespace

TEST_F(GameModeTest, AModeWithOnlyUpdateWorks)
{
  GameMode *mode = create_game_mode_object("only");
  ASSERT_NE(mode, nullptr);
  // Set directly instead of through game.setMode, so no switch calls onBegin or onEnd and the
  // calls below are the only ones.
  current_game_mode = mode;
  EXPECT_EQ(mode->getPlayers().size(), 0);
  EXPECT_EQ(mode->getCamera(), nullptr);
  EXPECT_EQ(mode->getCamViewPlayer(), nullptr);
  EXPECT_EQ(GameMode::getLocalCar(), nullptr);
  // An output argument of createTrafficPlayer: without a script method it must stay null, like the
  // returned pointer.
  SquirrelObject held;
  EXPECT_EQ(mode->createTrafficPlayer(nullptr, true, 1.f, held), nullptr);
  EXPECT_TRUE(held.IsNull());
  mode->renderMinimap(nullptr);
  mode->onBegin();
  mode->onEnd();
  mode->update(0.01f);
  // The log ends every message with a space. Only "u " is there, so the calls before update
  // reached no script method and still returned.
  EXPECT_EQ(log, "u ");
  EXPECT_EQ(create_game_mode_object("none"), nullptr);
}

TEST_F(GameModeTest, CreateGameModeResults)
{
  EXPECT_THAT(mvu::fatal_text_of([] { create_game_mode_object("table"); }),
    HasSubstr("exception: SquirrelError(_T(\"GetInstance: Invalid argument type\"))"));
  // With the global set to null there is nothing to call, so the failure is that of the call
  // itself and not of converting its result.
  run("create_game_mode = null");
  EXPECT_THAT(mvu::fatal_text_of([] { create_game_mode_object("x"); }),
    HasSubstr("exception: SquirrelError(_T(\"SquirrelFunction<> call failed\"))"));
}

TEST_F(GameModeTest, PlayersCountConversions)
{
  GameMode *mode = create_game_mode_object("counting");
  // Keeps the script side of the mode at hand, so that its counter "asked" can be read between the
  // calls.
  SquirrelObject instance = mode->getInstance();
  current_game_mode = mode;
  EXPECT_EQ(mode->getPlayers().size(), 0);
  EXPECT_EQ(mode->getPlayers().size(), 0);
  EXPECT_EQ(instance.GetValue("asked").ToInteger(), 2); // an empty list asks every time

  // A fractional count is cut to a whole number, 2.7 to 2. No playersChanged is needed here: the
  // earlier results were empty and so were not cached. This call raises asked from 2 to 3.
  run("game.getMode().count = 2.7");
  Tab<BaseCarPlayer *> &players = mode->getPlayers();
  ASSERT_EQ(players.size(), 2);
  EXPECT_EQ(players[0], nullptr); // getPlayer's null stays a null entry
  mode->getPlayers();
  EXPECT_EQ(instance.GetValue("asked").ToInteger(), 3); // cached until playersChanged
  run("game.playersChanged()");
  mode->getPlayers();
  EXPECT_EQ(instance.GetValue("asked").ToInteger(), 4);

  // Drops the cached list of two. Otherwise getPlayers would return it without asking for the
  // count, and the string would never be converted.
  GameMode::resetPlayerCaches();
  run("game.getMode().count = \"two\"");
  EXPECT_THAT(mvu::fatal_text_of([&] { mode->getPlayers(); }),
    HasSubstr("exception: SquirrelError(_T(\"sq_get*() failed (type error)\"))"));
}

TEST_F(GameModeTest, SwitchOnTheSameLevelBeginsAtOnceAnotherLevelLoadsFirst)
{
  // An empty level name stands for the level already loaded.
  run("game.setMode(create_game_mode(\"A\"), \"\")");
  EXPECT_EQ(log, ""); // nothing during the script call
  perform_delayed_actions();
  EXPECT_EQ(log, "A.onBegin ");
  // "city" is what the levelName hook returns, so naming it loads nothing, just like the empty
  // name.
  run("game.setMode(create_game_mode(\"B\"), \"city\")");
  perform_delayed_actions();
  EXPECT_EQ(log, "A.onBegin A.onEnd B.onBegin ");
  EXPECT_EQ(loads, "");
  // The load is recorded in loads and the mode calls in log, so this shows that both happen but
  // not their order.
  run("game.setMode(create_game_mode(\"C\"), \"docks\")");
  perform_delayed_actions();
  EXPECT_EQ(loads, "load docks ");
  EXPECT_EQ(log, "A.onBegin A.onEnd B.onBegin B.onEnd C.onBegin ");
  EXPECT_EQ(run("return game.getMode().name").ToString(), std::string("C"));
}

// The script's load: the level in, the mode begun, then the load's second half given that mode.
TEST_F(GameModeTest, ALoadBeginsItsModeBetweenTheTwoHalves)
{
  // Static, so that the lambda below can set it without a capture. The assignment after it is
  // needed because a static keeps its value if the test is repeated in one process.
  static GameMode *finished;
  finished = nullptr;
  // Writes to the same log as the modes, which makes the order of load, onBegin and finish
  // visible.
  game_script_hooks.loadLevel = [](const char *name) { GameScriptTest::log += std::string("load ") + name + " "; };
  game_script_hooks.finishLevelLoad = [](GameMode *mode) {
    GameScriptTest::log += "finish ";
    finished = mode;
  };
  // Unlike game.setMode, this works within the script call: no perform_delayed_actions follows.
  run("scene.load(\"docks\", create_game_mode(\"A\"))");
  EXPECT_EQ(log, "load docks A.onBegin finish ");
  ASSERT_NE(finished, nullptr);
  log.clear();
  run("scene.load(\"city\", null)");
  EXPECT_EQ(log, "load city finish ");
  EXPECT_EQ(finished, nullptr);
  // SetUp of this fixture assigns only the other two hooks, so this one is cleared here.
  game_script_hooks.finishLevelLoad = nullptr;
}

TEST_F(GameModeTest, TwoSwitchesInOnePassRunInOrder)
{
  // Both switches are queued before either runs. B does not replace A in the queue: A begins and
  // is ended again within the same pass.
  run("game.setMode(create_game_mode(\"A\"), \"\"); game.setMode(create_game_mode(\"B\"), \"\")");
  perform_delayed_actions();
  EXPECT_EQ(log, "A.onBegin A.onEnd B.onBegin ");
  run("game.setMode(null, \"\")");
  perform_delayed_actions();
  EXPECT_EQ(current_game_mode, nullptr);
  EXPECT_EQ(log, "A.onBegin A.onEnd B.onBegin B.onEnd ");
  EXPECT_TRUE(run("return game.getMode()").IsNull());
}

TEST_F(GameModeTest, SwitchingToTheCurrentModeKeepsIt)
{
  run("game.setMode(create_game_mode(\"A\"), \"\")");
  perform_delayed_actions();
  // Both ways of naming the loaded level, empty and "city", are tried. Neither ends, deletes or
  // begins the mode again.
  run("game.setMode(game.getMode(), \"\"); game.setMode(game.getMode(), \"city\")");
  perform_delayed_actions();
  EXPECT_EQ(log, "A.onBegin ");
  ASSERT_NE(current_game_mode, nullptr);
  run("game.getMode().update(0)"); // still alive
  EXPECT_EQ(log, "A.onBegin A.update ");
  // The mode gets a second onBegin with no onEnd between, so a script's onBegin can run more than
  // once on one instance.
  run("game.setMode(game.getMode(), \"docks\")"); // another level with the same mode: loaded, begun again
  perform_delayed_actions();
  EXPECT_EQ(loads, "load docks ");
  EXPECT_EQ(log, "A.onBegin A.update A.onBegin ");
}

TEST_F(GameModeTest, AModeThatWentIsRefused)
{
  // The global "old" keeps the script instance after the switch to B has deleted the mode behind
  // it.
  run("::old <- create_game_mode(\"A\"); game.setMode(old, \"\")");
  perform_delayed_actions();
  run("game.setMode(create_game_mode(\"B\"), \"\"); game.setMode(old, \"\")");
  perform_delayed_actions(); // the second switch finds A deleted by the first and is skipped
  EXPECT_EQ(log, "A.onBegin A.onEnd B.onBegin ");
  EXPECT_EQ(run("return game.getMode().name").ToString(), std::string("B"));
  // Now A is already gone when setMode is called, so the call itself throws. In the pass above it
  // was still alive at the call and was dropped only when its turn came.
  EXPECT_EQ(error_of("game.setMode(old, \"\")"), "Invalid Instance Type");
  EXPECT_EQ(error_of("game.setMode(5, \"\")"), "Incorrect function argument");
  EXPECT_EQ(error_of("game.setMode(null)"), "Incorrect function argument");
}

TEST_F(GameModeTest, ShutdownCallsOnShutdownAndEndsTheMode)
{
  // Begins the mode at once, without a pass of the delayed actions.
  start_game_mode("A");
  EXPECT_EQ(log, "A.onBegin ");
  run("function on_shutdown() { ::log(\"bye\"); }");
  shutdown_game_scripts();
  // on_shutdown runs while the mode is still there; its onEnd comes after.
  EXPECT_EQ(log, "A.onBegin bye A.onEnd ");
  EXPECT_EQ(current_game_mode, nullptr);
  run("on_shutdown = null");
  EXPECT_THAT(mvu::fatal_text_of([] { shutdown_game_scripts(); }),
    HasSubstr("exception: SquirrelError(_T(\"SquirrelFunction<> call failed\"))"));
  start_game_mode("none");
  EXPECT_EQ(current_game_mode, nullptr);
}

TEST_F(GameModeTest, PostConstructAndAFailingMethod)
{
  // postConstruct has run by the time P() returns, whereas the throw in onBegin waits until C++
  // calls it.
  run("class P extends GameMode { function postConstruct() { ::log(\"post\"); } function onBegin() { throw \"no\"; } }");
  SquirrelObject p = run("return P()");
  EXPECT_EQ(log, "post ");
  // Takes the C++ object out of the script instance by its type tag; p holds that instance while
  // mode is used.
  GameMode *mode = static_cast<GameMode *>(p.GetInstanceUP(SqPlus::ClassType<GameMode>::tag()));
  ASSERT_NE(mode, nullptr);
  EXPECT_THAT(mvu::fatal_text_of([&] { mode->onBegin(); }),
    HasSubstr("exception: SquirrelError(_T(\"SquirrelFunction<> call failed\"))"));
}

TEST_F(GameModeTest, RaceBordersOfTheModeAndStandAlone)
{
  run("::m <- create_game_mode(\"A\"); game.setMode(m, \"\")");
  perform_delayed_actions();
  GameMode *mode = current_game_mode;
  ASSERT_NE(mode, nullptr);
  // One border makes one quad: 4 vertices and 6 indices for two triangles. Its points lie at
  // height 0, so vertex 1 at 1.5 shows the height given to initBorderSize, and unit is its first
  // argument, 2.
  run("local b = m.raceBorders(); b.initBorderSize(2.0, 1.5)\n"
      "b.addBorder(Point3(0, 0, 0), Point3(4, 0, 0), Point3(0, 0, 0), Point3(4, 0, 0), Point3(2, 0, 5))\n"
      "::kept <- m.raceBorders()");
  EXPECT_EQ(mode->raceBorders().vertices.size(), 4u);
  EXPECT_EQ(mode->raceBorders().indices.size(), 6u);
  EXPECT_FLOAT_EQ(mode->raceBorders().vertices[1].pos.y, 1.5f);
  EXPECT_FLOAT_EQ(mode->raceBorders().vertices[2].u, 1.f); // the newest end
  EXPECT_FLOAT_EQ(mode->raceBorders().unit, 2.f);
  run("::kept.initBorderSize(3.0, 2.0)"); // every call gives the one border object
  EXPECT_FLOAT_EQ(mode->raceBorders().unit, 3.f);
  run("::kept = null; collectgarbage()");
  EXPECT_EQ(mode->raceBorders().vertices.size(), 4u); // the script's reference never owned them
  run("m.raceBorders().clear()");
  EXPECT_TRUE(mode->raceBorders().vertices.empty());
  EXPECT_EQ(error_of("m.raceBorders().addBorder(Point3(0, 0, 0))"), "Incorrect function argument");
  EXPECT_EQ(error_of("m.raceBorders().initBorderSize(\"a\", 1)"), "Incorrect function argument");

  // A border object of the script's own, and one of a mode that went.
  run("::own <- RaceBorders(); own.addBorder(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 0), Point3(1, 0, 0), "
      "Point3(0, 0, 5)); ::before <- m.raceBorders()");
  // The script's own object belongs to no mode, so it can be used without one.
  EXPECT_EQ(error_of("own.clear()"), "ok");
  // The switch deletes A. The handle "before" was fetched while A lived and is refused afterwards.
  run("game.setMode(create_game_mode(\"B\"), \"\")");
  perform_delayed_actions();
  EXPECT_EQ(error_of("before.clear()"), "Invalid Instance Type");
}
