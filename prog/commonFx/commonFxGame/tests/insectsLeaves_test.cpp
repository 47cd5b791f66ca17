// Insects (segments joined in position and velocity, an emitter of no extent, reloads, the alpha of
// the additive modes, the cube without an emitter) and leaves (the spawn rate, swings cut short and
// landing on the level, a swing of no duration, the fades), on a fake clock and drawn headless.
#include "fxDrawFixture.h"
#include "fxTracer.h"

#include "commonFxFactories.h"
#include "insectsPs.h"
#include "leavesPs.h"

#include <effectWriter.h>
#include <fx/mvu_effectFactory.h>

#include <cmath>
#include <memory>

namespace
{
template <class Fx>
std::unique_ptr<Fx> make(const char *cls, const Bytes &blob)
{
  // The cast is unchecked, so the name must belong to the class Fx.
  std::unique_ptr<Fx> fx(static_cast<Fx *>(find_common_fx_factory(cls)->create()));
  // No resolver is passed, which is why the drawing tests set the texture by hand.
  fx->loadParamsData(blob.data(), int(blob.size()), nullptr);
  return fx;
}

bool finite(const Point3 &p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

void expect_near(const Point3 &a, const Point3 &b, float eps)
{
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

int live(const LeavesPs &fx)
{
  // The pool keeps its slots, and a leaf whose life is not above 0 counts as a free one.
  int n = 0;
  for (const LeafParticle &l : fx.leaves)
    n += l.life > 0;
  return n;
}
} // namespace

TEST(InsectsPs, SegmentsJoinInPositionAndVelocityAndStayInsideTheEmitter)
{
  InsectsPsDesc d;
  d.count = 3;
  auto fx = make<InsectsPs>("InsectsPs", insects_ps_blob(d));
  ASSERT_EQ(fx->insects.size(), 3u);
  int joins = 0;
  for (int step = 0; step < 200; step++)
  {
    // This has to be a copy: the update changes the insect in place, and the end of the old
    // segment is needed afterwards.
    const Insect before = fx->insects[0];
    fx->update(0.05f);
    const Insect &after = fx->insects[0];
    // A time of exactly 0 after an update marks a segment that has just begun. Only then are the
    // old end and the new start compared.
    if (after.time == 0)
    {
      joins++;
      expect_near(after.at(0), before.at(before.duration), 1e-3f);
      expect_near(after.velocityAt(0), before.velocityAt(before.duration), 1e-3f);
      EXPECT_LE(after.at(after.duration).length(), 1.001f); // the target lies in the unit sphere
    }
  }
  // Makes sure the comparisons above really ran; with no joins the loop would pass without
  // checking anything.
  EXPECT_GT(joins, 2);
  // The clone must carry over everything the motion depends on, so that both swarms stay identical
  // after the same step.
  std::unique_ptr<BaseEffectObject> twin(fx->clone());
  twin->update(0.05f);
  fx->update(0.05f);
  EXPECT_EQ(static_cast<InsectsPs *>(twin.get())->insects[1].at(0.1f), fx->insects[1].at(0.1f));
}

TEST(InsectsPs, AnEmitterWithoutExtentKeepsTheSwarmFinite)
{
  InsectsPsDesc d;
  d.emitter.radius = 0;
  d.count = 2;
  auto fx = make<InsectsPs>("InsectsPs", insects_ps_blob(d));
  for (int i = 0; i < 50; i++)
  {
    fx->update(0.3f);
    for (const Insect &in : fx->insects)
    {
      EXPECT_TRUE(finite(in.at(in.time)));
      // Positions within a segment depend on its duration, so it must stay positive even where
      // there is no distance to fly.
      EXPECT_GT(in.duration, 0);
    }
  }
}

TEST(InsectsPs, ReloadsAlphaAndTheCubeWithoutAnEmitter)
{
  InsectsPsDesc d;
  d.count = 2;
  d.shader = 1;
  // In this mode the alpha is intensity / 4 * 255, limited to 255: 2 gives 127.5, rounded to 128,
  // and 10 stops at 255. With shader 0, below, the colour keeps its own alpha of 0x80.
  const struct
  {
    float intensity;
    uint32_t alpha;
  } cases[] = {{4, 255}, {10, 255}, {0, 0}, {2, 128}};
  for (const auto &c : cases)
  {
    d.intensity = c.intensity;
    EXPECT_EQ(make<InsectsPs>("InsectsPs", insects_ps_blob(d))->drawColor.a(), c.alpha) << c.intensity;
  }
  d.shader = 0;
  d.color = 0x80112233;
  auto fx = make<InsectsPs>("InsectsPs", insects_ps_blob(d));
  EXPECT_EQ(fx->drawColor.u, 0x80112233u);
  // Reloading with the same count must leave the running insects alone, while a count of 0 empties
  // the swarm.
  const Point3 kept = fx->insects[0].d;
  fx->update(0.01f);
  const Bytes same = insects_ps_blob(d);
  fx->loadParamsData(same.data(), int(same.size()), nullptr);
  EXPECT_EQ(fx->insects[0].d, kept);
  d.count = 0;
  const Bytes none = insects_ps_blob(d);
  fx->loadParamsData(none.data(), int(none.size()), nullptr);
  EXPECT_TRUE(fx->insects.empty());

  d.count = 4;
  auto cube = make<InsectsPs>("InsectsPs", insects_ps_blob(d));
  cube->setParam(HUID_EMITTER, nullptr);
  for (int i = 0; i < 100; i++)
  {
    cube->update(0.5f);
    const Insect &in = cube->insects[0];
    const Point3 target = in.at(in.duration);
    // Without an emitter each coordinate is bounded on its own, so a target may lie outside the
    // unit sphere, in a corner of the cube.
    EXPECT_TRUE(std::fabs(target.x) <= 1.001f && std::fabs(target.y) <= 1.001f && std::fabs(target.z) <= 1.001f);
  }
}

TEST(LeavesPs, TheRateUsesThePoolOverTheLifeAndLeavesLandOnTheLevel)
{
  LeavesPsDesc d;
  d.count = 4;
  // The rate is count / lifeTime, so a life of 0 must give no leaves at all and not an infinite
  // rate.
  d.lifeTime = 0;
  auto none = make<LeavesPs>("LeavesPs", leaves_ps_blob(d));
  none->update(10);
  EXPECT_EQ(live(*none), 0);

  d.lifeTime = 20;
  d.count = 1;
  d.drop = 0.2f;
  d.swingDist = 0.3f;
  auto fx = make<LeavesPs>("LeavesPs", leaves_ps_blob(d));
  // One leaf over 20 seconds is 1 / 20 = 0.05 per second.
  EXPECT_FLOAT_EQ(fx->spawnRate, 0.05f);
  PlaneTracer floor;
  floor.floorY = -0.5f;
  fx->setParam(HUID_RAYTRACER, &floor);
  // A full unit in the accumulator spawns a leaf at the next update, without waiting 20 seconds.
  fx->spawnAccum = 1;
  fx->update(0.01f);
  ASSERT_EQ(live(*fx), 1);
  const LeafParticle &l = fx->leaves[0];
  float lastY = l.at(0).y;
  // At most 40 * 0.25 = 10 seconds pass, so the leaf cannot die of its 20-second life before it
  // lands.
  for (int i = 0; i < 40 && !l.landed; i++)
  {
    fx->update(0.25f);
    const float y = l.pos0.y;
    EXPECT_LE(y, lastY + 1e-5f);
    lastY = y;
  }
  ASSERT_TRUE(l.landed);
  // The third swing from 0 hits the floor at 0.1 / 0.2 of its drop: half its duration (the floor).
  EXPECT_NEAR(l.segDuration, 0.25f, 1e-3f);
  for (int i = 0; i < 8; i++)
    fx->update(0.25f);
  const Point3 rest = l.at(fx->swingCurve.value(1));
  // The leaf rests 0.01 above the floor at -0.5.
  EXPECT_NEAR(rest.y, -0.49f, 1e-3f);
  fx->update(0.25f);
  // Exact equality: a landed leaf must not begin another swing.
  EXPECT_EQ(l.at(fx->swingCurve.value(1)), rest);
  EXPECT_TRUE(std::isfinite(l.q1.w));
}

TEST(LeavesPs, ASwingOfNoDurationEndsTheFallWhereItIs)
{
  for (float swingTime : {0.f, -1.f})
  {
    LeavesPsDesc d;
    d.count = 1;
    d.swingTime = swingTime;
    auto fx = make<LeavesPs>("LeavesPs", leaves_ps_blob(d));
    fx->spawnAccum = 1;
    for (int i = 0; i < 10; i++)
    {
      fx->update(0.1f);
      const LeafParticle &l = fx->leaves[0];
      // The next line divides by this duration, so a swing time of 0 or -1 must not reach it
      // unchanged.
      EXPECT_GT(l.segDuration, 0);
      EXPECT_TRUE(finite(l.at(fx->swingCurve.value(l.segTime / l.segDuration))));
      EXPECT_TRUE(l.landed);
    }
  }
}

class LeafDraw : public FxDevice
{};

TEST_F(LeafDraw, LeavesFadeInAndOutAndAreDrawnSeenFromAbove)
{
  LeavesPsDesc d;
  d.count = 1;
  d.lifeTime = 4;
  d.fadeIn = 1;
  d.fadeOut = 1;
  d.size = 0.3f;
  d.drop = 0;
  d.swingDist = 0.01f;
  // With no drop and a very long, short-reaching swing the leaf hardly moves, so only its alpha
  // changes.
  d.swingTime = 100;
  auto fx = make<LeavesPs>("LeavesPs", leaves_ps_blob(d));
  fx->texture = white;
  fx->spawnAccum = 1;
  fx->update(0.001f);
  ASSERT_EQ(live(*fx), 1);
  // Looking down: world x and z are the clip coordinates, depth 0.5 - y.
  Matrix44 down = Matrix44::ZERO;
  down.m[0][0] = 1;
  down.m[1][2] = -1;
  down.m[2][1] = 1;
  down.m[3][2] = 0.5f;
  down.m[3][3] = 1;
  Driver3d::settm(Driver3d::TM_VIEW, &down);
  // The times add up to ages 0, 0.5, 1.5, 3 and 3.5 of a life of 4. At 0.5 the leaf is half faded
  // in; at 3.5 it has 0.5 of its last second left, so it is at half again. The tolerance of 2
  // absorbs the first 0.001 s and the rounding.
  const struct
  {
    float dt;
    int alpha; // about
  } steps[] = {{0, 0}, {0.5f, 128}, {1, 255}, {1.5f, 255}, {0.5f, 128}};
  for (const auto &s : steps)
  {
    fx->update(s.dt);
    fx->buildQuads();
    EXPECT_NEAR(int(fx->quads[0].color.a()), s.alpha, 2) << fx->leaves[0].life;
  }
  // Mid-life, away from both fades, so the leaf is drawn fully opaque.
  fx->leaves[0].life = 2;
  FxFrame f = draw([&] { fx->render(FX_STAGE_TRANSPARENT); });
  EXPECT_PRED2(near_rgb, f.clip(0, 0), 0xFFFFFFu);
  EXPECT_PRED2(near_rgb, f.clip(0.7f, 0.7f), 0u);
}

TEST_F(LeafDraw, InsectsAreDrawnFacingTheCamera)
{
  InsectsPsDesc d;
  d.count = 1;
  d.size = 0.2f;
  // With no extent the insect stays at the matrix's origin, which makes its place on the screen
  // known.
  d.emitter.radius = 0;
  d.color = 0xFF00FF00;
  auto fx = make<InsectsPs>("InsectsPs", insects_ps_blob(d));
  fx->texture = white;
  TMatrix at = TMatrix::IDENT;
  at.col[3] = Point3(0.3f, -0.2f, 0.5f);
  fx->setParam(HUID_TM, &at);
  fx->update(0.1f);
  FxFrame f = draw([&] { fx->render(FX_STAGE_TRANSPARENT); });
  EXPECT_PRED2(near_rgb, f.clip(0.3f, -0.2f), 0x00FF00u);
  // This point is 0.15 from the centre on both axes, still within a quad that reaches 0.2 to each
  // side.
  EXPECT_PRED2(near_rgb, f.clip(0.45f, -0.05f), 0x00FF00u);
  EXPECT_PRED2(near_rgb, f.clip(-0.3f, -0.2f), 0u);
}
