// Drive line: torque curves in both forms, engine limits, clutch, the timed gearbox and its
// automatic rule, differentials and the gear-count bound.
#include "driveLine.h"
#include <dataBlock/mvu_dataBlock.h>
#include <osApiWrappers/mvu_basePath.h>
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <fstream>

namespace
{
// The initialiser runs before the first test, so the curve files the tests write into the working
// directory are found by their bare names.
[[maybe_unused]] const bool base_path_added = add_base_path("./");
int now_ms = 0;
int test_clock() { return now_ms; }

// Puts the drive line on a hand-moved clock for the life of the object, so shift times depend on
// the test's steps and not on real time. One may exist at a time: the destructor of a second would
// take the clock away from the first.
struct ClockScope
{
  // Starts at 1000 and not 0: the automatic-rule test cancels a shift by writing shiftStart = 0,
  // so a real shift should not begin at that time.
  ClockScope() { now_ms = 1000, set_drive_line_clock(test_clock); }
  ~ClockScope() { set_drive_line_clock(nullptr); }
};

// Writes the same three points in both forms and returns the name of the .crv one. The streams are
// temporaries, closed at the end of their statements, so both files are complete before anything
// loads them.
const char *write_curves()
{
  std::ofstream("t.crv") << "curve\n{\n  points = 3\n  point0\n  {\n    x = 1000\n    y = 100\n  }\n"
                            "  point1\n  {\n    x = 3000\n    y = 300\n  }\n  point2\n  {\n    x = 5000\n    y = 200\n  }\n}\n";
  std::ofstream("t_curve.blk") << "a:p2=1000,100\nb:p2=3000,300\nc:p2=5000,200\n";
  return "t.crv";
}

// A car block with a 5-gear box (or the count given) and the engine of the curve above.
DataBlock car_block(int gears = 5, int declutch = 500, int clutch = 500)
{
  DataBlock car;
  DataBlock *e = car.addBlock("engine");
  e->addStr("curve", write_curves());
  e->addReal("maxRPM", 6000);
  e->addReal("idleRPM", 1000);
  e->addReal("autoClutchRPM", 1500);
  e->addReal("inertia", 0.2f);
  car.addBlock("clutch")->addReal("maxTorque", 400);
  DataBlock *g = car.addBlock("gearbox");
  g->addInt("numGears", gears);
  g->addReal("shiftUpRPM", 5000);
  g->addReal("shiftDownRPM", 2000);
  g->addReal("timeToDeclutch", float(declutch));
  g->addReal("timeToClutch", float(clutch));
  char name[16];
  // All eleven gear blocks are written whatever numGears says, so the count test can ask for more
  // or fewer without lacking data. gear0 gets -3, gear1 3.5, gear5 1.5.
  for (int j = 0; j <= 10; j++)
  {
    snprintf(name, sizeof(name), "gear%d", j);
    g->addBlock(name)->addReal("ratio", j == 0 ? -3.0f : 4.0f - 0.5f * j);
  }
  return car;
}

TEST(TorqueCurve, BothFormsInterpolateAlike)
{
  write_curves();
  TorqueCurve crv, blk;
  crv.load("t.crv");
  blk.load("t_curve.blk");
  ASSERT_EQ(crv.count(), 3);
  ASSERT_EQ(blk.count(), 3);
  struct Case
  {
    // Outside the points the end values hold: 100 below 1000, 200 above 5000. Between them the
    // curve is linear: 4000 lies halfway from 3000 to 5000, so (300 + 200) / 2 = 250.
    float rpm, torque;
  } cases[] = {{0, 100}, {999, 100}, {1000, 100}, {2000, 200}, {3000, 300}, {4000, 250}, {5000, 200}, {9000, 200}};
  for (const Case &c : cases)
  {
    EXPECT_FLOAT_EQ(crv.eval(c.rpm), c.torque) << c.rpm;
    EXPECT_FLOAT_EQ(blk.eval(c.rpm), c.torque) << c.rpm;
  }
  TorqueCurve none;
  // A file that isn't there leaves a curve without points, which evaluates to 0.
  none.load("missing.crv");
  EXPECT_EQ(none.eval(3000), 0);
}

TEST(TorqueCurve, AFalsePointCountIsBoundedByTheFile)
{
  const std::string text = "curve\n{\n  points = 2147483647\n  point0\n  {\n    x = 1000\n    y = 100\n  }\n"
                           "  point1\n  {\n    x = 3000\n    y = 300\n  }\n}\n";
  std::ofstream("huge.crv") << text;
  TorqueCurve crv;
  crv.load("huge.crv");
  EXPECT_GE(crv.count(), 2);
  // The claimed count must not decide how much is loaded. The text is 116 characters long, so at
  // most 116 / 6 = 19 points are accepted, while the two really present must be kept.
  EXPECT_LE(crv.count(), int(text.size() / 6));
  std::ofstream("negative.crv") << "curve\n{\n  points = -5\n}\n";
  // Loaded into the object that already holds points, so this also checks that a load drops the
  // earlier ones.
  crv.load("negative.crv");
  EXPECT_EQ(crv.count(), 0);
}

// The reader gives 0 for whatever the file lacks: a curve that falls back so is named on standard error.
TEST(TorqueCurve, ADamagedCurveIsNamed)
{
  struct Case
  {
    const char *file;
    std::string text; // empty: no file
    const char *reported;
  } cases[] = {
    {"nocount.crv", "curve\n{\n  point0\n  {\n    x = 1000\n    y = 100\n  }\n}\n", "nocount.crv: has no torque curve (curve.points)"},
    {"cut.crv", "curve\n{\n  points = 2\n  point0\n  {\n    x = 1000\n    y = 100\n  }\n  point1\n  {\n    x = 30",
      "cut.crv: 1 of the torque curve's 2 points lack x or y: read as 0"},
    {"absent.crv", "", "absent.crv: has no torque curve"},
    // A length-prefixed text whose length runs past the file's end.
    {"damaged_curve.blk", std::string("\0\0SB\377\0\0\0\0blka:p2=1,1\n", 21), "damaged_curve.blk: cannot be read"},
  };
  for (const Case &c : cases)
  {
    // An empty text writes no file, which makes the absent case. Binary mode keeps the bytes,
    // zeros among them, as listed.
    if (!c.text.empty())
      std::ofstream(c.file, std::ios::binary) << c.text;
    testing::internal::CaptureStderr();
    TorqueCurve curve;
    curve.load(c.file);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.reported), std::string::npos) << c.file;
  }
  // The counterpart: a whole curve prints nothing, so the messages above come from the damage and
  // not from loading as such.
  testing::internal::CaptureStderr();
  TorqueCurve sound;
  sound.load(write_curves());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DriveLine, GearCountIsBoundedByTheTable)
{
  struct Case
  {
    // The count is numGears held to 0..8, plus 2: 5 gives 7, 9 and 1000 give 10, -3 gives 2.
    int numGears, count;
  } cases[] = {{0, 2}, {5, 7}, {8, 10}, {9, 10}, {1000, 10}, {-3, 2}};
  for (const Case &c : cases)
  {
    DriveLine line(4);
    line.load(car_block(c.numGears));
    EXPECT_EQ(line.gearbox.gearCount, c.count) << c.numGears;
    EXPECT_EQ(line.gearbox.gear, CAR_GEAR_INDEX_FIRST);
  }
}

