// Explosion sprites without a device: the settings and their defaults, the flame stream's carry,
// the burst's rounding, every sprite field from the engine generator's draws in their order, the
// motion, dead slots reused, the shortest lifetime, and the flame frames and smoke opacity by life.
#include "gameFxTest.h"

#include <explodeFx.h>

#include <math.h>

namespace
{
class ExplodeFxTest : public GameFxFolder
{
protected:
  void TearDown() override { ExplodeFx::release(); }
  static void configure(const std::string &body)
  {
    write_config("ExplodeFx.blk", "ExplodeFx{\n" + body + "\n}\n");
    ExplodeFx::reloadConfig();
  }
  static int live()
  {
    int n = 0;
    for (const ExplodeSprite &s : ExplodeFx::sprites())
      n += s.life > 0;
    return n;
  }
};
} // namespace

TEST_F(ExplodeFxTest, TheFlameStreamCarriesItsFractionBetweenSteps)
{
  configure(""); // amount 5 per second
  float carry = 0;
  std::vector<int> spawnedAt;
  for (int step = 1; step <= 60; step++)
  {
    const size_t before = ExplodeFx::sprites().size();
    ExplodeFx::spawnCarExplodeFlame(Point3(), Point3(), 0.0125f, carry); // 1/16 of a sprite each step
    if (ExplodeFx::sprites().size() > before)
      spawnedAt.push_back(step);
  }
  EXPECT_EQ(spawnedAt, (std::vector<int>{16, 32, 48}));
  EXPECT_FLOAT_EQ(carry, 12 * 0.0625f);

  // Steps of 0.01 s: a sprite in every 20 steps.
  ExplodeFx::release();
  carry = 0;
  for (int step = 0; step < 200; step++)
    ExplodeFx::spawnCarExplodeFlame(Point3(), Point3(), 0.01f, carry);
  EXPECT_NEAR(float(ExplodeFx::sprites().size()) + carry, 10.f, 1e-4f);
  EXPECT_GE(ExplodeFx::sprites().size(), 9u);
}

TEST_F(ExplodeFxTest, ABurstRoundsItsAmountToTheNearestEvenTie)
{
  const struct
  {
    const char *amount;
    size_t sprites;
  } cases[] = {{"4.5", 4}, {"5.5", 6}, {"2.4", 2}, {"2.6", 3}, {"0", 0}, {"-3", 0}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.amount);
    ExplodeFx::release();
    configure(std::string("CarExplodeBurst{ amount:r=") + c.amount + " }");
    ExplodeFx::spawnCarExplodeBurst(Point3(), Point3());
    EXPECT_EQ(ExplodeFx::sprites().size(), c.sprites);
  }
}

TEST_F(ExplodeFxTest, ASpriteTakesItsFieldsFromTenDrawsInOrder)
{
  configure(R"(CarExplodeBurst{ amount:r=1; posRange:r=2; vel{ val:r=3; dev:r=1; } life{ val:r=2; dev:r=0.5; }
    radius{ val:r=1; dev:r=0.25; } objVelScale:r=50 })");
  random_seed = 12345;
  Lcg r{12345};
  const Point3 pos(10, 20, 30), carVel(4, 2, -6);
  ExplodeFx::spawnCarExplodeBurst(pos, carVel);
  ASSERT_EQ(ExplodeFx::sprites().size(), 1u);
  const ExplodeSprite &s = ExplodeFx::sprites()[0];

  const float dx = r.srnd(), dy = r.srnd(), dz = r.srnd();
  const float dl = sqrtf(dx * dx + dy * dy + dz * dz);
  const float hx = r.srnd(), hz = r.srnd();
  const float hl = sqrtf(hx * hx + hz * hz);
  const float p = 2 * r.frnd();
  const float speed = 3 + 1 * (1 - 2 * r.frnd());
  const float lifetime = 2 + 0.5f * (1 - 2 * r.frnd());
  const float radius = 1 + 0.25f * (1 - 2 * r.frnd());
  const float angle = r.frnd() * 2 * 3.1415927f;
  EXPECT_NEAR(s.pos.x, 10 + dx / dl * p, 1e-4f);
  EXPECT_NEAR(s.pos.y, 20 + dy / dl * p, 1e-4f);
  EXPECT_NEAR(s.pos.z, 30 + dz / dl * p, 1e-4f);
  EXPECT_NEAR(s.vel.x, 2 + hx / hl * speed, 1e-4f);
  EXPECT_NEAR(s.vel.y, 1, 1e-6f); // only the car's share: a sprite never starts upwards on its own
  EXPECT_NEAR(s.vel.z, -3 + hz / hl * speed, 1e-4f);
  EXPECT_FLOAT_EQ(s.life, 1);
  EXPECT_NEAR(s.lifeRate, 1 / lifetime, 1e-6f);
  EXPECT_NEAR(s.radius, radius, 1e-6f);
  EXPECT_NEAR(s.rotSin, sinf(angle), 1e-5f);
  EXPECT_NEAR(s.rotCos, cosf(angle), 1e-5f);
  EXPECT_EQ(random_seed, r.s); // ten draws, no more
}

