// The level effects pool: entries from the file (missing resources give none), starts up to the
// instance count, reuse within minDistance, placement, burst instances that finish, the weather's
// first call winning, the rain rate switching rain off while the flare goes on, the car
// surface sampler giving up on a car no ray hits, and splashes only on the car's upward points.
#include "gameFxTest.h"

#include <fakeCar.h>
#include <fx/mvu_gameView.h>
#include <fxPool.h>

namespace
{
class FxPoolTest : public GameFxFolder
{
protected:
  void TearDown() override
  {
    delete fx_pool;
    fx_pool_hooks = FxPoolHooks{};
  }
  // An entry of count recording instances.
  static FxPoolEntry &add_entry(FxPool &pool, const char *name, int count)
  {
    FxPoolEntry &e = pool.entries.emplace_back();
    e.name = name;
    for (int i = 0; i < count; i++)
      e.instances.push_back(new FxPoolInstance{new RecordingFx, false, Point3()});
    return e;
  }
  static RecordingFx &fx(FxPoolInstance *i) { return *static_cast<RecordingFx *>(i->effect); }
  static TMatrix at(float x, float y, float z)
  {
    TMatrix tm = TMatrix::IDENT;
    tm.col[3] = Point3(x, y, z);
    return tm;
  }
};
} // namespace

TEST_F(FxPoolTest, EntriesComeFromTheFileInOrder)
{
  write_config("fxPool.blk", "fire{ resource:t=\"no_such_fx\"; effectsCount:i=3; minDistance:r=5; }\nsmoke{}\n");
  auto *pool = new FxPool(get_fx_ray_tracer());
  EXPECT_EQ(fx_pool, pool);
  ASSERT_EQ(pool->entries.size(), 2u);
  EXPECT_EQ(pool->findEntry("fire"), 0);
  EXPECT_EQ(pool->findEntry("smoke"), 1);
  EXPECT_EQ(pool->findEntry("Smoke"), -1);
  EXPECT_EQ(pool->findEntry(nullptr), -1);
  EXPECT_FLOAT_EQ(pool->entries[0].minDistance2, 25);
  EXPECT_TRUE(pool->entries[0].instances.empty()); // a missing resource: no instances, no error
  EXPECT_EQ(pool->startFx(0, TMatrix::IDENT), nullptr);
  EXPECT_EQ(pool->startFx(-1, TMatrix::IDENT), nullptr);
  EXPECT_EQ(pool->startFx(2, TMatrix::IDENT), nullptr);
  auto *second = new FxPool(nullptr); // replaces the first
  EXPECT_EQ(fx_pool, second);
}

TEST_F(FxPoolTest, StartsTakeFreeInstancesAndNearbyStartsReuseActiveOnes)
{
  auto *pool = new FxPool(nullptr);
  FxPoolEntry &e = add_entry(*pool, "fire", 2);
  e.matrix = at(0, 1, 0);
  FxPoolInstance *a = pool->startFx(0, at(10, 0, 0)), *b = pool->startFx(0, at(20, 0, 0));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(pool->startFx(0, at(30, 0, 0)), nullptr);
  const auto *tm = fx(a).last(HUID_TM);
  ASSERT_TRUE(tm);
  EXPECT_EQ(tm->as<TMatrix>().col[3], Point3(10, 1, 0)); // the entry matrix first
  FxPool::stopFx(a);
  EXPECT_EQ(pool->startFx(0, at(30, 0, 0)), a);
  EXPECT_EQ(a->position, Point3(30, 0, 0));

  e.minDistance2 = 25;
  FxPool::stopFx(b);
  EXPECT_EQ(pool->startFx(0, at(33, 0, 0)), a); // within 5: the same instance, not moved
  EXPECT_EQ(a->position, Point3(30, 0, 0));
  EXPECT_EQ(pool->startFx(0, at(36, 0, 0)), b);

  pool->unload();
  EXPECT_FALSE(a->active || b->active);
}