TEST(DriveLine, RequestedGearStepsAreClamped)
{
  ClockScope clock;
  struct Case
  {
    // The target is step + 1 held to the table's 0..6: 3 gives 4, 5 gives 6, 40 is cut to 6 and -7
    // to 0.
    int step, target;
  } cases[] = {{-1, 0}, {-7, 0}, {0, 1}, {3, 4}, {5, 6}, {40, 6}};
  for (const Case &c : cases)
  {
    DriveLine line(4);
    line.load(car_block());
    line.requestGearStep(c.step);
    EXPECT_EQ(line.gearbox.target, c.target) << c.step;
    // Taken, this request would give target 3, which no case above has, so a change would show.
    line.requestGearStep(2); // ignored while the first runs
    EXPECT_EQ(line.gearbox.target, c.target);
  }
}

// Runs the engine alone (no differential) at full throttle, with the clock following the steps.
void run(DriveLine &line, int ms, int stepMs = 10)
{
  // The clock moves before the step, so the step sees its own time as already passed. Throttle and
  // gear stay as the caller set them.
  for (int t = 0; t < ms; t += stepMs)
  {
    now_ms += stepMs;
    line.step(stepMs * 0.001f);
  }
}

TEST(DriveLine, TimedShiftOpensChangesAndClosesTheClutch)
{
  ClockScope clock;
  DriveLine line(4);
  line.load(car_block());
  line.engine.omega = 3000 * 2 * float(M_PI) / 60; // above autoClutchRPM: the flag clears
  line.engine.setThrottleInput(300);
  line.requestGearStep(2);
  const int start = now_ms;
  struct Probe
  {
    // Engagement falls from 1 to 0 over the first 500 ms, the gear changes at 0, then it climbs
    // back over the next 500: at 250 it is 1 - 250 / 500 = 0.5, at 990 it is 490 / 500 = 0.98. One
    // 10 ms step changes it by 0.02, so the tolerance of 0.011 catches a shift that is one step
    // early or late.
    int at;
    float engagement;
    int gear;
  } probes[] = {{250, 0.5f, 2}, {490, 0.02f, 2}, {500, 0, 3}, {750, 0.5f, 3}, {990, 0.98f, 3}, {1000, 1, 3}};
  for (const Probe &p : probes)
  {
    while (now_ms - start < p.at)
    {
      now_ms += 10;
      line.step(0.01f);
      // Set again after each step, so the revs stay at 3000 and the low-revs clutch rule does not
      // disturb the measured engagement.
      line.engine.omega = 3000 * 2 * float(M_PI) / 60;
    }
    EXPECT_NEAR(line.clutch.engagement, p.engagement, 0.011f) << p.at;
    EXPECT_EQ(line.gearbox.gear, p.gear) << p.at;
  }
  EXPECT_FALSE(line.gearbox.shifting());
}

