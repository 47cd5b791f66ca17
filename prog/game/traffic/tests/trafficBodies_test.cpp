// The pool's physical cars (fake cars here): parked disabled under the world, ghosts when they take a
// car in view, asleep but colliding near a player car and ghosts again away from it, and contacts
// that wait for the manager's act: a crash under full physics, damage only above an impulse of 1000.
#include "trafficBodiesFixture.h"
#include <shLighting.h>

TEST_F(TrafficBodiesTest, ThePoolIsParkedDisabledUnderTheWorld)
{
  ASSERT_EQ(manager->bodies.size(), 3u);
  for (int i = 0; i < 3; i++)
  {
    EXPECT_EQ(fake(i).physState, CAR_PHYS_DISABLED) << i;
    EXPECT_EQ(fake(i).tm.col[3], Point3(10.f * float(i), -1000, 0)) << i;
  }
}

TEST_F(TrafficBodiesTest, ABoundBodyIsAGhostUntilAPlayerCarComesNear)
{
  TrafficBody &b = boundBody();
  FakeCar &car = *static_cast<FakeCar *>(b.physCar);
  EXPECT_EQ(car.physState, CAR_PHYS_GHOST);
  EXPECT_GT(car.tm.col[3].y, -1); // placed at its car on the rail, not under the world
  EXPECT_LT((car.tm.col[3] - b.car->computeMatrix().col[3]).length(), 3.f);
  // A turn, not a mirror: x is the car's right (up x forward), or the body's faces turn inside out.
  EXPECT_NEAR((car.tm.col[0] - car.tm.col[1] % car.tm.col[2]).length(), 0, 1e-4f);
  EXPECT_NEAR((car.tm.col[0] % car.tm.col[1]) * car.tm.col[2], 1, 1e-4f);

  FakeCar player;
  player.tm.col[3] = b.car->computeMatrix().col[3] + Point3(0, 0, 3); // touching is 2 m (half its length) + 1.5
  manager->playerCars = {&player};
  manager->updatePhysicsLod();
  EXPECT_EQ(car.physState, CAR_PHYS_SLEEPING); // collides, not driven by the physics
  EXPECT_FALSE(b.far);

  player.tm.col[3] = Point3(0, 0, 500);
  manager->updatePhysicsLod();
  EXPECT_EQ(car.physState, CAR_PHYS_GHOST);
  EXPECT_TRUE(b.far);
}

TEST_F(TrafficBodiesTest, ContactsWaitForTheActThenCrashTheCarWithDamageAbove1000)
{
  struct Case
  {
    float impulse;
    bool damaged;
  };
  for (const Case &c : {Case{1000, false}, Case{1500, true}})
  {
    TrafficBody &b = boundBody();
    FakeCar other;
    other.tm.col[3] = b.car->computeMatrix().col[3] + b.car->computeMatrix().col[2] * 3.f; // ahead
    b.onCarCollision(b.physCar, &other, c.impulse);
    EXPECT_FALSE(b.car->crashed); // reported in the physics step, delivered by the act
    manager->act(0.01f);
    ASSERT_NE(b.car, nullptr);
    EXPECT_TRUE(b.car->crashed);
    EXPECT_EQ(static_cast<FakeCar *>(b.physCar)->physState, CAR_PHYS_ACTIVE);
    const float total = b.damage[0] + b.damage[1] + b.damage[2] + b.damage[3];
    if (c.damaged)
      EXPECT_NEAR(b.damage[2], 1500 * 5e-05f, 2e-4f); // ahead (the body's origin a little lower): the front
    else
      EXPECT_EQ(total, 0);
    manager->removeCar(b.car.get());
    EXPECT_EQ(static_cast<FakeCar *>(b.physCar)->physState, CAR_PHYS_DISABLED);
  }
}

TEST_F(TrafficBodiesTest, ACrashedCarIsAnObstacleWhereThePhysicsHasItsBody)
{
  TrafficBody &b = boundBody();
  FakeCar other;
  other.tm.col[3] = b.car->computeMatrix().col[3] + b.car->computeMatrix().col[2] * 3.f;
  b.onCarCollision(b.physCar, &other, 1500);
  manager->act(0.01f);
  ASSERT_TRUE(b.car->crashed);
  const TMatrix onRail = b.car->computeMatrix();
  FakeCar &body = *static_cast<FakeCar *>(b.physCar);
  body.tm.col[3] = body.tm.col[3] + onRail.col[0] * 6.f; // pushed off its rail
  manager->act(0.01f);
  // A ray along the rail, half a metre up, 20 m behind the point it passes.
  const auto hits = [&](const Point3 &through) {
    float dist = 40;
    const Point3 from = through - onRail.col[2] * 20.f + onRail.col[1] * 0.5f;
    return manager->traceObstacle(from, onRail.col[2], &road, dist) == b.car.get();
  };
  EXPECT_FALSE(hits(onRail.col[3])) << "where it crashed";
  EXPECT_TRUE(hits(onRail.col[3] + onRail.col[0] * 6.f)) << "where it lies";
  manager->removeCar(b.car.get());
}

