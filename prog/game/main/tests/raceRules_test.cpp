// The demo's race rules (scripts/common/race.nut) in the game's Squirrel with the demo level's road map:
// the checkpoints of the road loop in driving order, the countdown, laps that count only round every
// checkpoint in turn, places along the route, lap times, the finish and its times, the lap count from
// settings.blk. Racers are
// moved along the loop's middle line: from the south-west corner's middle (0, -54) east, north, west
// and south again, 216 m round.
#include <levelEnvironment.h>
#include <roadMap.h>
#include <roadsScriptApi.h>

#include <bindSquirrel/mvu_sqBind.h>
#include <ioSys/mvu_memIo.h>
#include <math/mvu_math3d.h>
#include <osApiWrappers/mvu_basePath.h>
#include <sqplus/mvu_sqplus.h>
#include <testing/mvu_fileText.h>

#include <gtest/gtest.h>
#include <fstream>
#include <string>

namespace
{
using mvu::file_text;
SquirrelObject run(const std::string &text) { return SquirrelVM::RunScript(SquirrelVM::CompileBuffer(text.c_str(), "race")); }
int integer(const std::string &expr) { return run("return " + expr).ToInteger(); }
std::string text(const std::string &expr) { return run("return " + expr).ToString(); }

// The loop's middle line at s metres from (0, -54), and racer i driven along it from a to b (metres,
// half a metre a step; b below a drives backwards).
const char *const loop_driver = R"(
function loop_point(s)
{
  s = s % 216.0
  if (s < 0) s += 216.0
  if (s < 54) return Point3(s, 0.5, -54)
  if (s < 108) return Point3(54, 0.5, s - 108)
  if (s < 162) return Point3(162 - s, 0.5, 0)
  return Point3(0, 0.5, 162 - s)
}
function drive(i, a, b)
{
  local step = b >= a ? 0.5 : -0.5
  for (local s = a; step > 0 ? s <= b : s >= b; s += step)
    ::rules.update(i, loop_point(s))
}
// The rules of a race of the given laps from the demo's grid, past the countdown.
function new_race(laps)
{
  ::rules <- RaceRules(loop_checkpoints(Point3(1.5, 0.5, -56.5), Point3(1, 0, 0)), laps, ["You", "Opponent"])
  ::rules.step(3.0)
}
)";

class RaceRulesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const std::string roads = file_text(MVU_DEMO_ROAD_MAP);
    ASSERT_FALSE(roads.empty());
    MemoryLoadStream s(roads.data(), int(roads.size()));
    load_roadmap_block(s, "city");
    init_math3d();
    init_squirrel_vm();
    register_math_api();
    register_datablock_class();
    register_roads_script_api();
    run(file_text(MVU_RACE_RULES));
    run(loop_driver);
  }
  void TearDown() override
  {
    shutdown_squirrel_vm();
    delete_road_map();
  }
};

TEST_F(RaceRulesTest, CheckpointsAreTheLoopsRoadsInDrivingOrderFromTheStartLine)
{
  run("::cps <- loop_checkpoints(Point3(1.5, 0.5, -56.5), Point3(1, 0, 0))");
  ASSERT_EQ(integer("::cps.len()"), 8);
  const char *const streets[] = {"loop south", "loop south-east corner", "loop east", "loop north-east corner",
    "loop north", "loop north-west corner", "loop west", "loop south-west corner"};
  // The border each is entered by: the start line at x 6 first, the west side's end at z -48 last.
  const float borders[][2] = {{6, -54}, {48, -54}, {54, -48}, {54, -6}, {48, 0}, {6, 0}, {0, -6}, {0, -48}};
  for (int i = 0; i < 8; i++)
  {
    const std::string cp = "::cps[" + std::to_string(i) + "]";
    EXPECT_EQ(text(cp + "[0].getStreet()"), streets[i]) << i;
    EXPECT_FLOAT_EQ(run("return " + cp + "[1].getPos().x").ToFloat(), borders[i][0]) << i;
    EXPECT_FLOAT_EQ(run("return " + cp + "[1].getPos().z").ToFloat(), borders[i][1]) << i;
  }
  // The other way round the loop: the west side comes first.
  EXPECT_EQ(text("loop_checkpoints(Point3(1.5, 0.5, -56.5), Point3(0, 0, 1))[0][0].getStreet()"), "loop west");
  EXPECT_EQ(integer("loop_checkpoints(Point3(-100, 0.5, -100), Point3(1, 0, 0)).len()"), 0) << "off the roads";
}