TEST(DriveLine, ZeroShiftTimesAreReadAsOneMillisecond)
{
  ClockScope clock;
  DriveLine line(4);
  line.load(car_block(5, 0, 0));
  EXPECT_EQ(line.gearbox.timeToDeclutch, 1);
  line.requestGearStep(2);
  for (int i = 0; i < 5; i++)
  {
    now_ms += 10;
    line.step(0.01f);
    // Engagement is elapsed time over shift time, so a time of 0 would make it infinite or not a
    // number.
    EXPECT_TRUE(std::isfinite(line.clutch.engagement));
  }
  EXPECT_EQ(line.gearbox.gear, 3);
}

TEST(DriveLine, AutomaticRuleShiftsAboveButNotAtShiftUp)
{
  ClockScope clock;
  DriveLine line(4);
  line.load(car_block());
  const float rpm = 2 * float(M_PI) / 60;
  line.engine.omega = 5000 * rpm;
  // Turning 5000 rpm into rad/s and back can round to just above 5000, which would count as over
  // the limit. This goes down one representable value at a time, and the assertion after it checks
  // that the speed is still practically 5000.
  while (line.engine.getRPM() > 5000)
    line.engine.omega = std::nextafter(line.engine.omega, 0.0f);
  ASSERT_GT(line.engine.getRPM(), 4999.999f);
  line.autoShift();
  EXPECT_FALSE(line.gearbox.shifting()); // exactly shiftUpRPM
  line.engine.omega = 5001 * rpm;
  line.autoShift();
  EXPECT_TRUE(line.gearbox.shifting());
  EXPECT_EQ(line.gearbox.target, 3);

  // Ends the shift begun above, since a running shift blocks new requests. The engine still turns
  // at 5001 rpm, so what prevents a change from gear 6 is the end of the table.
  line.gearbox.shiftStart = 0;
  line.gearbox.setGear(6); // the top of 5 forward gears
  line.autoShift();
  EXPECT_FALSE(line.gearbox.shifting());
  line.engine.omega = 1999 * rpm;
  line.autoShift();
  EXPECT_EQ(line.gearbox.target, 5);
}

