// Trail rings (key points, fillers a step apart on the smoothed curve, the cap on fillers, expiry
// and the 1000 s wrap), the script-fed trail effect (ids taken and freed, texture rows, drawing)
// and the trail flow (burst, rates, stripes, finishing, drawing), on a fake clock of fixed steps.
#include "fxDrawFixture.h"

#include "commonFxFactories.h"
#include "trailFlowFx.h"
#include "trailFx.h"
#include "trailPointRing.h"

#include <effectWriter.h>
#include <fx/mvu_effectFactory.h>

#include <memory>

namespace
{
// Loads cls without a resolver and returns it as its concrete class, so that tests can read rings
// and rates directly. The static_cast is unchecked: Fx must be the class that cls names.
template <class Fx>
std::unique_ptr<Fx> make(const char *cls, const Bytes &blob)
{
  std::unique_ptr<Fx> fx(static_cast<Fx *>(find_common_fx_factory(cls)->create()));
  fx->loadParamsData(blob.data(), int(blob.size()), nullptr);
  return fx;
}

// A ring of step 0.1 whose point i moves along x at 10 units a second.
struct RingClock
{
  TrailPointRing ring;
  RingClock(int capacity, float step) { ring.reset(capacity, step); }
  // Sets the ring's clock by hand instead of through expire(), so no point ages out while a test
  // lays its keys.
  void addAt(float t)
  {
    ring.time = t;
    ring.addPoint(Point3(t * 10, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
  }
  // Index 0 is the newest point, so the lists run from newest to oldest.
  std::vector<float> times() const
  {
    std::vector<float> out;
    for (int i = 0; i < ring.count; i++)
      out.push_back(ring.point(i).time);
    return out;
  }
};

// A size mismatch returns from this helper before an index can run past the shorter list; the
// calling test goes on.
void expect_times(const std::vector<float> &got, const std::vector<float> &want)
{
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); i++)
    EXPECT_NEAR(got[i], want[i], 1e-5f) << "point " << i;
}
} // namespace

TEST(TrailRing, ANewKeyFillsTheGapAStepApartOnTheSmoothedCurve)
{
  RingClock r(16, 0.1f);
  r.addAt(0);
  r.addAt(0.2f); // one filler at 0.1
  expect_times(r.times(), {0.2f, 0.1f, 0});
  r.addAt(0.55f); // T = 0.2, k2 older than T - 0.1: fillers at T + 0.1, T + 0.2, T + 0.3
  expect_times(r.times(), {0.55f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0});
  // The last key slot holds the newest key, which has to be the head once a key is added.
  EXPECT_EQ(r.ring.keys[3], r.ring.head);
  // The fillers lie on the curve through the keys: in order along x and near the straight motion.
  for (int i = 1; i < r.ring.count; i++)
  {
    EXPECT_LT(r.ring.point(i).pos.x, r.ring.point(i - 1).pos.x) << i;
    EXPECT_NEAR(r.ring.point(i).pos.x, r.ring.point(i).time * 10, 0.5f) << i;
    EXPECT_NEAR(r.ring.point(i).halfWidth.y, 1, 1e-5f);
  }
}

TEST(TrailRing, BetweenKeysTheNewestPointFollowsTheCaller)
{
  RingClock r(16, 0.1f);
  r.addAt(0);
  r.addAt(0.2f);
  r.addAt(0.25f); // a new key: k2 was the first point
  expect_times(r.times(), {0.25f, 0.2f, 0.1f, 0});
  r.addAt(0.28f); // within a step of key k2 (0.2): the newest point moves
  expect_times(r.times(), {0.28f, 0.2f, 0.1f, 0});
  EXPECT_FLOAT_EQ(r.ring.point(0).pos.x, 2.8f);
  // 0.29 is still within 0.1 of the key at 0.2 and moves the newest point again; 0.31 is beyond
  // it, so the count grows.
  r.addAt(0.29f);
  EXPECT_EQ(r.ring.count, 4);
  r.addAt(0.31f);
  EXPECT_EQ(r.ring.count, 5);
}

