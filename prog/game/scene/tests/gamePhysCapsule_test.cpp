// The physical world's capsule test against the cars' capsules, and the gearbox's clock of the world's
// act time.
#include <fakeCar.h>
#include <gamePhysWorld.h>

#include <scene/mvu_staticSceneRayTracer.h>
#include <gtest/gtest.h>

namespace
{
// A query capsule with the expected answer: whether it hits, and the contact points on the query's
// surface and on the car's.
struct CapsuleCase
{
  const char *name;
  Point3 from, to;
  float radius;
  bool hit;
  Point3 onQuery, onCar;
};

void expect_near(const Point3 &a, const Point3 &b, const char *what)
{
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// The car's capsule: from the origin along +z, 4 long, radius 1.
TEST(GamePhysWorldCapsule, QueriesAgainstACarsCapsule)
{
  // Both outputs start at this value, and rows that miss expect it back, which proves a miss
  // leaves them unwritten.
  const Point3 unset(-7, -7, -7);
  // In the first row the axes are 1.5 apart and the radii add up to 2, so it hits: the query's
  // surface is at x = 1.5 - 1 = 0.5 and the car's at 0 + 1 = 1. A distance equal to the sum, 2
  // against 1 + 1, is a miss. The parallel query is 10 long, so its point lies min(0.5, 10) along
  // it, at z = 3.5.
  const CapsuleCase cases[] = {
    {"a sphere beside the axis", {1.5f, 0, 2}, {1.5f, 0, 2}, 1, true, {0.5f, 0, 2}, {1, 0, 2}},
    {"a sphere beyond the far end", {0, 0, 5.5f}, {0, 0, 5.5f}, 1, true, {0, 0, 4.5f}, {0, 0, 5}},
    {"radii that only just touch", {2, 0, 2}, {2, 0, 2}, 1, false, unset, unset},
    {"parallel axes: the query starts at min(0.5, length)", {1, 0, 3}, {1, 0, 13}, 0.5f, true, {0.5f, 0, 3.5f}, {1, 0, 3.5f}},
    {"a sphere on the axis: no direction", {0, 0, 2}, {0, 0, 2}, 0.5f, true, {0, 0, 2}, {0, 0, 2}},
    {"a box apart", {10, 0, 2}, {10, 0, 2}, 1, false, unset, unset},
  };
  new GamePhysWorld;
  FakeCar car;
  car.capsuleLength = 4;
  game_phys_world->addCar(&car);
  for (const CapsuleCase &c : cases)
  {
    CapsuleQuery q;
    q.set(c.from, c.to, c.radius);
    Point3 onQuery = unset, onCar = unset;
    EXPECT_EQ(game_phys_world->testCapsule(q, onQuery, onCar, nullptr), c.hit) << c.name;
    expect_near(onQuery, c.onQuery, c.name);
    expect_near(onCar, c.onCar, c.name);
  }
  // The world destroys the cars it still holds, and this one is on the stack, so the list is
  // emptied before the world goes.
  game_phys_world->cars.clear();
  delete game_phys_world;
}

// The query is 1.5 from the axis of "other" and 1 from that of "behind". The nearer car loses:
// contact at x = 1 belongs to "other", added earlier, while "behind" would give 1.5.
TEST(GamePhysWorldCapsule, TheExcludedCarIsSkippedAndTheFirstTouchedWins)
{
  new GamePhysWorld;
  FakeCar own, other, behind;
  other.tm.col[3] = Point3(0, 0, 10);
  behind.tm.col[3] = Point3(0.5f, 0, 10);
  for (FakeCar *c : {&own, &other, &behind})
    game_phys_world->addCar(c);
  CapsuleQuery q;
  q.set(Point3(1.5f, 0, 11), Point3(1.5f, 0, 11), 1);
  Point3 onQuery, onCar;
  EXPECT_FALSE(game_phys_world->testCapsule(CapsuleQuery{}, onQuery, onCar, nullptr)); // an empty query box
  ASSERT_TRUE(game_phys_world->testCapsule(q, onQuery, onCar, &own));
  expect_near(onCar, Point3(1, 0, 11), "the car in list order");
  q.set(Point3(1.5f, 0, 1), Point3(1.5f, 0, 1), 1);
  EXPECT_FALSE(game_phys_world->testCapsule(q, onQuery, onCar, &own));
  EXPECT_TRUE(game_phys_world->testCapsule(q, onQuery, onCar, nullptr));
  game_phys_world->cars.clear();
  delete game_phys_world;
}

TEST(GamePhysWorldCapsule, TheGearboxClockRunsOnUnpausedActTime)
{
  new GamePhysWorld;
  const int start = game_act_clock_ms();
  game_phys_world->act(0.25f);
  game_phys_world->act(0.125f);
  EXPECT_EQ(game_act_clock_ms() - start, 375);
  game_phys_world->paused = true;
  game_phys_world->act(1.f);
  EXPECT_EQ(game_act_clock_ms() - start, 375);
  delete game_phys_world;
}
} // namespace
