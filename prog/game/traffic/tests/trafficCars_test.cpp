#include "trafficFixture.h"
#include <cmath>

using TrafficCarTest = TrafficTest;

TEST_F(TrafficCarTest, TypeKeysAreStoredInTheirUnits)
{
  TrafficCarType &t = type("maxSpeed:r=72\nbrake:r=10\nbrakeBodyAngle:r=90\ncolors{\nc:c=255,0,0,255\nx:i=3\n}");
  EXPECT_FLOAT_EQ(t.maxSpeed, 20.f);
  EXPECT_FLOAT_EQ(t.brake, -10.f);
  EXPECT_NEAR(t.brakeBodyAngle, 3.14159265f / 2, 1e-6f);
  ASSERT_EQ(t.colors.size(), 2u);
  EXPECT_EQ(t.colors[0], (Color4{1, 0, 0, 1}));
  EXPECT_EQ(t.colors[1], (Color4{0, 0, 0, 0})); // not a colour
  TrafficCarType &plain = type();
  TrafficCar c(&plain, nullptr);
  EXPECT_EQ(c.colorIndex, -1);
  TrafficBody b(&plain);
  EXPECT_EQ(b.color, (Color4{1, 1, 1, 1}));
}

TEST_F(TrafficCarTest, AFollowerCloserThanTheStopDistanceHoldsNinetyPercent)
{
  TrafficCarType &t = type();
  TrafficRail &r = rail(0, 1, 100);
  TrafficCar &follower = car(t, r, 50, 10);
  car(t, r, 55, 8); // rear at 51: gap 1 < 1.5
  follower.computeAcceleration(0.01f);
  EXPECT_FLOAT_EQ(follower.speed, 7.2f);
  EXPECT_EQ(follower.acceleration, 0.f);
}

TEST_F(TrafficCarTest, BrakingDenominatorsOfZeroBrakeFully)
{
  TrafficCarType &t = type(); // brake -20
  TrafficRail &r = rail(0, 1, 100);
  // The gap equals the stop distance while faster than the car ahead.
  TrafficCar &follower = car(t, r, 50, 10);
  car(t, r, 55.5f, 5); // rear 51.5: gap 1.5
  follower.computeAcceleration(0.01f);
  EXPECT_FLOAT_EQ(follower.acceleration, -20.f);

  // At the very end of a dead-end rail.
  TrafficRail &dead = rail(2, 3, 100);
  TrafficCar &last = car(t, dead, 100, 10);
  last.computeAcceleration(0.01f);
  EXPECT_FLOAT_EQ(last.acceleration, -20.f);
  // Far from the end the car rolls on: -100 / 2 / 50 = -1 is gentler than the brake.
  TrafficCar &early = car(t, rail(4, 5, 100), 50, 10);
  early.computeAcceleration(0.01f);
  EXPECT_GT(early.acceleration, 0.f);
}

TEST_F(TrafficCarTest, ACarStopsAtADeadEndAndCrossesIntoTheNextRail)
{
  TrafficCarType &t = type();
  TrafficRail &dead = rail(0, 1, 100);
  TrafficCar &c = car(t, dead, 99.9f, 10);
  for (int i = 0; i < 3; i++) // and stays there
  {
    c.act(0.1f);
    EXPECT_EQ(c.position, 100.f);
    EXPECT_EQ(c.speed, 0.f);
  }
  EXPECT_EQ(c.frontRail, &dead);

  TrafficRail &a = rail(2, 3, 100), &b = rail(3, 4, 100);
  a.linkJoints();
  b.linkJoints();
  TrafficCar &m = car(t, a, 99.5f, 10);
  m.act(0.1f); // 1 m on: 0.5 m onto b, the rear still on a
  EXPECT_EQ(m.frontRail, &b);
  EXPECT_EQ(m.rearRail, &a);
  EXPECT_TRUE(a.holds(&m) && b.holds(&m));
  EXPECT_NEAR(m.rearPosition(), 0.5f - 4.f + 100.f, 1e-4f);
  for (int i = 0; i < 5; i++)
    m.act(0.1f);
  EXPECT_EQ(m.rearRail, &b);
  EXPECT_FALSE(a.holds(&m));
}

TEST_F(TrafficCarTest, StuckBehindASlowerTypeTheCarChangesRails)
{
  TrafficCarType &fast = type("maxSpeed:r=90"), &slow = type("maxSpeed:r=36", "slow");
  TrafficRail &own = rail(0, 1, 300), &next = rail(0, 1, 300);
  own.link1 = &next;
  TrafficCar &c = car(fast, own, 50, 10);
  car(slow, own, 100, 10); // the same speed: time to contact is contactTimeForBrake, 2 > 1.5
  c.computeAcceleration(0.01f);
  EXPECT_EQ(c.changeTarget, &next);
  EXPECT_TRUE(next.holds(&c));
  // The change ends after rearrangeTime of progress, then waits rearrangeDelay.
  for (int i = 0; i < 100 && c.changeTarget; i++)
    c.act(0.05f);
  EXPECT_EQ(c.frontRail, &next);
  EXPECT_FALSE(own.holds(&c));
  EXPECT_GT(c.changeCooldown, 0.f);
}