TEST(DriveLine, EngineStaysBetweenIdleAndMax)
{
  ClockScope clock;
  DriveLine line(4);
  line.load(car_block(0)); // neutral is no gear: the engine revs free
  line.gearbox.setGear(CAR_GEAR_INDEX_NEUTRAL);
  line.engine.setThrottleInput(1000);
  float highest = 0;
  for (int i = 0; i < 300; i++)
  {
    run(line, 10);
    highest = std::max(highest, line.engine.getRPM());
    ASSERT_GE(line.engine.getRPM(), 999.9f);
    ASSERT_LE(line.engine.getRPM(), 6000.1f);
  }
  // Shows that the engine really reached its limit, without which the upper bound in the loop
  // would prove little.
  EXPECT_NEAR(highest, 6000, 0.5f);
  line.engine.setThrottleInput(0);
  run(line, 3000);
  EXPECT_GE(line.engine.getRPM(), 999.9f);
}

TEST(DriveLine, BrakeStrongerThanTyreStopsBothWheelsWithoutReversing)
{
  ClockScope clock;
  DriveLine line(4);
  line.load(car_block());
  DataBlock diff;
  diff.addReal("ratio", 3.5f);
  line.addDifferential(2, 3, diff);
  DriveWheel &a = line.wheel(2), &b = line.wheel(3);
  a.omega = 30, b.omega = 25;
  // The negative sign opposes the positive spin. Wheel 3 has no brake of its own, yet it must stop
  // too, through the differential.
  a.brakeTorque = -2000, a.tyreTorque = 300;
  b.brakeTorque = 0, b.tyreTorque = 300;
  line.engine.setThrottleInput(1000);
  line.step(0.01f);
  const DriveDifferential &d = line.diff(0);
  // The step yields accelerations and the caller applies them to the wheels. Stopping 30 rad/s in
  // 0.01 s takes -3000 rad/s², and more than that would turn the wheel backwards.
  EXPECT_FLOAT_EQ(a.omega + d.outAlpha[0] * 0.01f, 0);
  EXPECT_FLOAT_EQ(b.omega + d.outAlpha[1] * 0.01f, 0);
}

TEST(DriveLine, DifferentialSplitsTheEngineTorque)
{
  ClockScope clock;
  DriveLine line(4);
  line.load(car_block());
  DataBlock diff;
  diff.addReal("ratio", 3.5f);
  line.addDifferential(0, 1, diff);
  line.engine.setThrottleInput(1000);
  line.step(0.01f);
  const DriveDifferential &d = line.diff(0);
  EXPECT_GT(d.outAlpha[0], 0);
  EXPECT_FLOAT_EQ(d.outAlpha[0], d.outAlpha[1]); // equal wheels, no difference
  // Wheels at the speed limit are not driven further.
  line.wheel(0).omega = 600, line.wheel(1).omega = 600;
  line.step(0.01f);
  // d refers to the line's own differential, so it now shows the second step.
  EXPECT_EQ(d.outAlpha[0], 0);
  EXPECT_EQ(d.outAlpha[1], 0);
}

TEST(DriveLine, StandstillBrakeAsksForReverseAndGasTakesFirstAtOnce)
{
  ClockScope clock;
  DriveLine line(4);
  line.load(car_block());
  float gas = 0, brake = 1;
  // gas and brake are passed by reference, as the rule may exchange them. Here it just raises the
  // request; autoShift then starts the timed shift.
  line.gearbox.standstillRule(line.engine, gas, brake);
  EXPECT_TRUE(line.gearbox.flags & DriveGearbox::REVERSE_REQUESTED);
  line.autoShift();
  EXPECT_EQ(line.gearbox.target, CAR_GEAR_INDEX_REVERSE);
  // 500 ms is the declutching time, after which the gear changes, though the clutch has yet to
  // close.
  run(line, 500);
  EXPECT_EQ(line.gearbox.gear, CAR_GEAR_INDEX_REVERSE);
  // In reverse the pedals exchange: the brake pedal drives.
  gas = 0, brake = 1;
  line.gearbox.standstillRule(line.engine, gas, brake);
  EXPECT_EQ(gas, 1);
  EXPECT_EQ(brake, 0);
  gas = 1, brake = 0;
  line.gearbox.standstillRule(line.engine, gas, brake);
  // No time passes between the call and this check: first is engaged directly, not by a timed
  // shift.
  EXPECT_EQ(line.gearbox.gear, CAR_GEAR_INDEX_FIRST);
  EXPECT_FALSE(line.gearbox.flags & DriveGearbox::REVERSE_REQUESTED);
}