TEST_F(RaceRulesTest, CountdownHoldsTheRaceUntilGo)
{
  run("::rules <- RaceRules(loop_checkpoints(Point3(1.5, 0.5, -56.5), Point3(1, 0, 0)), 2, [\"You\"])");
  const struct
  {
    float at;
    const char *shown;
    bool started;
  } steps[] = {{0, "3", false}, {0.99f, "3", false}, {1.01f, "2", false}, {2.5f, "1", false}, {3.01f, "GO", true},
    {3.99f, "GO", true}, {4.01f, "", true}};
  float now = 0;
  for (const auto &s : steps)
  {
    run("::rules.step(" + std::to_string(s.at - now) + ")");
    now = s.at;
    EXPECT_EQ(text("::rules.countdownText()"), s.shown) << s.at;
    EXPECT_EQ(run("return ::rules.started()").ToBool(), s.started) << s.at;
    if (!s.started)
    {
      run("drive(0, 2, 60)"); // driven before the start: nothing counts
      EXPECT_EQ(integer("::rules.entries[0].passed"), 0) << s.at;
      EXPECT_FLOAT_EQ(run("return ::rules.raceTime()").ToFloat(), 0) << s.at;
    }
  }
  EXPECT_NEAR(run("return ::rules.raceTime()").ToFloat(), 1.01f, 1e-4f);
}

TEST_F(RaceRulesTest, ALapIsEveryCheckpointInTurnFromTheStartLine)
{
  run("new_race(3)");
  EXPECT_EQ(integer("::rules.lap(0)"), 1);
  run("drive(0, 2, 5.5)");
  EXPECT_EQ(integer("::rules.entries[0].passed"), 0) << "behind the start line";
  EXPECT_NEAR(run("return ::rules.entries[0].toNext").ToFloat(), 0.5f, 1e-4f) << "from the start line";
  run("drive(0, 6, 100)"); // over the start line, into the south-east corner, up the east side
  EXPECT_EQ(integer("::rules.entries[0].passed"), 3);
  EXPECT_NEAR(run("return ::rules.entries[0].toNext").ToFloat(), 2.0f, 1e-4f) << "to the east side's end at z -6";
  run("drive(0, 100.5, 221.5)");
  EXPECT_EQ(integer("::rules.entries[0].passed"), 8) << "round, short of the start line";
  EXPECT_EQ(integer("::rules.lapsDone(0)"), 0);
  run("drive(0, 222, 230)");
  EXPECT_EQ(integer("::rules.entries[0].passed"), 9);
  EXPECT_EQ(integer("::rules.lapsDone(0)"), 1);
  EXPECT_EQ(integer("::rules.lap(0)"), 2);
}

TEST_F(RaceRulesTest, CuttingOrTurningBackCountsNothing)
{
  run("new_race(2)");
  run("drive(0, 2, 30)"); // over the start line
  ASSERT_EQ(integer("::rules.entries[0].passed"), 1);
  // Across the block from the south side to the west side and on round: the south-east corner is due,
  // so nothing after it counts, not the start line either.
  run("drive(0, 190, 240)");
  EXPECT_EQ(integer("::rules.entries[0].passed"), 1);
  EXPECT_EQ(integer("::rules.lapsDone(0)"), 0);
  // Back to the south-east corner and round the right way: the checkpoints count again.
  run("drive(0, 40, 230)");
  EXPECT_EQ(integer("::rules.entries[0].passed"), 9);
  // The other racer backs out of the grid into the west side and round backwards: nothing.
  run("drive(1, 2, -150)");
  EXPECT_EQ(integer("::rules.entries[1].passed"), 0);
}