TEST_F(ExplodeFxTest, SpritesFallDampedAndTheirSlotsAreReused)
{
  configure(R"(gravity:r=10; viscosity:r=0.5
    CarExplodeBurst{ amount:r=3; posRange:r=0; life{ val:r=1; } objVelScale:r=100 })");
  ExplodeFx::spawnCarExplodeBurst(Point3(0, 5, 0), Point3(2, 0, 0));
  ExplodeFx::act(0.1f);
  const ExplodeSprite &s = ExplodeFx::sprites()[0];
  EXPECT_NEAR(s.life, 0.9f, 1e-6f);
  EXPECT_NEAR(s.pos.x, 0.2f, 1e-6f); // the velocity before this step's damping
  EXPECT_NEAR(s.pos.y, 5, 1e-6f);
  EXPECT_NEAR(s.vel.x, 2 * 0.95f, 1e-6f);
  EXPECT_NEAR(s.vel.y, -1, 1e-6f);
  for (int i = 0; i < 9; i++)
    ExplodeFx::act(0.1f);
  EXPECT_LT(ExplodeFx::sprites()[0].pos.y, 5);
  ExplodeFx::act(0.1f);
  EXPECT_EQ(live(), 0);
  EXPECT_EQ(ExplodeFx::free_slot_count(), 3);
  ExplodeFx::spawnCarExplodeBurst(Point3(), Point3());
  EXPECT_EQ(ExplodeFx::sprites().size(), 3u); // taken from the free list
  EXPECT_EQ(ExplodeFx::free_slot_count(), 0);
}

TEST_F(ExplodeFxTest, ALifetimeOfZeroOrLessStillEnds)
{
  configure("CarExplodeBurst{ amount:r=2; life{ val:r=0.5; dev:r=2; } }"); // lifetimes down to -1.5
  for (int i = 0; i < 20; i++)
    ExplodeFx::spawnCarExplodeBurst(Point3(), Point3());
  for (const ExplodeSprite &s : ExplodeFx::sprites())
    EXPECT_LE(s.lifeRate, 1000.f);
  for (int i = 0; i < 300; i++)
    ExplodeFx::act(0.01f); // 3 s: more than the longest lifetime of 2.5 s
  EXPECT_EQ(live(), 0);
  EXPECT_EQ(ExplodeFx::free_slot_count(), 40);
}

TEST_F(ExplodeFxTest, FlameFramesRunThroughTheAtlasThenSmokeTakesOver)
{
  configure("xFrames:i=4; yFrames:i=4");
  EXPECT_EQ(ExplodeFx::flame_frame(1), 0);
  EXPECT_EQ(ExplodeFx::flame_frame(0.97f), 0); // 16 frames over life 1 .. 0.5
  EXPECT_EQ(ExplodeFx::flame_frame(0.96f), 1);
  EXPECT_EQ(ExplodeFx::flame_frame(0.52f), 15);
  EXPECT_EQ(ExplodeFx::flame_frame(0.5f), -1);
  EXPECT_FLOAT_EQ(ExplodeFx::smoke_alpha(0.8f), -1);
  EXPECT_FLOAT_EQ(ExplodeFx::smoke_alpha(0.7f), -1);
  EXPECT_NEAR(ExplodeFx::smoke_alpha(0.69999f), 0, 1e-3f); // the smoke fades in at 0.7
  EXPECT_NEAR(ExplodeFx::smoke_alpha(0.28f), 1, 1e-5f);    // most opaque at 40 % of the phase
  EXPECT_NEAR(ExplodeFx::smoke_alpha(0.14f), 0.5f, 1e-5f); // q = 0.5: (3 - 1) * 0.25
  EXPECT_FLOAT_EQ(ExplodeFx::smoke_alpha(0), -1);
  // Both at once between 0.5 and 0.7.
  EXPECT_GE(ExplodeFx::flame_frame(0.6f), 0);
  EXPECT_GE(ExplodeFx::smoke_alpha(0.6f), 0);
}

TEST_F(ExplodeFxTest, WithoutAFileEveryKeyHasItsDefault)
{
  ExplodeFx::reloadConfig();
  const ExplodeEmitterSettings &b = ExplodeFx::emitter("CarExplodeBurst");
  EXPECT_FLOAT_EQ(b.amount, 5);
  EXPECT_FLOAT_EQ(b.posRange, 0.5f);
  EXPECT_FLOAT_EQ(b.life.val, 1);
  EXPECT_FLOAT_EQ(b.radius.val, 1);
  EXPECT_FLOAT_EQ(b.objVelScale, 1);
  configure("CarTurboFlame{ normVel{ val:r=6; dev:r=1; } normOfs:r=0.1 } CarExplodeFlame{ normOfs:r=3 }");
  EXPECT_FLOAT_EQ(ExplodeFx::emitter("CarTurboFlame").normVel.val, 6);
  EXPECT_FLOAT_EQ(ExplodeFx::emitter("CarTurboFlame").normOfs, 0.1f);
  EXPECT_FLOAT_EQ(ExplodeFx::emitter("CarExplodeFlame").normOfs, 0); // not read for the stream
}

TEST_F(ExplodeFxTest, RenderingWithoutABufferDrawsNothing)
{
  ExplodeFx::spawnCarExplodeBurst(Point3(), Point3());
  ExplodeFx::render(); // before init: no device needed
  ExplodeFx::release();
  ExplodeFx::render();
  EXPECT_TRUE(ExplodeFx::sprites().empty());
}