TEST(TrailRing, AZeroOrTinyStepMakesNoEndlessFillersAndAFullRingKeepsItsCapacity)
{
  // Steps and gaps that ask for far more fillers than fit: 1e-9 over 900 s is about 9e11 and 0.1
  // over 1000 s is 10000, against a capacity of 4. Steps of 0 and -1 give no usable count at all.
  const struct
  {
    float step, at;
  } cases[] = {{0, 5}, {-1, 5}, {1e-9f, 900}, {0.1f, 1000}};
  for (const auto &c : cases)
  {
    RingClock r(4, c.step);
    r.addAt(0);
    r.addAt(0.001f);
    r.addAt(c.at);
    EXPECT_LE(r.ring.count, 4) << c.step;
    // Whatever fillers are left out, the newest point must be the one just added.
    EXPECT_EQ(r.ring.point(0).time, c.at);
    for (int k : r.ring.keys)
      EXPECT_TRUE(k >= 0 && k < 4);
  }
}

TEST(TrailRing, PointsExpireFromTheTailAndTheClockWrapsAt1000WithoutChangingAges)
{
  RingClock r(32, 0.1f);
  // Points 0.11 apart are more than a step from each other; the last is at 1.1.
  for (int i = 0; i <= 10; i++)
    r.addAt(float(i) * 0.11f);
  const int before = r.ring.count;
  r.ring.expire(0.3f, 1); // clock 1.4: points of 0.4 and older expired, one of them stays
  EXPECT_LT(r.ring.count, before);
  EXPECT_GT(r.ring.point(r.ring.count - 2).time, 0.4f);
  EXPECT_LE(r.ring.point(r.ring.count - 1).time, 0.4f);

  std::vector<float> ages;
  // Clock and points move together by 998.55 (1.4 to 999.95), so ages are unchanged and the next
  // expire() crosses 1000. The saved ages already include its 0.1 s.
  r.ring.time = 999.95f;
  for (int i = 0; i < r.ring.count; i++)
    r.ring.point(i).time += 998.55f, ages.push_back(999.95f + 0.1f - r.ring.point(i).time);
  // 1000.05 wraps to 0.05. A life of 10 keeps every point, so the indices still match the saved
  // ages.
  r.ring.expire(0.1f, 10);
  EXPECT_NEAR(r.ring.time, 0.05f, 1e-3f);
  for (int i = 0; i < r.ring.count; i++)
    EXPECT_NEAR(r.ring.time - r.ring.point(i).time, ages[size_t(i)], 1e-3f);

  r.ring.expire(20, 10); // the newest expired too
  EXPECT_EQ(r.ring.count, 0);
  EXPECT_EQ(r.ring.time, 0);
}

TEST(TrailFx, IdsAreTakenForTheFrameAndFreedWhenTheNewestPointExpires)
{
  TrailFxDesc d;
  d.maxTrails = 2;
  d.length = 0.5f;
  auto fx = make<TrailFx>("TrailFx", trail_fx_blob(d));
  EXPECT_TRUE(fx->isSubOf(FX_CLASS_TRAIL) && fx->isSubOf(FX_CLASS_EFFECT));
  EXPECT_FALSE(fx->isSubOf(FX_CLASS_PARTICLE_SYSTEM));
  const float c[4] = {1, 1, 1, 1};
  // A pool of two gives ids 0 and 1, and the third request gets -1.
  EXPECT_EQ(fx->getNewTrailId(c, 0), 0);
  EXPECT_EQ(fx->getNewTrailId(c, 0), 1);
  EXPECT_EQ(fx->getNewTrailId(c, 0), -1);
  fx->update(0.1f);
  EXPECT_EQ(fx->getNewTrailId(c, 0), 0); // unused: free again
  fx->addTrailPoint(0, Point3(), Point3(1, 0, 0), Point3(0, 1, 0));
  fx->addTrailPoint(5, Point3(), Point3(), Point3()); // out of range: ignored
  fx->addTrailPoint(-1, Point3(), Point3(), Point3());
  fx->update(0.1f);
  EXPECT_EQ(fx->getNewTrailId(c, 0), 1); // 0 is live
  EXPECT_FLOAT_EQ(fx->trails[0].ring.point(0).pos.x, 0.1f); // drifted with its velocity
  // Five more steps make the point 0.6 s old, past the length of 0.5, which empties the ring and
  // frees id 0.
  for (int i = 0; i < 5; i++)
    fx->update(0.1f);
  EXPECT_EQ(fx->trails[0].ring.count, 0);
  EXPECT_EQ(fx->getNewTrailId(c, 0), 0);
}