TEST(DriveLine, ManualClutchHoldsItsEngagement)
{
  ClockScope clock;
  DriveLine line(4);
  line.load(car_block());
  float timer = 0;
  line.clutch.setManual(0.5f, timer);
  EXPECT_FLOAT_EQ(line.clutch.engagement, 0.5f);
  EXPECT_FALSE(line.clutch.locked);
  line.clutch.setEngagement(1); // the automatic is ignored
  EXPECT_FLOAT_EQ(line.clutch.engagement, 0.5f);
  // At half engagement the capacity is 400 * (0.15 + 0.0875) = 95, well below half of 400, because
  // most of the weight is on the cube.
  EXPECT_FLOAT_EQ(line.clutch.capacity, 400 * (0.3f * 0.5f + 0.7f * 0.125f));
  // -1 ends the manual hold: the clutch is locked again and the timer is set to 2.
  line.clutch.setManual(-1, timer);
  EXPECT_EQ(timer, 2);
  EXPECT_TRUE(line.clutch.locked);
}

// A line in first gear with one differential on wheels 0 and 1, full throttle.
struct DrivenLine
{
  DrivenLine()
  {
    line.load(car_block());
    DataBlock diff;
    diff.addReal("ratio", 3.5f);
    line.addDifferential(0, 1, diff);
    line.clutch.setEngagement(1);
    line.engine.setThrottleInput(1000);
  }
  float totalRatio() { return line.gearbox.ratio * line.diff(0).ratio; }
  // The housing acceleration expected when this torque at the engine reaches the wheels: torque
  // times the overall ratio, over the inertia of the engine side and both wheels. It reads the
  // line's present values, so call it after the step being checked.
  float housingFor(float torque)
  {
    const DriveWheel &a = line.wheel(0), &b = line.wheel(1);
    return torque * line.engine.cumRatio / (line.engine.effInertia + a.inertia + b.inertia);
  }
  // Declared before the line, so the test clock is set before the line is built and outlives it.
  ClockScope clock;
  DriveLine line{4};
};

TEST(DriveLine, SlippingClutchPassesNoMoreThanTheEngineMakes)
{
  const float rpm = 2 * float(M_PI) / 60;
  struct Case
  {
    float maxTorque; // the clutch's capacity at full engagement
    // A capacity of 400 exceeds the engine's 250, so all of it passes; a capacity of 100 lets
    // through 100 / 250 = 0.4 of it.
    float expected; // fraction of the engine torque that reaches the wheels
  } cases[] = {{400, 1}, {100, 100.0f / 250}};
  for (const Case &c : cases)
  {
    DrivenLine d;
    d.line.clutch.maxTorque = c.maxTorque;
    // The capacity is worked out when the engagement is set, so a new maxTorque has no effect
    // until this call.
    d.line.clutch.setEngagement(1); // again, for this capacity
    d.line.clutch.locked = false;
    d.line.engine.omega = 4000 * rpm; // the curve gives 250 N m; the wheels stand
    d.line.step(0.01f);
    EXPECT_FLOAT_EQ(d.line.engine.torque, 250);
    EXPECT_FLOAT_EQ(d.line.clutch.torque, c.maxTorque) << c.maxTorque; // the engine feels the clutch's whole drag
    EXPECT_NEAR(d.line.diff(0).housing, d.housingFor(250 * c.expected), 1e-3f) << c.maxTorque;
  }
  // Without throttle the engine makes braking torque only: the slipping clutch drives nothing.
  {
    DrivenLine d;
    d.line.engine.brakingCoeff = 0.5f;
    d.line.engine.setThrottleInput(0);
    d.line.clutch.locked = false;
    d.line.engine.omega = 4000 * rpm;
    d.line.step(0.01f);
    EXPECT_LT(d.line.engine.torque, 0);
    EXPECT_EQ(d.line.diff(0).housing, 0);
    EXPECT_LT(d.line.engine.omega, 4000 * rpm); // dragged down towards the wheels
  }
  // Wheels that overrun the engine are held back by the clutch, not driven.
  DrivenLine d;
  d.line.clutch.locked = false;
  d.line.engine.omega = 3000 * rpm;
  d.line.wheel(0).omega = d.line.wheel(1).omega = 4000 * rpm / d.totalRatio();
  // The gearbox speed has to match the wheels, so that the clutch sees 4000 rpm on their side
  // against the engine's 3000.
  d.line.gearbox.omega = 4000 * rpm / d.line.gearbox.ratio;
  d.line.step(0.01f);
  EXPECT_LT(d.line.clutch.torque, 0);
  EXPECT_LT(d.line.diff(0).housing, 0);
}

