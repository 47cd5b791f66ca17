#include "trafficFixture.h"
#include <cmath>

namespace
{
TrafficRailSample sample(Point3 pos, Point3 slope, float light)
{
  TrafficRailSample s{};
  s.pos = pos;
  s.up = Point3(0, 1, 0);
  s.slope = slope;
  for (float &f : s.lighting)
    f = light;
  return s;
}

void expect_near(const Point3 &a, const Point3 &b)
{
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}
} // namespace

using TrafficRailTest = TrafficTest;

TEST_F(TrafficRailTest, PointsUpAndLightingAlongSamplesOrTheStraightLine)
{
  TrafficRail &plain = rail(0, 1, 100);
  expect_near(plain.getPoint(nullptr, 30), Point3(30, 0, 0));
  expect_near(plain.getUp(nullptr, 30), Point3(0, 1, 0));

  TrafficRail &s = rail(0, 1, 20);
  s.sampleStep = 10;
  s.samples = {sample({0, 0, 0}, {1, 0, 0}, 0.f), sample({10, 0, 0}, {0, 0, 1}, 1.f), sample({10, 0, 10}, {0, 0, 1}, 3.f)};
  expect_near(s.getPoint(nullptr, 15), Point3(10, 0, 5));
  expect_near(s.getPoint(nullptr, -5), Point3(-5, 0, 0)); // before the entry: segment 0
  expect_near(s.getPoint(nullptr, 25), Point3(10, 0, 15)); // past the last sample: the last segment
  EXPECT_FLOAT_EQ(s.getLighting(nullptr, 10)[0], 1.f);    // exactly on a sample: its own coefficients
  EXPECT_FLOAT_EQ(s.getLighting(nullptr, 15)[26], 2.f);

  // One sample or a step of 0 has no segment: the straight line between the joints.
  for (auto [count, step] : {std::pair{1, 10.f}, std::pair{3, 0.f}})
  {
    TrafficRail &g = rail(0, 1, 100);
    g.samples.assign(size_t(count), sample({5, 5, 5}, {1, 0, 0}, 0.f));
    g.sampleStep = step;
    expect_near(g.getPoint(nullptr, 40), Point3(40, 0, 0));
    expect_near(g.getUp(nullptr, 40), Point3(0, 1, 0));
  }
}

TEST_F(TrafficRailTest, QueueOrderAndPopOfAMissingCar)
{
  TrafficCarType &t = type();
  TrafficRail &r = rail(0, 1, 100);
  TrafficCar &a = car(t, r, 20, 0), &b = car(t, r, 60, 0);
  TrafficCar c(&t, nullptr);
  c.placeOnRail(&r, 40);
  r.pushCar(&c, true); // between a (front 20) and b (rear 56)
  EXPECT_EQ(r.cars, (std::vector<TrafficCar *>{&a, &c, &b}));
  EXPECT_EQ(r.getCarAhead(&a), &c);
  EXPECT_EQ(r.getCarAhead(&b), nullptr);
  r.popCar(&c);
  r.pushCar(&c, false); // arriving from the rail before: first
  EXPECT_EQ(r.cars.front(), &c);
  r.popCar(&c);
  EXPECT_NE(mvu::fatal_text_of([&] { r.popCar(&c); }).find("can't pop car - car not found!"), std::string::npos);
}

TEST_F(TrafficRailTest, JointsLinkAndAParkingRailAdmitsOneCarAtATime)
{
  TrafficRail &in = rail(0, 1, 100);
  TrafficParkingRail &park = rail<TrafficParkingRail>(1, 2, 50);
  in.linkJoints();
  park.linkJoints();
  EXPECT_TRUE(in.linked);
  EXPECT_EQ(in.getNextRail(nullptr), &park);
  TrafficCarType &t = type();
  TrafficCar c(&t, nullptr);
  ASSERT_TRUE(park.pushCar(&c, false));
  EXPECT_EQ(in.getNextRail(nullptr), nullptr); // the joint is closed while the car is there
  park.popCar(&c);
  EXPECT_EQ(in.getNextRail(nullptr), &park);
  TrafficSideParkingRail &side = rail<TrafficSideParkingRail>(2, 3, 50);
  EXPECT_FALSE(side.pushCar(&c, false));
  EXPECT_NE(mvu::fatal_text_of([&] { side.unlink(manager->getJoint(5)); }).find("can't unlink traffic rail!"), std::string::npos);
}

TEST_F(TrafficRailTest, InsertCarRandomlyDrawsTheCentreFromTheSharedGenerator)
{
  TrafficCarType &t = type(); // length 4
  TrafficRail &r = rail(0, 1, 100);
  TrafficCar c(&t, nullptr);
  random_seed = 1; // next values 16838, 5758
  ASSERT_TRUE(r.insertCarRandomly(&c));
  // Empty rail: low = 0 + 3 + 2, high = 100 - 5; centre = 5 + 90 * 16838 / 32768, front = centre + 2.
  EXPECT_NEAR(c.position, 5.f + 90.f * 16838.f / 32768.f + 2.f, 1e-4f);
  EXPECT_EQ(r.cars, std::vector<TrafficCar *>{&c});

  // No room between the entry and the only car: refused.
  TrafficRail &shortRail = rail(0, 1, 100);
  car(t, shortRail, 10, 0);
  TrafficCar d(&t, nullptr);
  EXPECT_FALSE(shortRail.insertCarRandomly(&d));
  EXPECT_TRUE(shortRail.cars.size() == 1);
}