TEST(TrailFx, RowsAlphaAndTheRingSizeFollowTheParameters)
{
  TrailFxDesc d;
  d.frames = 4;
  d.maxPoints = 1; // as 2: three points, step = length
  d.shader.shader = 1;
  d.intensity = 2;
  auto fx = make<TrailFx>("TrailFx", trail_fx_blob(d));
  const float c[4] = {0.5f, 0.25f, 1, 1};
  const int id = fx->getNewTrailId(c, 2);
  const TrailFxTrail &t = fx->trails[size_t(id)];
  // Row 2 of 4 covers v from 2 / 4 to 3 / 4.
  EXPECT_FLOAT_EQ(t.vStart, 0.5f);
  EXPECT_FLOAT_EQ(t.vEnd, 0.75f);
  EXPECT_EQ(t.alpha, 128); // 1 * 2 / 4
  EXPECT_EQ(t.ring.capacity(), 3);
  EXPECT_FLOAT_EQ(t.ring.step, d.length);
  EXPECT_EQ(t.color[1], 0.25f);
}

TEST(TrailFx, ALengthOfZeroNeverHangsAndItsPointsExpireAtOnce)
{
  TrailFxDesc d;
  // The length sets both the step between points and their lifetime, so zero tests the two
  // together.
  d.length = 0;
  auto fx = make<TrailFx>("TrailFx", trail_fx_blob(d));
  const float c[4] = {1, 1, 1, 1};
  const int id = fx->getNewTrailId(c, 0);
  for (int i = 0; i < 4; i++)
  {
    fx->addTrailPoint(id, Point3(float(i), 0, 0), Point3(), Point3());
    // Checked before update(), while the points just added are still in the ring.
    EXPECT_LE(fx->trails[0].ring.count, fx->trails[0].ring.capacity());
    fx->update(0.1f);
  }
  EXPECT_EQ(fx->trails[0].ring.count, 0);
}

// The drawing tests need a suite name of their own: googletest does not allow TEST and TEST_F
// under one name, and TrailFx and TrailFlowFx already use TEST.
class TrailDraw : public FxDevice
{};

TEST_F(TrailDraw, AScriptTrailIsDrawnAsAStripAlongItsPoints)
{
  TrailFxDesc d;
  // Longer than the 1.25 s simulated below, so no point expires.
  d.length = 10;
  auto fx = make<TrailFx>("TrailFx", trail_fx_blob(d));
  // make() loads without a resolver, so the texture is given by hand.
  fx->params.shader.texture = white;
  const float red[4] = {1, 0, 0, 1};
  const int id = fx->getNewTrailId(red, 0);
  for (int i = 0; i <= 4; i++)
  {
    // Points run from x = -0.6 to 0.6 with a half width of 0.2, so the strip covers y from -0.2 to
    // 0.2.
    fx->addTrailPoint(id, Point3(-0.6f + 0.3f * float(i), 0, 0.5f), Point3(), Point3(0, 0.2f, 0));
    fx->update(0.25f);
  }
  const float green[4] = {0, 1, 0, 1};
  const int one = fx->getNewTrailId(green, 0);
  fx->addTrailPoint(one, Point3(0, 0.6f, 0.5f), Point3(), Point3(0, 0.1f, 0)); // a single point: not drawn
  FxFrame f = draw([&] { fx->render(FX_STAGE_TRANSPARENT); });
  // Two probes on the strip, then one above its edge, one at the single point and one past its
  // end; the last three must stay black.
  EXPECT_PRED2(near_rgb, f.clip(0, 0), 0xFF0000u);
  EXPECT_PRED2(near_rgb, f.clip(-0.4f, 0.1f), 0xFF0000u);
  EXPECT_PRED2(near_rgb, f.clip(0, 0.4f), 0u);
  EXPECT_PRED2(near_rgb, f.clip(0, 0.6f), 0u);
  EXPECT_PRED2(near_rgb, f.clip(0.8f, 0), 0u);
  f = draw([&] { fx->render(FX_STAGE_OPAQUE); });
  EXPECT_PRED2(near_rgb, f.clip(0, 0), 0u);
}

