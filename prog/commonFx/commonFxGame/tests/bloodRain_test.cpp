// Blood (bursts against the pool, the splash moment before landing, floors, walls and ceilings
// through a test tracer, atlas frames with ties to even, reloads, the decal hook) and rain (the
// rate from the pool and the fall time, landing without a tracer, the landing clip of the streak,
// a turned frame), simulated on a fake clock and drawn headless.
#include "fxDrawFixture.h"
#include "fxTracer.h"

#include "bloodPs.h"
#include "commonFxFactories.h"
#include "rainPs.h"

#include <effectWriter.h>
#include <fx/mvu_effectFactory.h>

#include <memory>

namespace
{
// The cast is unchecked, so cls must name a class whose factory makes an Fx.
template <class Fx>
std::unique_ptr<Fx> make(const char *cls, const Bytes &blob)
{
  std::unique_ptr<Fx> fx(static_cast<Fx *>(find_common_fx_factory(cls)->create()));
  fx->loadParamsData(blob.data(), int(blob.size()), nullptr);
  return fx;
}

// Counts the records in use. A pool keeps its size, and a record whose life has run down to 0 is
// free.
template <class T>
int live(const std::vector<T> &pool)
{
  int n = 0;
  for (const T &r : pool)
    n += r.life > 0;
  return n;
}

// Thrown straight down from 1 above the floor.
std::unique_ptr<BloodFx> dropper(const char *cls, const BloodPsDesc &d, PlaneTracer *tracer)
{
  // Both class names make a BloodFx but read different blobs, hence the choice of writer. The
  // tracer may be null; it stays with the test, which has to keep it alive as long as the effect
  // is used.
  auto fx = make<BloodFx>(cls, std::string(cls) == "BloodPs" ? blood_ps_blob(d) : blood2_ps_blob(d));
  Point3 pos(0, 1, 0), dir(0, -1, 0);
  fx->setParam(HUID_SPAWN_POS, &pos);
  fx->setParam(HUID_SPAWN_DIR, &dir);
  fx->setParam(HUID_RAYTRACER, tracer);
  return fx;
}

// Each call is one burst; the amount goes in by pointer and isn't a rate.
void spawn(BaseEffectObject &fx, float amount) { fx.setParam(HUID_SPAWN, &amount); }

// Counts the decals reported and keeps the atlas corner of the last one.
struct Decals final : public BloodDecalCallback
{
  int calls = 0;
  Point2 corner;
  void addDecal(const BloodSplash &, const Point3 &, const Point3 &, const Point2 &, const Point2 &uvCorner, E3DCOLOR,
    TextureId) override
  {
    calls++;
    corner = uvCorner;
  }
};
} // namespace

TEST(FxDrops, FallTimesFramesAndFloorAxes)
{
  // Solves distance = v * t + g * t * t / 2: from rest, 5 = 10 * t * t / 2 gives 1. An
  // upward-positive speed of -1 covers 2 in 2. With neither speed nor gravity the drop never
  // lands, and the answer is 0.
  EXPECT_FLOAT_EQ(fx_fall_time(0, 5, 10), 1);
  EXPECT_FLOAT_EQ(fx_fall_time(-1, 2, 0), 2);
  EXPECT_EQ(fx_fall_time(0, 2, 0), 0);
  // 4 x 2 atlas: frame 1 at the start (-0.5 rounds to 0), 7 near the end; ties go to even.
  const struct
  {
    float t;
    int frame;
  } frames[] = {{0, 1}, {1.f / 7, 1}, {0.5f, 4}, {3.f / 7, 3}, {0.99f, 7}};
  // The frames follow 1 + round(7 * t - 0.5): 0.5 gives 3 and so frame 4, while 3/7 gives 2.5,
  // which goes to the even 2 and so frame 3.
  for (const auto &f : frames)
    EXPECT_EQ(fx_splash_frame(f.t, 8), f.frame) << f.t;
  // An atlas of one frame has only frame 0 to show.
  EXPECT_EQ(fx_splash_frame(0.5f, 1), 0);
  Point3 u, v;
  fx_floor_axes(Point3(0, 1, 0), 0, 2, u, v);
  EXPECT_NEAR(u * Point3(0, 1, 0), 0, 1e-2f);
  EXPECT_NEAR(v * Point3(0, 1, 0), 0, 1e-2f);
  EXPECT_NEAR(u.length(), 2, 1e-3f);
  // The cross product of the axes points along the normal, so the splash faces away from the
  // floor.
  EXPECT_NEAR((u % v).normalized().y, 1, 1e-3f);
}

