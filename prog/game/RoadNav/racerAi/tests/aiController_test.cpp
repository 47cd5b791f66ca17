// The AI controller: its outputs, the gears it asks for, its script update and the obstacle results
// it hands the script.
#include "racerAiTest.h"
#include <cmath>

// One signed value serves both pedals: 0.75 is gas with no brake, -0.5 is brake 0.5 with no gas.
TEST_F(RacerAiTest, OutputsFollowTheScriptVariables)
{
  ASSERT_NE(ai, nullptr);
  EXPECT_TRUE(ai->getHandbrakeState()) << "the hand brake starts on";
  run("::ai.steeringAngle = -0.25; ::ai.gasBrake = 0.75; ::ai.handbrakeState = 0;");
  EXPECT_EQ(ai->getSteeringAngle(), -0.25f);
  EXPECT_EQ(ai->getGasFactor(), 0.75f);
  EXPECT_EQ(ai->getBrakeFactor(), 0);
  EXPECT_FALSE(ai->getHandbrakeState());
  run("::ai.gasBrake = -0.5;");
  EXPECT_EQ(ai->getGasFactor(), 0);
  EXPECT_EQ(ai->getBrakeFactor(), 0.5f);
  EXPECT_EQ(run("return ::ai.getBrakeFactor()").ToFloat(), 0.5f) << "through ICarController's methods";
  // Disabling only masks the outputs. The variables keep their values, so the brake is back at 0.5
  // once the controller is enabled again.
  run("::ai.disable(true);");
  EXPECT_EQ(ai->getSteeringAngle(), 0);
  EXPECT_EQ(ai->getBrakeFactor(), 0);
  EXPECT_EQ(ai->getGasFactor(), 0);
  EXPECT_TRUE(ai->getHandbrakeState()) << "disabled: hand brake on whatever the script says";
  run("::ai.disable(false);");
  EXPECT_EQ(ai->getBrakeFactor(), 0.5f);
  EXPECT_EQ(run("return ::ai.gasBrake").ToFloat(), -0.5f);
}

TEST_F(RacerAiTest, GearRequests)
{
  // Steps as the vehicle model counts them: -1 neutral, 0 reverse, 1 the first gear, 3 the third.
  struct Case
  {
    float gasBrake;
    int before, after;
  } cases[] = {
    {0.05f, -1, -1}, // too little gas: no request
    {0.2f, -1, 1},   // first gear out of neutral
    {0.2f, 0, 1},    // and out of reverse
    {0.2f, 2, 2},    // already driving
    {-0.2f, 3, -1},  // braking out of a forward gear: neutral
    {-0.2f, 1, -1},
    {-0.2f, -1, -1}, // neutral and reverse stay
    {-0.2f, 0, 0},
    {-0.05f, 3, 3},
  };
  for (const Case &c : cases)
  {
    own.gearStep = c.before;
    ai->gasBrake = c.gasBrake;
    static_cast<ICarController *>(ai)->update(&own, 0.01f);
    EXPECT_EQ(own.gearStep, c.after) << c.gasBrake << " from " << c.before;
  }
  // Full gas would ask for the first gear, so the missing car is all that stops the request.
  ai->gasBrake = 1;
  static_cast<ICarController *>(ai)->update(nullptr, 0.01f); // no car: nothing to shift
}

TEST_F(RacerAiTest, TheScriptsUpdateRunsFirst)
{
  // AIController's constructor calls postConstruct before it returns, so the script has to create
  // steps first; otherwise append would meet null.
  run(R"(
class Racer extends AIController {
  steps = null
  constructor() { steps = []; AIController.constructor.call(this) }
  function postConstruct() { steps.append("post") }
  function update(car, dt) { steps.append(car == null ? "none" : car.getMass()); gasBrake = 0.5 }
}
::racer <- Racer();
)");
  AIController *racer = native_of<AIController>("racer");
  ASSERT_NE(racer, nullptr);
  // Starting in neutral shows the order: gasBrake is 0 until the script sets it to 0.5, so a gear
  // check ahead of the script would leave -1.
  own.gearStep = -1;
  own.mass = 1300;
  static_cast<ICarController *>(racer)->update(&own, 0.01f);
  EXPECT_EQ(own.gearStep, 1) << "the gas the script set asks for the first gear in the same step";
  static_cast<ICarController *>(racer)->update(nullptr, 0.01f);
  EXPECT_EQ(run("local s = ::racer.steps; return s[0] + \",\" + s[1] + \",\" + s[2]").ToString(), std::string("post,1300,none"));
  run("::racer <- null;");
  EXPECT_EQ(native_of<AIController>("racer"), nullptr);
}

TEST_F(RacerAiTest, ObstacleResultsAreClamped)
{
  EXPECT_EQ(run("return ::ai.obstacleCount()").ToInteger(), 0);
  EXPECT_EQ(run("return ::ai.getObstacleTime(0)").ToFloat(), 0) << "no results: 0";
  EXPECT_EQ(run("return ::ai.getObstacleMass(-1)").ToFloat(), 0);
  // Index 7 holds time 7, mass 107 and angle 0.7, so a mixed-up field or index shows. Index 100 is
  // clamped to 30, the last one.
  for (int i = 0; i < 31; i++)
    ai->results.push_back(ObstacleInfo{float(i), float(100 + i), float(i) / 10});
  EXPECT_EQ(run("return ::ai.getObstacleTime(-3)").ToFloat(), 0);
  EXPECT_EQ(run("return ::ai.getObstacleTime(100)").ToFloat(), 30);
  EXPECT_EQ(run("return ::ai.getObstacleMass(7)").ToFloat(), 107);
  EXPECT_EQ(run("return ::ai.getObstacleAngle(30)").ToFloat(), 3);
}

