// Spark trails without a device: the settings and their corrections, the slide's saturation curve
// and carry, explosion sparks in the upper half space, a ribbon's first before-draw, pushes every
// minTimeStep up to 8 points, the first segment held to maxSegLen, and the fade that ends a trail.
#include "gameFxTest.h"

#include <fx/mvu_gameView.h>
#include <sparkTrails.h>

namespace
{
class SparkTrailsTest : public GameFxFolder
{
protected:
  void SetUp() override
  {
    GameFxFolder::SetUp();
    game_view_tm = TMatrix::IDENT;
  }
  void TearDown() override { SparkTrails::release(); }
  static void configure(const std::string &body)
  {
    write_config("fx.blk", "sparkTrails{\n" + body + "\n}\n");
    SparkTrails::readConfig();
  }
  static const SparkTrail &trail(int i) { return SparkTrails::trails()[size_t(i)]; }
};
} // namespace

TEST_F(SparkTrailsTest, FadeTimeAndPushIntervalDefaults)
{
  SparkTrails::readConfig();
  EXPECT_FLOAT_EQ(SparkTrails::fade_time(), 0.2f);
  EXPECT_FLOAT_EQ(SparkTrails::min_time_step(), 0.2f / 7);
  configure("fadeTime:r=0");
  EXPECT_FLOAT_EQ(SparkTrails::fade_time(), 0.01f);
  EXPECT_FLOAT_EQ(SparkTrails::min_time_step(), 0.01f / 7);
  configure("fadeTime:r=0.5; minTimeStep:r=0.1");
  EXPECT_FLOAT_EQ(SparkTrails::min_time_step(), 0.1f);
}

TEST_F(SparkTrailsTest, ASlideOfStrengthOneGivesHalfASparkPerCall)
{
  SparkTrails::readConfig(); // amount 1, amountK 1: 1 - 1 / (1 + 1) = 0.5
  float carry = 0;
  std::vector<size_t> counts;
  for (int call = 0; call < 4; call++)
  {
    SparkTrails::spawnCarSlide(Point3(), Point3(0, 1, 0), 1, Point3(), carry);
    counts.push_back(SparkTrails::trails().size());
  }
  EXPECT_EQ(counts, (std::vector<size_t>{0, 1, 1, 2}));
  EXPECT_FLOAT_EQ(carry, 0);
  // A strong slide saturates at the amount.
  configure("carSlide{ amount:r=3; amountK:r=1 }");
  carry = 0;
  SparkTrails::spawnCarSlide(Point3(), Point3(0, 1, 0), 5, Point3(), carry); // 3 * 25/26 = 2.88
  EXPECT_EQ(SparkTrails::trails().size(), 4u);
  EXPECT_NEAR(carry, 3 * (1 - 1.f / 26) - 2, 1e-5f);
}

TEST_F(SparkTrailsTest, SlideSparksLeaveAlongTheNormalAndTheTangentWithTheirColour)
{
  configure(R"(carSlide{ amount:r=100; normVel{ val:r=2; } tangVel{ val:r=3; } life{ val:r=0.5; } objVelScale:r=50
    radius:r=0.25; color1:c=255,0,0,255; color2:c=255,0,0,255 })");
  float carry = 0;
  const Point3 normal(0, 0, 1), carVel(8, 0, 0); // |carVel| / 4 >= 1: k = 1.05
  SparkTrails::spawnCarSlide(Point3(1, 2, 3), normal, 5, carVel, carry);
  ASSERT_FALSE(SparkTrails::trails().empty());
  for (const SparkTrail &t : SparkTrails::trails())
  {
    const Point3 own = t.vel - carVel * 0.5f;
    EXPECT_NEAR(own.z, 2 * 1.05f, 1e-4f);
    EXPECT_NEAR(own.x * own.x + own.y * own.y, 3.15f * 3.15f, 1e-3f);
    EXPECT_EQ(t.pos, Point3(1, 2, 3));
    EXPECT_FLOAT_EQ(t.radius, 0.25f);
    EXPECT_FLOAT_EQ(t.life, 0.5f);
    EXPECT_EQ(t.color, E3DCOLOR(255, 0, 0, 255));
    EXPECT_EQ(t.count, 1);
    EXPECT_EQ(t.points[0].pos, Point3(1, 2, 3)); // the birth position
  }
}

