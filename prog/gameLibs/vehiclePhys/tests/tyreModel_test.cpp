// Tyre model: the Pacejka table, the friction ellipse, slip relaxation and its limits, loads and the
// global friction multiplier.
#include "tyreModel.h"
#include <dataBlock/mvu_dataBlock.h>
#include <gtest/gtest.h>
#include <cmath>

namespace
{
PacejkaParams street()
{
  DataBlock p;
  const char *names[] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8"};
  const float values[] = {1.5f, -40, 1600, 2600, 8.7f, 0.014f, -0.24f, 1, 1.5f, -80, 1950, 23.3f, 390, 0.05f, 0, 0.055f, -0.024f};
  // Names and values are parallel arrays of 17, eight a and nine b coefficients; an entry added to
  // one needs its partner in the other.
  for (int i = 0; i < 17; i++)
    p.addReal(names[i], values[i]);
  PacejkaParams out;
  out.loadPreset(p);
  return out;
}

// An independent form of the magic formula to check evaluate() against: B is stiffness, C shape, D
// peak and E curvature.
float magic(float B, float C, float D, float E, float x) { return D * std::sin(C * std::atan(B * (1 - E) * x + E * std::atan(B * x))); }

TEST(Pacejka, ForceTable)
{
  PacejkaParams p = street();
  // Load is in kilonewtons, slip ratio in percent and slip angle in degrees; the tyre tests below
  // convert to these units.
  p.load = 4, p.slipRatio = 10, p.slipAngle = 5;
  p.evaluate();
  // Traced: Dx = 4 x (-320 + 1950) = 6520, and Bx = 1932.8 x exp(-0.2) / 9780, about 0.162.
  const float Dx = 4 * (-80 * 4 + 1950), Cx = 1.5f, Bx = (23.3f * 16 + 390 * 4) * std::exp(-0.05f * 4) / (Cx * Dx);
  const float Ex = 0.055f * 4 - 0.024f;
  EXPECT_NEAR(p.fx, magic(Bx, Cx, Dx, Ex, 10), 0.5f);
  EXPECT_FLOAT_EQ(p.peakX, Dx);
  // The lateral side has its own stiffness rule, with a sine of the load over a4; Dy = 4 x (-160 +
  // 1600) = 5760.
  const float Dy = 4 * (-40 * 4 + 1600), By = 2600 * std::sin(2 * std::atan(4 / 8.7f)) / (1.5f * Dy), Ey = -0.24f * 4 + 1;
  EXPECT_NEAR(p.fy, magic(By, 1.5f, Dy, Ey, 5), 0.5f);

  // C at zero: B is 99999 and the force is the shift Sv alone.
  PacejkaParams flat;
  flat.b[1] = 0, flat.b[2] = 1000, flat.b[11] = 10, flat.b[12] = 5;
  flat.load = 2, flat.slipRatio = 30;
  flat.evaluate();
  // The shift is 10 x load + 5 = 25, although the peak is 2 x 1000 and the slip is 30.
  EXPECT_FLOAT_EQ(flat.fx, 25);
  // D non-zero but C zero: sin(0) still.
  flat.b[0] = 0;
  flat.evaluate();
  EXPECT_FLOAT_EQ(flat.fx, 25);
  // a4 at zero with C and D set: B = 99999, a step of the force at any slip.
  PacejkaParams step;
  // The zero a4 would be a divisor of the load. With B = 99999 even a slip of 0.01 gives nearly
  // the full peak of 1000.
  step.a[0] = 1, step.a[2] = 1000;
  step.load = 1, step.slipAngle = 0.01f;
  step.evaluate();
  EXPECT_NEAR(step.fy, 1000 * std::sin(std::atan(99999 * 0.01f)), 1);
}

// Forward is +z, side +x and up +y; the axle speed is in radians per second. The product 1200 *
// 9.81 is the upper limit of the load, and the last three values switch the clutch timer and brake
// adjustment off.
TyreInput input(const Point3 &velocity, float axleSpeed, float normal = 3000)
{
  return TyreInput{normal, 0.33f, axleSpeed, 1, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, velocity, 1200 * 9.81f, 0, 0, false};
}

TEST(Tyre, RelaxationRunsAtExactlyTwentyAndDirectSlipAbove)
{
  PacejkaParams p = street();
  TyreOutput out;
  TyreSlip slow;
  slow.contactTime = 0.01f;
  // The rim moves at 22 against a road speed of 20, so the slip settles at (22 - 20) / 20 = 0.1.
  compute_tyre_forces(p, slow, input({0, 0, 20}, 22 / 0.33f), out);
  EXPECT_LT(slow.slipRatio, 0.095f); // relaxing toward 0.1, not there after one step
  EXPECT_GT(slow.slipRatio, 0);
  TyreSlip fast;
  fast.contactTime = 0.01f;
  // Slightly above 20 the ratio is still 1.1, so the difference in the result comes from the speed
  // threshold alone.
  compute_tyre_forces(p, fast, input({0, 0, 20.01f}, 22.011f / 0.33f), out);
  EXPECT_NEAR(fast.slipRatio, 0.1f, 1e-3f);
  EXPECT_EQ(fast.contactTime, 0);
  EXPECT_LT(out.axleTorque, 0); // the road holds the faster wheel back
  EXPECT_GT(out.longitudinal.z, 0);
}

TEST(Tyre, SlipStateAbove150BecomesFiftyAndBelowMinus150MinusFifty)
{
  PacejkaParams p = street();
  TyreOutput out;
  TyreSlip w;
  // Starts just inside the limit, and the fast wheel pushes it over within one step. The state
  // then falls back to 50; it is not held at 150.
  w.lngState = 149.9f, w.contactTime = 0.01f;
  compute_tyre_forces(p, w, input({0, 0, 0.5f}, 500), out);
  EXPECT_EQ(w.lngState, 50);
  TyreSlip back;
  back.lngState = -149.9f, back.contactTime = 0.01f;
  compute_tyre_forces(p, back, input({0, 0, 0.5f}, -500), out);
  EXPECT_EQ(back.lngState, -50);
}

TEST(Tyre, ReversalAtLowSpeedNegatesAndDampsTheState)
{
  PacejkaParams p = street();
  TyreOutput out;
  TyreSlip w;
  w.lngState = 0.5f, w.motionSign = 1, w.contactTime = 0.01f;
  // The rim speed matches the road at -0.5, so rolling adds no new slip and the change comes from
  // the reversal.
  compute_tyre_forces(p, w, input({0, 0, -0.5f}, -0.5f / 0.33f), out);
  EXPECT_EQ(w.reversal, 1);
  EXPECT_EQ(w.motionSign, -1);
  EXPECT_LT(w.lngState, 0);
  // The negated state is damped to 0.2 of its size, -0.1 here, and relaxation may only bring it
  // closer to zero.
  EXPECT_GT(w.lngState, -0.5f * 0.2f - 1e-6f);
}

TEST(Tyre, FrictionEllipseScalesOnlyOutsidePairs)
{
  PacejkaParams p = street();
  TyreOutput out;
  TyreSlip inside;
  inside.contactTime = 0.01f;
  inside.slipAngle = inside.slipRatio = 0;
  compute_tyre_forces(p, inside, input({0.01f, 0, 30}, 30.03f / 0.33f), out);
  // Repeats the evaluation from the slip the call left behind, in the table's units: 3000 N is a
  // load of 3.
  PacejkaParams q = p;
  q.load = 3, q.slipRatio = inside.slipRatio * 100, q.slipAngle = inside.slipAngle * 180 / float(M_PI);
  q.evaluate();
  EXPECT_NEAR(out.longitudinal.z, q.fx, 0.05f); // inside: unchanged
  // The side force opposes the slip, so its sign is the reverse of the table's.
  EXPECT_NEAR(out.lateral.x, -q.fy, 0.05f);

  TyreSlip outside;
  outside.contactTime = 0.01f;
  // Moving at 45 degrees with the rim at 40 against 25 asks for much force in both directions at
  // once, so the pair must be scaled back.
  compute_tyre_forces(p, outside, input({25, 0, 25}, 40 / 0.33f), out);
  q.slipRatio = outside.slipRatio * 100, q.slipAngle = outside.slipAngle * 180 / float(M_PI);
  q.evaluate();
  float fx = out.longitudinal.z, fy = -out.lateral.x;
  // A scaled pair lies exactly on the ellipse, where the squared shares of the two peaks add up to
  // 1.
  EXPECT_NEAR((fx / q.peakX) * (fx / q.peakX) + (fy / q.peakY) * (fy / q.peakY), 1, 1e-3f);
}

TEST(Tyre, LoadIsClampedAndTheGlobalMultiplierScalesEverything)
{
  PacejkaParams p = street();
  TyreOutput out;
  TyreSlip w;
  w.contactTime = 0.01f;
  compute_tyre_forces(p, w, input({0, 0, 30}, 31 / 0.33f, 1e6f), out);
  EXPECT_FLOAT_EQ(w.normalLoad, 1200 * 9.81f);
  compute_tyre_forces(p, w, input({0, 0, 30}, 31 / 0.33f, -50), out);
  EXPECT_EQ(w.normalLoad, 0);
  EXPECT_EQ(out.longitudinal.z, 0); // only Sv, zero here

  set_glob_car_wheel_frict_mul(0);
  compute_tyre_forces(p, w, input({3, 0, 30}, 35 / 0.33f), out);
  // The multiplier is global and would stay at zero for later tests, so it is restored before the
  // results are checked.
  set_glob_car_wheel_frict_mul(1);
  EXPECT_EQ(out.longitudinal.z, 0);
  EXPECT_EQ(out.lateral.x, 0);
  EXPECT_EQ(out.axleTorque, 0);
}
TEST(Tyre, BrakeAdjustScalesOnlyTheForceAndTheClutchTimerOnlyTheTorque)
{
  PacejkaParams p = street();
  // At 6 m/s the factor is 2 x (5 / 10) = 1, so the force equals the base; at 30 the ramp is
  // capped at 1 and the force doubles. A clutch timer of 1 takes 0.45 off the torque.
  struct Case
  {
    float vz, timer, k;
    bool adjust;
    float forceScale, torqueScale;
  } cases[] = {
    {20.01f, 0, 0, false, 1, 1},
    {6, 0, 1, true, 2 * 0.5f, 1}, // (k + 1) x min((v - 1) / 10, 1)
    {30, 0, 1, true, 2, 1},
    {30, 0, 1, false, 1, 1},
    {0.5f, 0, 1, true, 1, 1}, // not above 1 m/s
    {30, 1, 0, false, 1, 1 - 0.45f},
  };
  for (const Case &c : cases)
  {
    TyreOutput base, out;
    // Two equal slip states, because each call changes the one it is given; sharing it would let
    // the first run affect the second.
    TyreSlip a, b;
    a.contactTime = b.contactTime = 0.01f;
    TyreInput in = input({0, 0, c.vz}, c.vz * 0.9f / 0.33f); // braking: the wheel is slower
    compute_tyre_forces(p, a, in, base);
    in.clutchReleaseTimer = c.timer, in.brakeAdjustK = c.k, in.brakeAdjust = c.adjust;
    compute_tyre_forces(p, b, in, out);
    // With a base of zero, any scale would pass the comparison below.
    ASSERT_LT(base.longitudinal.z, 0) << c.vz;
    EXPECT_NEAR(out.longitudinal.z, base.longitudinal.z * c.forceScale, 0.01f) << c.vz;
    EXPECT_NEAR(out.axleTorque, base.axleTorque * c.torqueScale, 0.01f) << c.vz;
  }
}
} // namespace