TEST_F(TrafficCarTest, ContactsDamageAboveAnImpulseOf1000)
{
  TrafficCarType &t = type();
  TrafficRail &r = rail(0, 1, 100);
  TrafficBody body(&t);
  body.car = std::make_unique<TrafficCar>(&t, nullptr);
  body.car->placeOnRail(&r, 50);
  const Point3 self = body.car->computeMatrix().col[3];
  body.onContact(self + Point3(1, 0, 0), self, 1000.f, false);
  EXPECT_TRUE(body.car->crashed);
  EXPECT_EQ(traffic_settings.crashedActiveCount, 1);
  for (float d : body.damage)
    EXPECT_EQ(d, 0.f);
  body.onContact(self + Point3(1, 0, 0), self, 4000.f, false); // along the rail: forward, 0.2
  EXPECT_NEAR(body.damage[2], 0.2f, 1e-5f);
  body.car.reset();
  EXPECT_EQ(traffic_settings.crashedActiveCount, 0);
}

TEST_F(TrafficCarTest, ATrailerBodyCollidesAsItsLeadersCar)
{
  TrafficCarType &t = type();
  TrafficRail &r = rail(0, 1, 100);
  TrafficBody lead(&t);
  lead.car = std::make_unique<TrafficCar>(&t, nullptr);
  lead.car->placeOnRail(&r, 50);
  lead.trailer = std::make_unique<TrafficBody>(&t);
  lead.trailer->leaderBody = &lead;
  lead.trailer->onContact(Point3(0, 0, 0), Point3(1, 0, 0), 10.f, false);
  EXPECT_TRUE(lead.car->crashed);
  TrafficBody stray(&t);
  EXPECT_NE(mvu::fatal_text_of([&] { stray.onContact(Point3(), Point3(), 10.f, false); }).find("collide inactive car!"), std::string::npos);
  stray.locked = true;
  stray.onContact(Point3(), Point3(), 10.f, false); // a locked body is out of the traffic
  lead.car.reset();
}

// The body's lamps and horn: what the car asks for is taken up on the calls where the light timer is
// 0, and the timer restarts once past 0.1 s; the brake lamps follow every call.
TEST_F(TrafficCarTest, SignalsAreTakenUpEveryTenthOfASecondAndTheBrakeLampsEveryCall)
{
  TrafficCarType &t = type();
  TrafficRail &r = rail(0, 1, 100);
  TrafficCar &c = car(t, r, 50, 10);
  TrafficBody b(&t);
  c.brakeTimer = 1; // a player car ahead
  b.showSignals(c, 0.03f);
  EXPECT_TRUE(b.signals.head);
  EXPECT_TRUE(b.signals.horn);
  c.brakeTimer = 0;
  const bool headAfter[] = {true, true, true, false}; // timer 0.03, 0.06, 0.09, then 0.12: back to 0
  for (bool head : headAfter)
  {
    b.showSignals(c, 0.03f);
    EXPECT_EQ(b.signals.head, head);
  }
  EXPECT_FALSE(b.signals.horn);
  traffic_settings.trafficLightsEnabled = true; // the scripts' dusk: on with the next look
  for (int i = 0; i < 3; i++) // the timer at 0.03, 0.06, 0.09, then past 0.1: back to 0
    b.showSignals(c, 0.03f);
  EXPECT_FALSE(b.signals.head);
  b.showSignals(c, 0.03f);
  EXPECT_TRUE(b.signals.head);

  // Braking: the mean of the last accelerations is negative and the car still moves.
  for (int i = 0; i < 10; i++)
  {
    c.accelerationHistory[i] = -1;
    c.accelerationSum = -10;
  }
  b.showSignals(c, 0.03f);
  EXPECT_TRUE(b.signals.stop);
  c.speed = 1;
  b.showSignals(c, 0.03f);
  EXPECT_FALSE(b.signals.stop);
}

TEST_F(TrafficCarTest, TurnLightsShowTheRailChangeAndAWreckBlinksBothAndParkedOneSoundsItsAlarm)
{
  TrafficCarType &t = type();
  TrafficRail &r = rail(0, 1, 100), &left = rail(0, 1, 100), &right = rail(0, 1, 100);
  r.link1 = &left;
  r.link2 = &right;
  TrafficCar &c = car(t, r, 50, 10);
  struct Case
  {
    const char *name;
    TrafficRail *target;
    bool crashed, parked;
    bool left, right, alarm, horn;
  };
  const Case cases[] = {
    {"driving", nullptr, false, false, false, false, false, false},
    {"to link1", &left, false, false, true, false, false, false},
    {"to link2", &right, false, false, false, true, false, false},
    {"crashed", nullptr, true, false, true, true, false, false},
    {"parked and crashed", nullptr, true, true, true, true, true, false},
  };
  for (const Case &k : cases)
  {
    c.changeTarget = k.target;
    c.crashed = k.crashed;
    c.parked = k.parked;
    c.honkTimer = 0.5f; // honking, unless crashed
    const TrafficSignals s = c.timedSignals();
    EXPECT_EQ(s.left, k.left) << k.name;
    EXPECT_EQ(s.right, k.right) << k.name;
    EXPECT_EQ(s.alarm, k.alarm) << k.name;
    EXPECT_EQ(s.horn, !k.crashed) << k.name;
    EXPECT_EQ(s.head, false) << k.name;
  }
  c.changeTarget = nullptr;
  c.crashed = false;
}