TEST_F(FxPoolTest, AnEmitterTransformEntryGetsScaleAndPositionAndBurstsFinish)
{
  auto *pool = new FxPool(nullptr);
  FxPoolEntry &e = add_entry(*pool, "boom", 1);
  e.emitterTransform = true;
  e.burst = true;
  TMatrix tm = at(1, 2, 3);
  tm.col[0] = Point3(0, 2, 0);
  tm.col[1] = Point3(-3, 0, 0);
  FxPoolInstance *i = pool->startFx(0, tm);
  ASSERT_TRUE(i);
  const TMatrix s = fx(i).last(HUID_TM)->as<TMatrix>();
  EXPECT_EQ(s.col[0], Point3(2, 0, 0));
  EXPECT_EQ(s.col[1], Point3(0, 3, 0));
  EXPECT_EQ(s.col[2], Point3(0, 0, 1));
  EXPECT_EQ(s.col[3], Point3(1, 2, 3));
  EXPECT_TRUE(fx(i).last(HUID_BURST));
  EXPECT_FALSE(fx(i).last(HUID_EMITTER_TM));

  pool->act(0.1f);
  EXPECT_TRUE(i->active);
  fx(i).finished = 1;
  pool->act(0.1f);
  EXPECT_FALSE(i->active);
  EXPECT_EQ(fx(i).updates.size(), 2u);
  pool->act(0.1f);
  EXPECT_EQ(fx(i).updates.size(), 2u); // inactive instances rest
}

TEST_F(FxPoolTest, TheRainRateSwitchesTheRainWhileTheFlareGoesOn)
{
  auto *pool = new FxPool(nullptr);
  auto *rain = new RecordingFx, *far = new RecordingFx, *flare = new RecordingFx;
  pool->rain = rain;
  pool->farRain = far;
  pool->sunFlare = flare;
  pool->initRain("other", 9, 9, 9); // exists already: nothing changes
  pool->initFarRain("other", 9, 9, 9);
  EXPECT_EQ(pool->rain, rain);
  EXPECT_FLOAT_EQ(pool->rainAhead, 0);
  EXPECT_FLOAT_EQ(pool->farScale, 1);

  pool->rainAhead = 5;
  pool->rainHeight = 10;
  game_camera_tm = at(1, 0, 0);
  pool->setRainRate(0.5f);
  EXPECT_FLOAT_EQ(rain->last(HUID_SPAWN_RATE)->as<float>(), 0.5f);
  pool->act(0.1f);
  EXPECT_EQ(rain->updates.size(), 1u);
  EXPECT_EQ(far->updates.size(), 1u);
  // Ahead along the camera's forward axis, above it, led by the camera's movement since the last step.
  EXPECT_EQ(rain->last(HUID_EMITTER_TM)->as<TMatrix>().col[3], Point3(1, 10, 5));
  pool->render(0);
  EXPECT_EQ(rain->renders, std::vector<int>{0});

  pool->setRainRate(0);
  pool->act(0.1f);
  pool->render(0);
  EXPECT_EQ(rain->updates.size(), 1u);
  EXPECT_EQ(rain->renders.size(), 1u);
  EXPECT_EQ(flare->updates.size(), 2u);
  EXPECT_EQ(flare->renders.size(), 2u);
  pool->resetEffects();
  EXPECT_EQ(rain->resets, 1);
  game_camera_tm = TMatrix::IDENT;
}