TEST(BloodPs, BurstsThrowWholeDropsWhilethePoolHasRoom)
{
  BloodPsDesc d;
  d.maxDrops = 3;
  PlaneTracer floor;
  auto fx = dropper("BloodPs", d, &floor);
  spawn(*fx, 0.99f);
  EXPECT_EQ(live(fx->drops), 0);
  // Gives 2 drops, not 3: the 0.99 of the burst before is dropped, not carried over.
  spawn(*fx, 2.7f);
  EXPECT_EQ(live(fx->drops), 2);
  // Only one of the three places is free, so one of the three drops is made.
  spawn(*fx, 3);
  EXPECT_EQ(live(fx->drops), 3);
  spawn(*fx, 1e9f); // a full pool ends the burst
  EXPECT_EQ(live(fx->drops), 3);
  EXPECT_FALSE(fx->isSubOf(FX_CLASS_PARTICLE_SYSTEM));

  auto twice = dropper("BloodPs", d, nullptr);
  Point3 longDir(0, -2, 0);
  twice->setParam(HUID_SPAWN_DIR, &longDir);
  spawn(*twice, 1);
  // The direction isn't normalized; its length scales the speed.
  EXPECT_FLOAT_EQ(twice->drops[0].vel.y, -2);
  EXPECT_EQ(twice->drops[0].normal, Point3()); // no tracer: no splash
}

TEST(BloodPs, ADropSplashesItsLeadBeforeLandingAtTheRaisedImpactPoint)
{
  BloodPsDesc d;
  d.speed = 0;
  d.gravity = 2; // from 1 above the floor: life 1
  d.splashLead = 0.25f;
  d.splashOffset = 0.1f;
  PlaneTracer floor;
  auto fx = dropper("BloodPs", d, &floor);
  spawn(*fx, 1);
  ASSERT_NEAR(fx->drops[0].life, 1, 1e-2f);
  // The path is traced once, when the drop is made; the updates below use that result.
  EXPECT_EQ(floor.calls, 1);
  // The splash is due at 1 - 0.25 = 0.75. The steps reach 0.5, 0.7, 0.8 and 1.1, so it appears in
  // the third. The last step ends the drop but adds no second splash.
  const struct
  {
    float dt;
    int splashes;
  } steps[] = {{0.5f, 0}, {0.2f, 0}, {0.1f, 1}, {0.3f, 1}};
  for (const auto &s : steps)
  {
    fx->update(s.dt);
    EXPECT_EQ(live(fx->splashes), s.splashes);
  }
  EXPECT_EQ(live(fx->drops), 0);
  EXPECT_NEAR(fx->splashes[0].pos.y, 0.1f, 1e-4f);

  // A lead of 2 puts the moment before the birth of the drop, which then never splashes. A lead
  // equal to the life of 1 puts it at the birth, and the first update makes the splash.
  const struct
  {
    float lead;
    int splashes;
  } leads[] = {{2, 0}, {1, 1}};
  for (const auto &l : leads)
  {
    d.splashLead = l.lead;
    auto other = dropper("BloodPs", d, &floor);
    spawn(*other, 1);
    other->update(0.01f);
    EXPECT_EQ(live(other->splashes), l.splashes) << l.lead;
  }
}