TEST_F(TrafficBodiesTest, ALockedBodyStaysUnderPhysicsAndCountsAsAWreck)
{
  TrafficBody &b = boundBody();
  manager->lockCar(b.physCar, true);
  EXPECT_TRUE(b.locked);
  EXPECT_EQ(b.car, nullptr);
  EXPECT_EQ(static_cast<FakeCar *>(b.physCar)->physState, CAR_PHYS_ACTIVE);
  int wrecks = 0;
  for (int i = 0; i < 3; i++)
    wrecks += manager->getCrashedBodyCar(i) != nullptr;
  EXPECT_EQ(wrecks, 1);
  manager->lockCar(b.physCar, false);
  EXPECT_FALSE(b.locked);
  EXPECT_EQ(static_cast<FakeCar *>(b.physCar)->physState, CAR_PHYS_DISABLED);
}

// Past the limit of wrecks under physics the one farthest behind the camera goes back to the rails,
// but not while it is on screen (drawn in the last frame).
TEST_F(TrafficBodiesTest, AWreckOnScreenIsNotReleased)
{
  traffic_settings.maxPhysActiveCrashedCars = 0;
  TrafficBody &b = boundBody();
  b.car->crash();
  FakeCar &car = *static_cast<FakeCar *>(b.physCar);
  car.visible = true;
  manager->releaseHiddenBodies();
  ASSERT_NE(b.car, nullptr);
  EXPECT_TRUE(b.car->crashed);
  car.visible = false;
  manager->releaseHiddenBodies();
  EXPECT_EQ(b.car, nullptr);
  EXPECT_EQ(traffic_settings.crashedActiveCount, 0);
  EXPECT_EQ(car.physState, CAR_PHYS_DISABLED);
}

// The body's lighting: the rail's under its car's centre, taken at once by a body that has just taken
// a car and eased 0.05 of the way per update after; handed out with the cloudy blend and coefficient 0
// clamped to 1.
TEST_F(TrafficBodiesTest, ABodyIsLitFromTheRailUnderItsCar)
{
  TrafficBody &b = boundBody();
  EXPECT_EQ(fake(b.slot).probe, &b);
  TrafficRail &r = *b.car->frontRail;
  r.sampleStep = 50;
  r.samples.resize(3);
  for (int i = 0; i < 3; i++)
  {
    TrafficRailSample &s = r.samples[size_t(i)];
    s.pos = Point3(50.f * float(i), 0, 0), s.up = Point3(0, 1, 0), s.slope = Point3(1, 0, 0);
    for (int k = 0; k < 27; k++)
      s.lighting[k] = i == 2 ? 1.5f : 0.2f + 0.01f * float(k);
  }
  b.car->position = 20 + b.car->totalLength / 2; // the centre at 20 m: the first segment, all 0.2 and up
  b.setPos(Point3(0, 0, 0), false);
  EXPECT_FLOAT_EQ(b.lighting[0], 0.2f);
  EXPECT_FLOAT_EQ(b.lighting[26], 0.46f);

  b.car->position = 100 + b.car->totalLength / 2; // on the last sample: 1.5 everywhere
  b.setPos(Point3(0, 0, 0), true);                // placing it does not jump either
  EXPECT_FLOAT_EQ(b.lighting[0], 0.2f + (1.5f - 0.2f) * 0.05f);
  for (int i = 0; i < 200; i++)
    b.setPos(Point3(0, 0, 0), false);
  EXPECT_NEAR(b.lighting[3], 1.5f, 1e-4f);
  const float *out = b.getLighting();
  EXPECT_FLOAT_EQ(out[0], 1.f);
  EXPECT_FLOAT_EQ(out[2], 1.f);
  EXPECT_NEAR(out[3], 1.5f, 1e-4f);

  // Without a level the cloudy lighting is all zero: the blend halves what the rail gives.
  setCloudyLighting(Point3(0, 0, 0), 0.5f);
  EXPECT_NEAR(b.getLighting()[3], 0.75f, 1e-4f);
  setCloudyLighting(Point3(0, 0, 0), 0);
  EXPECT_NEAR(b.getLighting()[3], 1.5f, 1e-4f);

  // Parked, the next car it takes lights it from where that one stands.
  manager->removeCar(b.car.get());
  EXPECT_TRUE(b.lightingFresh);
}

TEST_F(TrafficBodiesTest, ABodyLeavesItsCarWithoutItsLightProbe)
{
  FakeCar &car = fake(0);
  ASSERT_EQ(car.probe, manager->bodies[0].get());
  manager->bodies.erase(manager->bodies.begin());
  EXPECT_EQ(car.probe, nullptr); // the world deletes the car later
}