TEST_F(RaceRulesTest, ACornerClippedOffTheRoadCountsWithinTheGatesReach)
{
  run("new_race(2)");
  run("drive(0, 2, 100)"); // up the east side, 8 m short of its end at z -6
  ASSERT_EQ(integer("::rules.entries[0].passed"), 3);
  // Across the lot's corner inside the north-east corner road: over the corner's line at x 47.2, 6.8 m
  // from its middle (it is 12 m long), onto the north side (a checkpoint a step).
  run("::rules.update(0, Point3(50, 0.5, -10)); ::rules.update(0, Point3(46.5, 0.5, -5))");
  EXPECT_EQ(integer("::rules.entries[0].passed"), 4);
  run("::rules.update(0, Point3(44, 0.5, -3))");
  EXPECT_EQ(integer("::rules.entries[0].passed"), 5) << "the corner's line crossed, the north side reached";
  // The other racer about the south-east corner's line (x 48, z -60 to -48), outside the road: over it
  // 35 m south of the road, too far; the wrong way 3 m south of it; then the right way there.
  run("drive(1, 2, 30); ::rules.update(1, Point3(50, 0.5, -100)); ::rules.update(1, Point3(50, 0.5, -63))");
  EXPECT_EQ(integer("::rules.entries[1].passed"), 1) << "too far";
  run("::rules.update(1, Point3(46, 0.5, -63))");
  EXPECT_EQ(integer("::rules.entries[1].passed"), 1) << "the wrong way";
  run("::rules.update(1, Point3(50, 0.5, -63))");
  EXPECT_EQ(integer("::rules.entries[1].passed"), 2) << "the right way";
}

TEST_F(RaceRulesTest, PlacesByTheProgressAlongTheRoute)
{
  run("new_race(2)");
  run("drive(0, 2, 30); drive(1, 2, 40)");
  EXPECT_EQ(integer("::rules.place(0)"), 2) << "the same checkpoints, behind";
  EXPECT_EQ(integer("::rules.place(1)"), 1);
  run("drive(0, 30.5, 50)");
  EXPECT_EQ(integer("::rules.place(0)"), 1) << "one checkpoint more";
  EXPECT_EQ(text("\"\" + ::rules.order()[0] + \",\" + ::rules.order()[1]"), "0,1");
  EXPECT_NEAR(run("return ::rules.entries[0].progress").ToFloat(), 44.0f, 1e-3f) << "from the start line";

  // Over the inner lot past the south-east corner, its line crossed too far from the road, and up the
  // east side: the corner's checkpoint is missed, but the racer is ahead of the one that passed it.
  run("new_race(2)");
  run("drive(0, 2, 40); ::rules.update(0, Point3(51, 0.5, -30)); drive(0, 80, 100); drive(1, 2, 65)");
  ASSERT_EQ(integer("::rules.entries[0].passed"), 1);
  ASSERT_EQ(integer("::rules.entries[1].passed"), 3);
  EXPECT_EQ(integer("::rules.place(0)"), 1);
  EXPECT_NEAR(run("return ::rules.entries[0].progress - ::rules.entries[1].progress").ToFloat(), 35.0f, 1e-3f);
  // Behind the grid's start line the progress is negative, and a racer that backs away round the loop
  // falls behind.
  run("new_race(2)");
  run("drive(0, 2, 4); drive(1, 2, -20)");
  EXPECT_NEAR(run("return ::rules.entries[0].progress").ToFloat(), -2.0f, 1e-3f);
  EXPECT_NEAR(run("return ::rules.entries[1].progress").ToFloat(), -26.0f, 1e-3f);
  EXPECT_EQ(integer("::rules.place(1)"), 2);
}