TEST_F(SparkTrailsTest, ExplosionSparksFlyIntoTheUpperHalfSpace)
{
  configure("carExplosion{ amount:i=50; vel{ val:r=10; } color1:c=0,0,0,255; color2:c=255,255,255,255 }");
  SparkTrails::spawnCarExplosion(Point3(), Point3());
  ASSERT_EQ(SparkTrails::trails().size(), 50u);
  bool grey = false;
  for (const SparkTrail &t : SparkTrails::trails())
  {
    EXPECT_GE(t.vel.y, 0);
    EXPECT_NEAR(t.vel.length(), 10, 1e-3f);
    grey |= t.color.r() > 0 && t.color.r() < 255 && t.color.r() == t.color.g();
  }
  EXPECT_TRUE(grey); // one draw interpolates all four channels
}

TEST_F(SparkTrailsTest, ARibbonGrowsToEightPointsAndKeepsItsFirstSegmentShort)
{
  configure("fadeTime:r=10; minTimeStep:r=0.1; maxSegLen:r=0.5; gravity:r=0; carSlide{ amount:r=100; life{ val:r=100; } }");
  float carry = 0;
  SparkTrails::spawnCarSlide(Point3(), Point3(0, 1, 0), 5, Point3(), carry);
  const size_t n = SparkTrails::trails().size();
  ASSERT_GT(n, 1u);
  // Keep one spark: the others have run out of life and fade away.
  SparkTrail &t = const_cast<SparkTrail &>(trail(0));
  t.vel = Point3(1, 0, 0);
  EXPECT_EQ(t.count, 1);
  SparkTrails::beforeRender(0.05f);
  EXPECT_EQ(t.count, 2); // the birth position and the head
  std::vector<int> counts;
  for (int frame = 0; frame < 9; frame++)
  {
    SparkTrails::act(0.1f);
    SparkTrails::beforeRender(0.1f);
    counts.push_back(t.count);
  }
  EXPECT_EQ(counts, (std::vector<int>{3, 4, 5, 6, 7, 8, 8, 8, 8}));
  // The head moved 0.1 a frame: every segment is 0.1 long, under maxSegLen.
  EXPECT_NEAR((t.points[0].pos - t.points[1].pos).length(), 0.1f, 1e-5f);
  EXPECT_NEAR((t.points[6].pos - t.points[7].pos).length(), 0.1f, 1e-5f);

  // A jump of the head pulls the ribbon along so that the first segment is maxSegLen long.
  t.pos = t.pos + Point3(0, 0, 3);
  SparkTrails::beforeRender(0.01f);
  EXPECT_NEAR((t.points[0].pos - t.points[1].pos).length(), 0.5f, 1e-4f);
  EXPECT_NEAR((t.points[1].pos - t.points[2].pos).length(), 0.1f, 1e-4f);
}

TEST_F(SparkTrailsTest, AStoppedSparkFadesFromItsTailAndItsSlotIsFreed)
{
  configure("fadeTime:r=1; minTimeStep:r=0.1; carExplosion{ amount:i=1; vel{ val:r=1; } life{ val:r=0.25; } }");
  SparkTrails::spawnCarExplosion(Point3(), Point3());
  const SparkTrail &t = trail(0);
  for (int frame = 0; frame < 3; frame++)
  {
    SparkTrails::act(0.1f);
    SparkTrails::beforeRender(0.1f);
  }
  EXPECT_LE(t.life, 0);
  const int points = t.count;
  EXPECT_GE(points, 3);
  // Fading only: every point but the head loses 0.1 a frame; the oldest goes first.
  int frames = 0;
  while (t.count != 0 && frames < 100)
  {
    SparkTrails::beforeRender(0.1f);
    frames++;
    EXPECT_LE(t.count, points);
  }
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(SparkTrails::free_slot_count(), 1);
  SparkTrails::spawnCarExplosion(Point3(), Point3());
  EXPECT_EQ(SparkTrails::trails().size(), 1u);
  EXPECT_EQ(SparkTrails::free_slot_count(), 0);
}