TEST(DriveLine, WheelsPastTheMaximumRevsInGearGetNoDrivingTorque)
{
  const float rpm = 2 * float(M_PI) / 60;
  for (float revs : {5900.0f, 6000.0f, 6100.0f})
  {
    DrivenLine d;
    // The wheels may overrun the limit but the engine may not, so its own speed is capped at 6000.
    d.line.engine.omega = std::min(revs, 6000.0f) * rpm;
    d.line.wheel(0).omega = d.line.wheel(1).omega = revs * rpm / d.totalRatio();
    d.line.gearbox.omega = revs * rpm / d.line.gearbox.ratio;
    ASSERT_TRUE(d.line.clutch.locked);
    d.line.step(0.01f);
    if (revs < 6000)
      EXPECT_GT(d.line.diff(0).housing, 0) << revs;
    else
      EXPECT_EQ(d.line.diff(0).housing, 0) << revs;
  }
  // Engine braking still reaches them.
  DrivenLine d;
  d.line.engine.brakingCoeff = 0.5f;
  d.line.engine.setThrottleInput(0);
  d.line.engine.omega = 6000 * rpm;
  d.line.wheel(0).omega = d.line.wheel(1).omega = 6100 * rpm / d.totalRatio();
  d.line.step(0.01f);
  EXPECT_LT(d.line.diff(0).housing, 0);
}

TEST(DriveLine, StiffTyresSettleTheWheelsWithoutOscillating)
{
  // Tyre torques -K (w - target) with dt K / I = 7.7: an explicit step would overshoot and grow.
  DrivenLine d;
  d.line.gearbox.setGear(CAR_GEAR_INDEX_NEUTRAL);
  DriveWheel &a = d.line.wheel(0), &b = d.line.wheel(1);
  // An explicit step would multiply the error by 1 - 7.7 = -6.7, throwing a wheel from 45 below
  // its target to about 300 above it.
  const float dt = 0.01f, K = 7.7f * a.inertia / dt, target[2] = {45, 47};
  // The wheels start at rest, so the first error is minus the target.
  float error[2] = {-45, -47};
  for (int i = 0; i < 100; i++)
  {
    DriveWheel *w[2] = {&a, &b};
    for (int k = 0; k < 2; k++)
      w[k]->tyreTorque = -K * (w[k]->omega - target[k]), w[k]->tyreSlope = -K;
    d.line.step(dt);
    for (int k = 0; k < 2; k++)
    {
      w[k]->omega += d.line.diff(0).outAlpha[k] * dt;
      const float now = w[k]->omega - target[k];
      // The product of the new and the previous error turns negative if a wheel crosses its
      // target. With the next check, which forbids the error to grow, this means a steady approach
      // from one side.
      ASSERT_GE(now * error[k], -1e-6f) << k << " at " << i; // never across the target
      ASSERT_LE(std::fabs(now), std::fabs(error[k]) + 1e-4f) << k << " at " << i;
      error[k] = now;
    }
  }
  EXPECT_NEAR(a.omega, target[0], 0.01f);
  EXPECT_NEAR(b.omega, target[1], 0.01f);
}
} // namespace