TEST_F(FxPoolTest, ACarNoRayHitsGetsNoSurfacePointsAndEmitsFromItsOrigin)
{
  auto *pool = new FxPool(nullptr);
  pool->initRainSplashes("no_such_fx", 64);
  EXPECT_EQ(pool->surfacePoints.size(), 64u);
  pool->carTm = at(3, 4, 5);
  pool->sampleCarSurface(); // no car to hit: 1001 misses in a row
  EXPECT_TRUE(pool->surfacePoints.empty());
  EXPECT_TRUE(pool->surfaceNormals.empty());
  Point3 p, n, v;
  pool->splashEmitter.getEmitData(p, n, v, 0.3f, 0, 0);
  EXPECT_EQ(p, Point3(3, 4, 5));
  EXPECT_EQ(n, Point3(0, 1, 0));

  delete pool;
  pool = new FxPool(nullptr);
  pool->initRainSplashes("no_such_fx", -5); // a negative count is none
  EXPECT_TRUE(pool->surfacePoints.empty());
}

TEST_F(FxPoolTest, TheRayTracerScalesByTheDirectionsLength)
{
  struct Hit
  {
    static bool trace(const Point3 &from, const Point3 &dir, float &dist, Point3 *normal)
    {
      // A floor at y = 0 seen from above along a unit direction.
      if (dir.y >= 0 || from.y * -1 / dir.y > dist)
        return false;
      dist = from.y / -dir.y;
      if (normal)
        *normal = Point3(0, 1, 0);
      return true;
    }
  };
  FxRayTracer *t = get_fx_ray_tracer();
  float dist = 10;
  EXPECT_FALSE(t->traceRay(Point3(0, 4, 0), Point3(0, -2, 0), dist, nullptr)); // no hook: no level
  fx_pool_hooks.traceRay = &Hit::trace;
  Point3 n;
  int hitId = 7;
  EXPECT_TRUE(t->traceRayId(Point3(0, 4, 0), Point3(0, -2, 0), dist, &n, &hitId));
  EXPECT_FLOAT_EQ(dist, 2); // 4 units: 2 lengths of the direction
  EXPECT_EQ(hitId, -1);
  dist = 1.5f;
  EXPECT_FALSE(t->traceRay(Point3(0, 4, 0), Point3(0, -2, 0), dist, nullptr)); // 3 units: short of the floor
  EXPECT_FLOAT_EQ(dist, 1.5f);
}

namespace
{
FakeCar *viewed_car = nullptr;
IPhysCar *view_car() { return viewed_car; }
} // namespace

TEST_F(FxPoolTest, SplashesComeFromTheCarsUpwardPointsAndStopWhenNoneFacesUp)
{
  FakeCar car;
  viewed_car = &car;
  fx_pool_hooks.camViewCar = &view_car;
  auto *pool = new FxPool(nullptr);
  auto *splashes = new RecordingFx;
  pool->splashes = splashes;
  // The car is tracked already: its surface as sampled, a point on a door and one on the roof.
  pool->trackedCar = &car;
  pool->surfacePoints = {Point3(1, 0.5f, 0), Point3(0, 1.5f, 0)};
  pool->surfaceNormals = {Point3(1, 0, 0), Point3(0, 1, 0)};
  pool->setRainRate(0.7f);
  pool->act(0.1f);
  ASSERT_EQ(pool->upwardPoints, std::vector<int>{1});
  EXPECT_FLOAT_EQ(splashes->last(HUID_SPAWN_RATE)->as<float>(), 0.7f);
  for (float r1 : {0.f, 0.5f, 0.99f})
  {
    Point3 p, n, v;
    pool->splashEmitter.getEmitData(p, n, v, r1, 0, 0);
    EXPECT_EQ(p, Point3(0, 1.5f, 0)) << r1;
  }

  // On its roof: no point faces up, so no splash is made (and no index is ever looked for).
  car.tm.col[0] = Point3(-1, 0, 0);
  car.tm.col[1] = Point3(0, -1, 0);
  pool->act(0.1f);
  EXPECT_TRUE(pool->upwardPoints.empty());
  EXPECT_FLOAT_EQ(splashes->last(HUID_SPAWN_RATE)->as<float>(), 0.f);
  EXPECT_EQ(splashes->updates.size(), 2u);
  viewed_car = nullptr;
}