TEST_F(RaceRulesTest, TheLapsTimeRunsFromTheStartThenFromEachLapsLine)
{
  run("new_race(2)");
  run("::rules.step(5.0); drive(0, 2, 221.5)");
  EXPECT_NEAR(run("return ::rules.lapTime(0)").ToFloat(), 5.0f, 1e-4f) << "the first lap from GO";
  run("::rules.step(20.0); drive(0, 222, 230)"); // over the line: the second lap
  ASSERT_EQ(integer("::rules.lap(0)"), 2);
  EXPECT_NEAR(run("return ::rules.lapTime(0)").ToFloat(), 0.0f, 1e-4f);
  run("::rules.step(3.0)");
  EXPECT_NEAR(run("return ::rules.lapTime(0)").ToFloat(), 3.0f, 1e-4f);
  run("drive(0, 230.5, 450); ::rules.step(10.0)"); // finished: its last lap's time stays
  ASSERT_TRUE(run("return ::rules.finished(0)").ToBool());
  EXPECT_NEAR(run("return ::rules.lapTime(0)").ToFloat(), 3.0f, 1e-4f);
  EXPECT_NEAR(run("return ::rules.lapTime(1)").ToFloat(), 38.0f, 1e-4f) << "the other's first lap";
}

TEST_F(RaceRulesTest, TheFinishGoesByTimeAndStopsTheCount)
{
  run("new_race(2)");
  EXPECT_EQ(integer("::rules.checkpointsToFinish()"), 17);
  run("drive(0, 2, 300); drive(1, 2, 400)");
  run("::rules.step(40.0)");
  run("drive(1, 400.5, 450)"); // the opponent over the line after its second lap, at 40 s
  EXPECT_TRUE(run("return ::rules.finished(1)").ToBool());
  EXPECT_FALSE(run("return ::rules.finished(0)").ToBool());
  EXPECT_NEAR(run("return ::rules.entries[1].finishTime").ToFloat(), 40.0f, 1e-4f);
  EXPECT_EQ(integer("::rules.lap(1)"), 2) << "the last lap, not one more";
  run("::rules.step(2.5)");
  run("drive(0, 300.5, 460)");
  EXPECT_EQ(integer("::rules.finishers"), 2);
  EXPECT_NEAR(run("return ::rules.entries[0].finishTime").ToFloat(), 42.5f, 1e-4f);
  EXPECT_EQ(integer("::rules.entries[0].passed"), 17) << "nothing counts after the finish";
  EXPECT_EQ(integer("::rules.place(1)"), 1) << "first over the line";
  EXPECT_EQ(integer("::rules.place(0)"), 2);
}

TEST_F(RaceRulesTest, TimesAndLapsFromSettings)
{
  const struct
  {
    float seconds;
    const char *shown;
  } times[] = {{0, "0:00.00"}, {62.346f, "1:02.35"}, {59.996f, "1:00.00"}, {600.5f, "10:00.50"}};
  for (const auto &t : times)
    EXPECT_EQ(text("race_time_text(" + std::to_string(t.seconds) + ")"), t.shown) << t.seconds;

  add_base_path("./"); // settings.blk opens in the test's folder
  std::remove("settings.blk");
  EXPECT_EQ(integer("race_laps()"), 3) << "no settings";
  const struct
  {
    const char *setting;
    int laps;
  } laps[] = {{"game{\n  race_laps:i=2\n}\n", 2}, {"game{\n  race_mode:t=\"Race\"\n}\n", 3}, {"game{\n  race_laps:i=0\n}\n", 1}};
  for (const auto &l : laps)
  {
    std::ofstream("settings.blk") << l.setting;
    EXPECT_EQ(integer("race_laps()"), l.laps) << l.setting;
  }
  std::remove("settings.blk");
}
} // namespace