TEST(BloodPs, FloorsAndCeilingsSplashWallsOnlyForTheSecondKind)
{
  BloodPsDesc d;
  d.speed = 0;
  d.gravity = 2;
  d.floorFrames = 3;
  d.wallFrames = 2;
  d.maxSplashes = 20;
  // The first kind skips a surface with a level normal, which is a wall, but accepts one facing
  // straight down as well as up.
  const struct
  {
    const char *cls;
    Point3 normal;
    int splashes;
  } cases[] = {{"BloodPs", {1, 0, 0}, 0}, {"BloodPs", {0, -1, 0}, 1}, {"BloodPs", {0, 1, 0}, 1},
    {"Blood2Ps", {1, 0, 0}, 1}, {"Blood2Ps", {0, 1, 0}, 1}};
  for (const auto &c : cases)
  {
    PlaneTracer t;
    // Sets the normal that the tracer reports for the hit, be it floor, wall or ceiling.
    t.ceilingNormal = c.normal;
    auto fx = dropper(c.cls, d, &t);
    spawn(*fx, 1);
    fx->update(0.97f); // past the splash moment, before the splash's own life ends
    EXPECT_EQ(live(fx->splashes), c.splashes) << c.cls << " " << c.normal.x;
  }

  PlaneTracer wall, floor;
  wall.ceilingNormal = Point3(1, 0, 0);
  auto walls = dropper("Blood2Ps", d, &wall), floors = dropper("Blood2Ps", d, &floor);
  // Indexed by frame. The floor frames are 1 to 3 and the wall frames follow as 4 and 5; frame 0
  // is never a splash.
  int seen[6] = {};
  for (int i = 0; i < 30; i++)
  {
    spawn(*walls, 1);
    spawn(*floors, 1);
    walls->update(0.97f);
    floors->update(0.97f);
    for (int k = 0; k < 20; k++)
    {
      const BloodSplash &w = walls->splashes[size_t(k)], &f = floors->splashes[size_t(k)];
      if (w.life > 0) // made in this step: the older ones are gone
      {
        EXPECT_TRUE(w.frame == 4 || w.frame == 5) << w.frame;
        EXPECT_NEAR(w.axisU.y, 0, 1e-6f); // across the wall, level
        EXPECT_LT(w.axisV.y, -0.19f);     // down the wall
        seen[w.frame]++;
      }
      if (f.life > 0)
      {
        EXPECT_TRUE(f.frame >= 1 && f.frame <= 3) << f.frame;
        seen[f.frame]++;
      }
    }
    // Takes the drops past their life of 1, so that the next round starts with new ones.
    walls->update(0.1f);
    floors->update(0.1f);
  }
  // If frames are equally likely, 30 throws miss one of three with a chance of about 3 * (2/3)^30,
  // some 0.00002.
  for (int frame = 1; frame <= 5; frame++)
    EXPECT_GT(seen[frame], 0) << frame;
}

TEST(BloodPs, AReloadKeepsThePoolsOnlyWithTheSameSizes)
{
  BloodPsDesc d;
  PlaneTracer floor;
  auto fx = dropper("BloodPs", d, &floor);
  spawn(*fx, 2);
  // A setting that doesn't size a pool: the running drops stay and the new speed applies to later
  // ones.
  d.speed = 3;
  Bytes same = blood_ps_blob(d);
  fx->loadParamsData(same.data(), int(same.size()), nullptr);
  EXPECT_EQ(live(fx->drops), 2);
  EXPECT_EQ(fx->speed, 3);
  d.maxSplashes = 9;
  Bytes other = blood_ps_blob(d);
  fx->loadParamsData(other.data(), int(other.size()), nullptr);
  EXPECT_EQ(live(fx->drops), 0);
  // The quads have a place for each drop and each splash, here 8 + 9, and are resized with the
  // pools.
  EXPECT_EQ(fx->quads.size(), 17u);
}

