// The keyboard steering filter: turning rates over speed, the long-press boost, the gradual return
// without overshoot, counter-steering, the sensitivity and the orders' floor.
#include <dataBlock/mvu_dataBlock.h>
#include <gtest/gtest.h>
#include <keyboardSteering.h>
#include <math.h>
#include <string.h>

namespace
{
constexpr float DEG = 3.14159265f / 180;
constexpr float DT = 0.01f;

DataBlock block(const char *text)
{
  DataBlock b;
  EXPECT_TRUE(b.loadTextCopy(text, int(strlen(text)), "steer"));
  return b;
}

// The velocity ring filled with v (no key: the angle 0 stays 0).
void settle(KeyboardSteeringFilter &f, const Point3 &v)
{
  for (int i = 0; i < 20; i++)
    f.update(0, v, false, false, DT);
}

struct SteeringTest : ::testing::Test
{
  void SetUp() override { kb_steering_sens = 1; }
  void TearDown() override { kb_steering_sens = 1; }
};
} // namespace

TEST_F(SteeringTest, OneStepFromStraightAtRest)
{
  KeyboardSteeringFilter f(DataBlock{});
  // One 1 of ten in the right key ring: 80 deg/s * (0.1 + 1).
  EXPECT_NEAR(f.update(0, Point3(0, 0, 0), false, true, DT), 80 * DEG * 1.1f * DT, 1e-6f);
  KeyboardSteeringFilter g(DataBlock{});
  EXPECT_NEAR(g.update(0, Point3(0, 0, 0), true, false, DT), -80 * DEG * 1.1f * DT, 1e-6f);
}

TEST_F(SteeringTest, TurningRateFallsWithSpeed)
{
  struct Case
  {
    float kmh, degPerSec;
  } cases[] = {{0, 80}, {39, 80}, {70, 55}, {100, 30}, {144, 30}};
  for (const Case &c : cases)
  {
    KeyboardSteeringFilter f(DataBlock{});
    settle(f, Point3(0, 0, c.kmh / 3.6f));
    EXPECT_NEAR(f.update(0, Point3(0, 0, c.kmh / 3.6f), false, true, DT), c.degPerSec * DEG * 1.1f * DT, 1e-5f) << c.kmh;
  }
}

TEST_F(SteeringTest, LongPressTurnsFaster)
{
  KeyboardSteeringFilter f(DataBlock{});
  float a = 0, last = 0;
  for (int i = 1; i <= 10; i++)
  {
    const float next = f.update(a, Point3(0, 0, 0), false, true, DT);
    EXPECT_NEAR(next - a, 80 * DEG * (i / 10.f + 1) * DT, 1e-6f) << i;
    EXPECT_GT(next - a, last);
    last = next - a;
    a = next;
  }
}

TEST_F(SteeringTest, ReturnGrowsSlowlyAndNeverOvershoots)
{
  KeyboardSteeringFilter f(DataBlock{});
  float a = 0.2f;
  a = f.update(a, Point3(0, 0, 0), false, false, DT);
  EXPECT_NEAR(f.returnRate(), 0.008f, 1e-6f);
  EXPECT_NEAR(a, 0.2f - 0.008f * DT, 1e-6f);
  a = f.update(a, Point3(0, 0, 0), false, false, DT);
  EXPECT_NEAR(f.returnRate(), 0.016f, 1e-6f);
  for (int i = 0; i < 1000 && a != 0; i++)
  {
    a = f.update(a, Point3(0, 0, 0), false, false, DT);
    ASSERT_GE(a, 0.f);
  }
  EXPECT_EQ(a, 0.f);
  // From the left too, and both keys held count as none.
  KeyboardSteeringFilter g(DataBlock{});
  float b = -0.2f;
  for (int i = 0; i < 1000 && b != 0; i++)
  {
    b = g.update(b, Point3(0, 0, 0), true, true, DT);
    ASSERT_LE(b, 0.f);
  }
  EXPECT_EQ(b, 0.f);
}

TEST_F(SteeringTest, CounterSteeringUsesTheReverseRateUntilNearlyStraight)
{
  const DataBlock b = block("returnSpeed:p2=10,10\nreverseTurnSpeed:p2=100,100\nRetSpeedMaxDelta:r=1e6\n");
  struct Case
  {
    float a;
    bool left, right;
    float expected;
  } cases[] = {
    {0.3f, false, false, 0.3f - 10 * DEG * DT},  // plain return
    {0.3f, true, false, 0.3f - 100 * DEG * DT},  // left against wheels turned right
    {-0.3f, false, true, -0.3f + 100 * DEG * DT}, // right against wheels turned left
    {0.005f, true, false, 0.005f - 80 * DEG * 1.1f * DT}, // within 0.01 rad: turning left begins
  };
  for (const Case &c : cases)
  {
    KeyboardSteeringFilter f(b);
    EXPECT_NEAR(f.update(c.a, Point3(0, 0, 0), c.left, c.right, DT), c.expected, 1e-6f) << c.a << c.left;
  }
}

TEST_F(SteeringTest, SensitivityScalesTurningOnly)
{
  kb_steering_sens = 2;
  KeyboardSteeringFilter f(DataBlock{});
  EXPECT_NEAR(f.update(0, Point3(0, 0, 0), false, true, DT), 2 * 80 * DEG * 1.1f * DT, 1e-6f);
  KeyboardSteeringFilter g(DataBlock{});
  g.update(0.2f, Point3(0, 0, 0), false, false, DT);
  EXPECT_NEAR(g.update(0.2f, Point3(0, 0, 0), false, false, DT), 0.2f - 0.016f * DT, 1e-6f);
}

TEST_F(SteeringTest, OrdersBelowTwoAreTwo)
{
  for (const char *text : {"KeysFilterOrder:r=0\nSpeedFilterOrder:r=0\n", "KeysFilterOrder:r=1.9\nSpeedFilterOrder:r=-3\n"})
  {
    KeyboardSteeringFilter f(block(text));
    const float a = f.update(0, Point3(0, 0, 20), false, true, DT);
    EXPECT_TRUE(std::isfinite(a)) << text;
    // Speed 20 / 2 = 10 m/s (36 km/h, the low rate); one 1 of two in the key ring.
    EXPECT_NEAR(a, 80 * DEG * 1.5f * DT, 1e-6f) << text;
  }
}