TEST_F(TrafficRailTest, CanAcceptChangeNeedsRoomBehindAndTimeAhead)
{
  TrafficCarType &t = type();
  struct Case
  {
    float otherFront; // a car on the target rail, 0 for none
    float position, speed;
    bool accepted;
  };
  // rearrangeTime 1.5: 1.65 s of driving needed; stopCarsDistance 1.5.
  const Case cases[] = {
    {0, 50, 10, true},   // empty: (100 - 50) / 10 = 5 s
    {0, 90, 10, false},  // 1 s to the end
    {70, 50, 10, false}, // ahead's rear 66: 1.6 s
    {47, 50, 10, false}, // the last car's front + 1.5 beyond our rear (46)
    {80, 50, 10, true},  // ahead's rear 76: 2.6 s
  };
  for (const Case &k : cases)
  {
    TrafficRail &from = rail(0, 1, 100), &to = rail(0, 1, 100);
    if (k.otherFront > 0)
      car(t, to, k.otherFront, 0);
    TrafficCar &c = car(t, from, k.position, k.speed);
    EXPECT_EQ(to.canAcceptChange(&c), k.accepted) << k.otherFront << " " << k.position;
  }
}

TEST_F(TrafficRailTest, ArcCurvatureOfTheCubic)
{
  TrafficArcRail &a = rail<TrafficArcRail>(0, 1, 10);
  // point(t) = B t^2 + C t with C = (1, 0, 0), B = (0, 1, 0): at t = 0, |P' x P''| / |P'|^3 = 2.
  a.arc[8] = 1;
  a.arc[12] = 1;
  a.curvatureScale = 0.5f;
  EXPECT_FLOAT_EQ(a.getCurvature(nullptr, 0), 1.f);
  // At t = 1: P' = (1, 2, 0), P'' = (0, 2, 0): 2 / 5^1.5.
  EXPECT_NEAR(a.getCurvature(nullptr, 10), 0.5f * 2.f / std::pow(5.f, 1.5f), 1e-6f);
  a.length = 0;
  EXPECT_EQ(a.getCurvature(nullptr, 0), 0.f);
}

TEST_F(TrafficRailTest, TheLightProgramClosesAPhaseAndWaitsForItsCarsToClear)
{
  TrafficCarType &t = type();
  TrafficCrossRoad cross;
  cross.visible = true;
  for (int k = 0; k < 2; k++)
  {
    auto phase = std::make_unique<CrossRoadPhase>();
    auto sub = std::make_unique<TrafficRail>();
    sub->entry = manager->getJoint(k == 0 ? 1 : 4);
    sub->exit = manager->getJoint(k == 0 ? 2 : 5);
    sub->length = 10;
    sub->road = &cross;
    cross.rails.push_back(sub.get());
    phase->subRails.push_back(std::move(sub));
    phase->road = &cross;
    phase->duration = 5;
    phase->lightStates = {k == 0 ? 7 : 8};
    cross.phases.push_back(std::move(phase));
  }
  cross.lightObjects.resize(1);
  TrafficRail &in = rail(0, 1, 100), &out = rail(2, 3, 100);
  in.linkJoints();
  cross.phases[0]->linkJoints();
  out.linkJoints();
  EXPECT_EQ(in.getNextRail(nullptr), cross.phases[0].get());

  // A car enters the open phase and is still on it when the phase's time is up.
  TrafficCar &c = car(t, in, 99.9f, 10);
  c.act(0.1f);
  ASSERT_EQ(c.frontRail, cross.phases[0].get());
  cross.act(6);
  EXPECT_EQ(cross.currentPhase, 1);
  EXPECT_EQ(cross.lightObjects[0].state, 8);
  EXPECT_EQ(cross.activePhase, 0); // waits for the car
  EXPECT_TRUE(c.clearing);
  EXPECT_EQ(in.getNextRail(nullptr), nullptr); // closed behind it

  // The next car stops at the end of its rail at the red phase.
  TrafficCar &next = car(t, in, 95, 10);
  for (int i = 0; i < 20; i++)
    next.act(0.1f);
  EXPECT_EQ(next.frontRail, &in);
  EXPECT_EQ(next.position, 100.f);
  EXPECT_EQ(next.speed, 0.f);

  // Once the crossing is empty the program switches over.
  for (int i = 0; i < 40 && c.rearRail != &out; i++)
    c.act(0.1f);
  ASSERT_EQ(c.rearRail, &out);
  EXPECT_FALSE(c.clearing);
  cross.act(0.1f);
  EXPECT_EQ(cross.activePhase, 1);
  EXPECT_EQ(manager->getJoint(4)->outgoing, cross.phases[1].get());
  EXPECT_EQ(manager->getJoint(2)->incoming, nullptr); // phase 0 has left its exit
  EXPECT_EQ(manager->getJoint(2)->outgoing, &out);
}