TEST(RainPs, TheRateUsesThePoolOverTheFallTime)
{
  RainPsDesc d;
  d.maxDrops = 100;
  d.fallDist = 2; // 2 s at 1 per second
  auto fx = make<RainPs>("RainPs", rain_ps_blob(d));
  // 100 drops over a fall of 2 s: at this rate the pool is just used up when the first drop lands.
  EXPECT_FLOAT_EQ(fx->baseRate, 50);
  fx->update(0.1f);
  EXPECT_EQ(live(fx->drops), 5);
  float half = 0.5f;
  fx->setParam(HUID_SPAWN_RATE, &half);
  fx->update(0.2f);
  // Half the rate is 25 per second, so 0.2 s adds 5 to the 5 drops still falling.
  EXPECT_EQ(live(fx->drops), 10);
  d.fallDist = 3; // another fall time: the pools start again
  const Bytes other = rain_ps_blob(d);
  fx->loadParamsData(other.data(), int(other.size()), nullptr);
  EXPECT_EQ(live(fx->drops), 0);
  EXPECT_EQ(fx->spawnAcc, 0);

  d.velocity[1] = 0;
  // Drops that never fall have no fall time to divide by; the rate is then 0.
  EXPECT_EQ(make<RainPs>("RainPs", rain_ps_blob(d))->baseRate, 0);
  fx->setParam(HUID_EMITTER, nullptr);
  fx->setParam(HUID_SPAWN_RATE, &half);
  fx->update(1); // the accumulator drains without an emitter
  // Whole drops are taken off even though none can be made, so no burst follows once an emitter is
  // back.
  EXPECT_LT(fx->spawnAcc, 1);
  EXPECT_EQ(live(fx->drops), 0);
}

TEST(RainPs, WithoutATracerDropsSplashFallDistBelowOnALevelPlaneAlongTheTurnedAxis)
{
  RainPsDesc d;
  d.fallDist = 2;
  d.maxDrops = 4;
  d.splashOffset = 0.1f;
  d.splashLife = 5;
  auto fx = make<RainPs>("RainPs", rain_ps_blob(d));
  TMatrix turned = TMatrix::IDENT; // local -y along world +x
  turned.col[0] = Point3(0, 1, 0);
  turned.col[1] = Point3(-1, 0, 0);
  turned.col[3] = Point3(0, 5, 0);
  fx->setParam(HUID_TM, &turned);
  // 4 drops over 2 s is 2 per second, so this step makes exactly one.
  fx->update(0.5f);
  ASSERT_EQ(live(fx->drops), 1);
  fx->update(1.6f);
  ASSERT_EQ(live(fx->splashes), 1);
  const BloodSplash &s = fx->splashes[0];
  // The drop travels 2 along world +x, yet the offset of 0.1 lifts the splash along world y, from
  // 5 to 5.1.
  EXPECT_NEAR(s.pos.x, 2, 1e-4f);
  EXPECT_NEAR(s.pos.y, 5.1f, 1e-4f);
  EXPECT_NEAR(s.axisU.y, 0, 1e-3f); // lengths use the fast square root
  EXPECT_NEAR(s.axisV.y, 0, 1e-3f);
}

class DropDraw : public FxDevice
{};

