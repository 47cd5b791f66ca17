// Wheel-shape set: axle speed limits, steering and waking, braking, springs and the body drag.
#include "carTestWorld.h"
#include "physWheelSet.h"
#include <cmath>

namespace
{
// Asks for the same acceleration on each axle and hands the mask back unchanged.
struct Push final : IWheelDriveCallback
{
  float acc = 0;
  int computeAxleAcceleration(float *a, int count, int mask, float, PhysWheelSet *) override
  {
    for (int i = 0; i < count; i++)
      a[i] = acc;
    return mask;
  }
};

// Zeroes both forces and the torque, so in the brake test only the brake can change the axle
// speed.
struct NoTyre final : ITyreForceProvider
{
  void computeTyreForces(int, int, float, const Point3 &, float, const Point3 &, const Point3 &, float, const Point3 &, const Point3 &,
    float, Point3 *lat, Point3 *lng, float &torque) override
  {
    *lat = *lng = Point3(), torque = 0;
  }
} no_tyre;

struct WheelSet : CarTest
{
  // Gives the body a set with one wheel, index 0. The fixture keeps ownership; the pointer
  // returned is valid until the next call or TearDown.
  PhysWheelSet *make(PhysBody *body)
  {
    set.reset(PhysWheelSet::createWheelSet(body));
    int i = set->addWheel(0.3f, {1, 0, 0}, 0);
    set->setWheelMass(i, 10);
    set->setSuspension(i, {0, 0, 0}, {0, -1, 0}, 0, 0.2f, 0.1f);
    set->setSpring(i, 20000, 1000);
    return set.get();
  }
  void TearDown() override
  {
    // The set was created on a body of the fixture, so it goes before the base class tears down.
    set.reset();
    CarTest::TearDown();
  }
  std::unique_ptr<PhysWheelSet> set;
};

TEST_F(WheelSet, AxleSpeedIsHeldAtPlusMinusThousand)
{
  PhysWheelSet *s = make(box({0, 3, 0}, {1, 0.5f, 2}, 100));
  Push push;
  s->setDriveCallback(&push);
  // One step at 1e6 asks for a change of 10000, ten times the limit, so even the swing from 1000
  // to -1000 fits in the first step.
  for (float acc : {1e6f, -1e6f})
  {
    push.acc = acc;
    for (int i = 0; i < 3; i++)
      s->step(0.01f);
    EXPECT_EQ(s->getAxleSpeed(0), std::copysign(1000.0f, acc));
  }
}

TEST_F(WheelSet, TinySteeringKeepsTheBodyAsleep)
{
  PhysBody *b = box({0, 0.5f, 0}, {1, 0.5f, 2}, 100);
  PhysWheelSet *s = make(b);
  b->getActor()->putToSleep();
  // A change this small must neither reach the shape nor wake the actor; the 10 below must do
  // both.
  s->setSteerAngle(0, 0.0000005f);
  EXPECT_EQ(s->getWheel(0)->shape->getSteerAngle(), 0);
  EXPECT_TRUE(b->getActor()->isSleeping());
  s->setSteerAngle(0, 10);
  EXPECT_FLOAT_EQ(s->getSteerAngle(0), 10);
  EXPECT_FALSE(b->getActor()->isSleeping());
}

TEST_F(WheelSet, BrakeStopsTheAxleAndNeverReversesIt)
{
  PhysWheelSet *s = make(box({0, 3, 0}, {1, 0.5f, 2}, 100));
  s->setTyreForceProvider(1, &no_tyre); // the set integrates the axle
  s->getWheel(0)->shape->setAxleSpeed(5);
  // Torque times step is 1000 here against 0.1 for the weak brake below, far more than is needed
  // to stop the axle.
  s->setBrakeTorque(0, 1e5f);
  s->step(0.01f);
  EXPECT_EQ(s->getAxleSpeed(0), 0);
  // The second step starts from rest, where a brake must not push the axle backwards.
  s->step(0.01f);
  EXPECT_EQ(s->getAxleSpeed(0), 0);
  // A weak brake slows it, same sign.
  s->getWheel(0)->shape->setAxleSpeed(5);
  s->setBrakeTorque(0, 10);
  s->step(0.01f);
  EXPECT_GT(s->getAxleSpeed(0), 0);
  EXPECT_LT(s->getAxleSpeed(0), 5);
}

TEST_F(WheelSet, ZeroTravelSpringStaysFinite)
{
  PhysWheelSet *s = make(box({0, 3, 0}, {1, 0.5f, 2}, 100));
  // Both travel limits are 0.1, so a division by the travel would give infinity or NaN.
  s->setSuspension(0, {0, 0, 0}, {0, -1, 0}, 0.1f, 0.1f, 0.1f);
  s->setSpring(0, 20000, 1000);
  NxSpringDesc spring = s->getWheel(0)->shape->getSuspension();
  EXPECT_TRUE(std::isfinite(spring.spring));
  EXPECT_TRUE(std::isfinite(spring.damper));
  EXPECT_TRUE(std::isfinite(spring.targetValue));
}

TEST_F(WheelSet, DragSlowsTheBodyEvenWithoutWheels)
{
  PhysBody *b = box({0, 50, 0}, {1, 1, 1}, 10);
  std::unique_ptr<PhysWheelSet> bare(PhysWheelSet::createWheelSet(b));
  b->setLinearVelocity({20, 0, 0});
  // The step only applies the drag force; the velocity changes in the simulate call after it.
  bare->step(0.01f);
  world->simulate(0.01f);
  // F = -v (30 c + |v| c) with c = 0.3: 20 * 15 = 300 N on 10 kg over 0.01 s.
  EXPECT_NEAR(b->getActor()->getLinearVelocity().x, 20 - 0.3f, 0.02f);
}
} // namespace