// The fan's angles are multiples of 0.25, which floats hold exactly, so ties can be tested. A
// wanted 0.125 lies 0.125 from both ray 3 and ray 4, and the earlier one is kept.
TEST_F(RacerAiTest, BestRay)
{
  // Angles a quarter apart from -0.75; times and masses per case.
  struct Case
  {
    const char *what;
    float times[7], masses[7];
    float angle, maxMass;
    int ray;
    // Equals the wanted angle where both neighbours are free and lie on either side of it. Ray 0
    // has no left neighbour, and with every ray blocked the angle stays as it was.
    float storedAngle; // of the chosen ray afterwards
  } cases[] = {
    {"nearest free ray, angle taken", {1, 1, 1, 1, 1, 1, 1}, {}, 0.1f, 0, 3, 0.1f},
    {"an equally near later ray does not replace", {1, 1, 1, 1, 1, 1, 1}, {}, 0.125f, 0, 3, 0.125f},
    {"blocked rays are passed over", {1, 1, 1, -1, 1, 1, 1}, {}, 0.1f, 0, 4, 0.25f}, // its left neighbour is blocked
    {"a neighbour beyond the angle keeps it", {1, 1, 1, 1, 1, 1, 1}, {}, -0.75f, 0, 0, -0.75f},
    {"all blocked: the nearest light one", {-1, -1, -1, -1, -1, -1, -1}, {5, 5, 900, 900, 900, 5, 5}, 0.1f, 100, 5, 0.5f},
    {"all blocked and heavy", {-1, -1, -1, -1, -1, -1, -1}, {500, 500, 500, 500, 500, 500, 500}, 0, 100, -1, 0},
  };
  for (const Case &c : cases)
  {
    ai->results.clear();
    for (int i = 0; i < 7; i++)
      ai->results.push_back(ObstacleInfo{c.times[i], c.masses[i], -0.75f + 0.25f * float(i)});
    EXPECT_EQ(ai->getBestRay(c.angle, c.maxMass), c.ray) << c.what;
    // An index of -1 would be clamped to ray 0, so there is no angle to check.
    if (c.ray >= 0)
    {
      EXPECT_EQ(ai->getObstacleAngle(c.ray), c.storedAngle) << c.what;
    }
  }
  // All seven rays are blocked with mass 500, which a limit of 1000 lets through, so the ray at
  // angle 0 wins.
  EXPECT_EQ(run("return ::ai.getBestRay(0, 1000)").ToInteger(), 3) << "the last case's rays, from the script";
}

TEST_F(RacerAiTest, TheMapSeesOtherCarsButNotTheOwn)
{
  other.tm = at(Point3(0, 0, 10)); // ahead, its capsule along z from 10 to 13
  run("::rose <- ::ai.nativeRoseRaysGenerator(10, 10);");
  run("::ai.updateObstacleMap(::rose, null, ::me, null);");
  ASSERT_EQ(run("return ::ai.obstacleCount()").ToInteger(), 11) << "10 rays and the centre one";
  // Ray 5 is the centre of 11. Neighbours are averaged in only once 11 * speed / 250 reaches 4, at
  // a speed of about 91; below that the ray gives the mass of its own hit.
  EXPECT_EQ(run("return ::ai.getObstacleMass(5)").ToFloat(), 1200) << "the other car straight ahead";
  EXPECT_EQ(run("return ::ai.getObstacleMass(0)").ToFloat(), 0);
  EXPECT_EQ(CarPlayerSpace::get().ignoredPlayer, nullptr) << "the own car is ignored only during the update";
  run("::ai.updateObstacleMap(::rose, null, ::me, ::them);");
  EXPECT_EQ(run("return ::ai.getObstacleMass(5)").ToFloat(), 0) << "the second ignored player";
  // The call before left 11 results, so a count of 0 shows that they were cleared.
  run("::ai.updateObstacleMap(null, null, ::me, null);");
  EXPECT_EQ(run("return ::ai.obstacleCount()").ToInteger(), 0) << "no generator: no rays";
  run("::ai.updateObstacleMap(::rose, null, null, null);");
  EXPECT_EQ(run("return ::ai.obstacleCount()").ToInteger(), 0) << "no player: no rays";
  EXPECT_EQ(error_of("::ai.updateObstacleMap(1, null, ::me, null);"), "Incorrect function argument");
  EXPECT_EQ(error_of("::ai.nativeRoseRaysGenerator(\"a\", 10);"), "Incorrect function argument");
  EXPECT_EQ(error_of("::AIController.obstacleCount.call(::me);"), "Invalid Instance Type");
}

// An empty table stands where a script instance is expected, and both native constructors end in a
// fatal error. Only a part of its text is compared.
TEST_F(RacerAiTest, ConstructedOnlyForAScriptInstance)
{
  EXPECT_NE(mvu::fatal_text_of([] { run("::AIController.constructor.call({});"); }).find("construct empty object"),
    std::string::npos);
  EXPECT_NE(mvu::fatal_text_of([] { run("::ObstacleMapGenerator.constructor.call({});"); }).find("construct empty object"),
    std::string::npos);
}