TEST_F(DropDraw, ABloodSplashOnAWallFacingTheCameraIsDrawnAndReported)
{
  BloodPsDesc d;
  d.speed = 5;
  d.gravity = 0.1f;
  d.maxSlope = 30;
  d.splashLead = 0.1f;
  d.splashOffset = 0.01f;
  d.splashLife = 10;
  d.splashSize.scale = 0.3f;
  d.splashColor.color = 0xFFFF0000;
  auto fx = make<BloodFx>("Blood2Ps", blood2_ps_blob(d));
  fx->shader.texture = white;
  PlaneTracer wall;
  wall.floorY = -100;
  // Puts the floor out of reach, so the wall at 0.5 is what the drop hits.
  wall.wallZ = 0.5f;
  Point3 pos(0, 0, 0), dir(0, 0, 1);
  fx->setParam(HUID_SPAWN_POS, &pos);
  fx->setParam(HUID_SPAWN_DIR, &dir);
  fx->setParam(HUID_RAYTRACER, &wall);
  Decals decals;
  fx->setParam(HUID_DECAL_CALLBACK, &decals);
  spawn(*fx, 1);
  const float life = fx->drops[0].life;
  fx->update(life - 0.05f);
  ASSERT_EQ(live(fx->splashes), 1);
  fx->update(0.1f);
  const Point3 at = fx->splashes[0].pos;
  // The offset moves the splash off the wall towards the thrower: 0.5 - 0.01.
  EXPECT_NEAR(at.z, 0.49f, 1e-3f);
  FxFrame f = draw([&] { fx->render(FX_STAGE_TRANSPARENT); });
  EXPECT_PRED2(near_rgb, f.clip(at.x, at.y), 0xFF0000u);
  EXPECT_PRED2(near_rgb, f.clip(at.x + 0.2f, at.y - 0.2f), 0xFF0000u);
  EXPECT_PRED2(near_rgb, f.clip(at.x + 0.5f, at.y), 0u);
  EXPECT_EQ(decals.calls, 0);
  fx->update(6); // past half its life: reported once
  fx->buildQuads();
  fx->buildQuads();
  // Reported once although the quads were built twice; the splash lives on after the report.
  EXPECT_EQ(decals.calls, 1);
  EXPECT_EQ(decals.corner, Point2(1, 1));
}

TEST_F(DropDraw, RainStreaksShortenTowardsTheLandingHeightAndSplashesAreDrawn)
{
  RainPsDesc d;
  d.fallDist = 1;
  d.maxDrops = 1;
  d.dropLength.scale = 0.4f; // streak of 0.8
  d.dropWidth.scale = 0.1f;
  d.dropColor = 0xFF00FF00;
  auto fx = make<RainPs>("RainPs", rain_ps_blob(d));
  fx->shader.texture = white;
  TMatrix at = TMatrix::IDENT;
  at.col[3] = Point3(0, 0.5f, 0.5f);
  fx->setParam(HUID_TM, &at);
  // The rate is 1 drop per second, so the step of 0.01 brings this to 1.009 and makes the one
  // drop.
  fx->spawnAcc = 0.999f;
  fx->update(0.01f); // one drop, 0.01 s old
  ASSERT_EQ(live(fx->drops), 1);
  // The ages are 0.01, 0.51 and 0.96, which leave 0.99, 0.49 and 0.04 to fall. The streak is the
  // smaller of its own 0.8 and that rest, so it never reaches below the landing height.
  const struct
  {
    float dt, length;
  } steps[] = {{0, 0.8f}, {0.5f, 0.49f}, {0.45f, 0.04f}};
  for (const auto &s : steps)
  {
    fx->update(s.dt);
    fx->buildQuads();
    EXPECT_NEAR(fx->quads[0].axisB.length() * 2, s.length, 3e-3f) << s.dt;
  }
  float none = 0; // no more drops
  fx->setParam(HUID_SPAWN_RATE, &none);
  // At this age the drop is at 0.5 - 0.2 = 0.3, and its streak reaches down to -0.5.
  fx->drops[0].age = 0.2f;
  FxFrame f = draw([&] { fx->render(FX_STAGE_TRANSPARENT); });
  EXPECT_PRED2(near_rgb, f.clip(0, 0.0f), 0x00FF00u); // 0.3 down from the emitter, streak below it
  EXPECT_PRED2(near_rgb, f.clip(0, -0.3f), 0x00FF00u);
  EXPECT_PRED2(near_rgb, f.clip(0, 0.5f), 0u);
  EXPECT_PRED2(near_rgb, f.clip(0.3f, 0), 0u);
}