TEST(TrailFlowFx, TheBurstStartsEveryTrailAndFinishedWaitsForEmptyRings)
{
  TrailFlowFxDesc d;
  d.maxTrails = 3;
  d.burst = true;
  d.headLife = 0.2f;
  d.duration = 0.3f;
  d.stripes = 4;
  auto fx = make<TrailFlowFx>("TrailFlowFx", trail_flow_fx_blob(d));
  EXPECT_TRUE(fx->isSubOf(FX_CLASS_PARTICLE_SYSTEM));
  uint8_t finished = 0;
  // No ring holds a point before the first update, so the effect counts as finished although its
  // burst is still to come.
  fx->getParam(HUID_FINISHED, &finished);
  EXPECT_TRUE(finished);
  fx->update(0.05f);
  for (const FlowTrail &t : fx->trails)
  {
    EXPECT_GT(t.ring.count, 0);
    // Four stripes make each a quarter of the texture, starting at a whole multiple of 0.25.
    EXPECT_FLOAT_EQ(t.stripeV1 - t.stripeV0, 0.25f);
    EXPECT_FLOAT_EQ(t.stripeV0 * 4, float(int(t.stripeV0 * 4)));
  }
  fx->update(0.2f); // heads stopped, points still live
  fx->getParam(HUID_FINISHED, &finished);
  EXPECT_FALSE(finished);
  for (int i = 0; i < 10; i++)
    fx->update(0.1f);
  fx->getParam(HUID_FINISHED, &finished);
  EXPECT_TRUE(finished);
  uint8_t on = 1;
  fx->setParam(HUID_BURST, &on); // re-armed
  fx->update(0.05f);
  fx->getParam(HUID_FINISHED, &finished);
  EXPECT_FALSE(finished);
}

TEST(TrailFlowFx, RatesAndABusyPoolLeaveNoBacklog)
{
  TrailFlowFxDesc d;
  d.maxTrails = 4;
  d.headLife = 3;
  d.duration = 1;
  auto fx = make<TrailFlowFx>("TrailFlowFx", trail_flow_fx_blob(d));
  // 4 trails / (3 + 1) s = 1 a second.
  EXPECT_FLOAT_EQ(fx->baseRate, 1);
  float life = 1;
  fx->setParam(HUID_LIFE, &life); // 4 / 2 = 2, but no more than the base rate
  EXPECT_FLOAT_EQ(fx->spawnRate, 1);
  // 4 / (7 + 1) = 0.5 is below the base rate, so it is taken as it is.
  life = 7;
  fx->setParam(HUID_LIFE, &life);
  EXPECT_FLOAT_EQ(fx->spawnRate, 0.5f);
  auto *e = static_cast<BaseParticleEmitter *>(fx->getParam(HUID_EMITTER, nullptr));
  // The first call fills all four trails and the second finds none free: its count of 5 is cut to
  // 1 instead of being saved up.
  fx->emitParticles(e, 4);
  fx->emitParticles(e, 5);
  EXPECT_LE(fx->spawnAcc, 1);
  // Without an emitter the call does nothing. Each ring still holds just the point from its start,
  // since no update has run.
  fx->emitParticles(nullptr, 5);
  for (const FlowTrail &t : fx->trails)
    EXPECT_EQ(t.ring.count, 1);
}

TEST_F(TrailDraw, ATrailFlowDrawsItsRibbonBehindTheHead)
{
  TrailFlowFxDesc d;
  d.maxTrails = 1;
  d.burst = true;
  d.headLife = 0.8f;
  d.duration = 5;
  d.segments = 50; // a key point every 0.1 s
  d.velocity[0] = 1; // points drift right of the emitter
  d.scale = 0.15f;
  d.color.color = 0xFF00FF00;
  d.color.intensity = 4;
  auto fx = make<TrailFlowFx>("TrailFlowFx", trail_flow_fx_blob(d));
  fx->texture = white;
  TMatrix at = TMatrix::IDENT;
  at.col[3] = Point3(-0.5f, 0, 0.5f);
  fx->setParam(HUID_EMITTER_TM, &at);
  for (int i = 0; i < 10; i++)
    fx->update(0.1f);
  ASSERT_GT(fx->trails[0].ring.count, 2);
  FxFrame f = draw([&] { fx->render(FX_STAGE_TRANSPARENT); });
  // Points move right from the emitter at x = -0.5, so -0.2 and 0.1 lie on the ribbon; y = 0.4 is
  // above it and x = -0.8 is on the emitter's far side.
  EXPECT_PRED2(near_rgb, f.clip(-0.2f, 0), 0x00FF00u);
  EXPECT_PRED2(near_rgb, f.clip(0.1f, 0), 0x00FF00u);
  EXPECT_PRED2(near_rgb, f.clip(-0.2f, 0.4f), 0u);
  EXPECT_PRED2(near_rgb, f.clip(-0.8f, 0), 0u);
}
