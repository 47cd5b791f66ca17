// Ray car: interface slot order, parking, physical states, controls and car-to-car contacts.
#include "carTestWorld.h"
#include "rayCar.h"
#include <cmath>
#include <cstring>

namespace
{
// Meaningful for pointers to virtual methods only. With 8-byte pointers, a stored 33 means offset
// 32 and so slot 4.
template <class F>
long slot_of(F f)
{
  // A virtual member pointer holds 1 + the byte offset of its slot in this ABI.
  long v;
  // A member pointer is wider than a long in this ABI; the copy below takes its leading word,
  // which carries the slot.
  static_assert(sizeof(f) >= sizeof(v));
  // The bytes are copied because no cast turns a member pointer into an integer.
  memcpy(&v, &f, sizeof(v));
  return (v - 1) / long(sizeof(void *));
}

TEST(CarInterfaces, SlotOrderIsTheScriptsContract)
{
  // A virtual method inserted, removed or moved in the interface shifts every slot after it, so a
  // few probes along the table are enough to notice.
  EXPECT_EQ(slot_of(&IPhysCar::getPos), 0);
  EXPECT_EQ(slot_of(&IPhysCar::getTm), 4);
  EXPECT_EQ(slot_of(&IPhysCar::destroy), 5);
  EXPECT_EQ(slot_of(&IPhysCar::setTm), 8);
  EXPECT_EQ(slot_of(&IPhysCar::setPhysState), 14);
  EXPECT_EQ(slot_of(&IPhysCar::traceRay), 18);
  EXPECT_EQ(slot_of(&IPhysCar::postReset), 29);
  EXPECT_EQ(slot_of(&IPhysCar::getMass), 35);
  EXPECT_EQ(slot_of(&IPhysCar::getMachinery), 46);
  EXPECT_EQ(slot_of(&IPhysCar::setWheelParamsPreset), 51);
  EXPECT_EQ(slot_of(&IPhysCar::renderTrans), 56);
  // The destructor pair fills 57 and 58 here, so the two last operations follow it.
  EXPECT_EQ(slot_of(&IPhysCar::addImpulseScaled), 59);
  EXPECT_EQ(slot_of(&IPhysCar::getBody), 60);
  // Each interface has its own table, so its numbers start again from 0.
  EXPECT_EQ(slot_of(&ICarMachinery::setAutomaticGearBox), 0);
  EXPECT_EQ(slot_of(&ICarMachinery::getGearStep), 3);
  EXPECT_EQ(slot_of(&ICarMachinery::setClutch), 6);
  EXPECT_EQ(slot_of(&ICarController::getSteeringAngle), 1);
  EXPECT_EQ(slot_of(&ICarController::disable), 5);
  EXPECT_EQ(slot_of(&ICarDriver::onDamage), 2);
  // Neutral lies below reverse, so code that compares gear steps must not take 0 for neutral.
  EXPECT_EQ(CAR_GEAR_STEP_NEUTRAL, -1);
  EXPECT_EQ(CAR_GEAR_STEP_REVERSE, 0);
  EXPECT_EQ(CAR_PHYS_SLEEPING, 1);
}

TEST_F(CarTest, ResultingCarStandsOnItsWheelsAndParks)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0});
  car->setPlayer(&driver);
  EXPECT_EQ(car->wheelsCount(), 4);
  EXPECT_NEAR(car->getMass(), 1200, 1e-3f);
  // The car starts 0.1 above its resting height and needs time to drop and settle before it can
  // park.
  step(300);
  EXPECT_EQ(car->wheelsOnGround(), 4);
  EXPECT_TRUE(car->isParked());
  // Parking also puts the physics actor to sleep, so waking has to undo both states, as checked
  // below.
  EXPECT_TRUE(car->getBody(0)->getActor()->isSleeping());
  EXPECT_NEAR(car->getPos().y, 0, 0.1f);
  // A pedal wakes it.
  control.gas = 0.5f;
  // The pedal has no effect until a step reads the controller.
  step(1);
  EXPECT_FALSE(car->isParked());
  EXPECT_FALSE(car->getBody(0)->getActor()->isSleeping());
}

TEST_F(CarTest, CarLiftedByFourKilogramsDoesNotPark)
{
  // The cases lie on both sides of the four kilograms. With 1 kg of lift the load falls short of
  // the rule's weight by about 2.2 kg, with 100 kg by about 101.
  struct Case
  {
    float kg;
    bool parks;
  } cases[] = {{1, true}, {100, false}}; // the world's gravity is 9.8, the rule's 9.81: 1.2 kg apart already
  for (const Case &c : cases)
  {
    // The cars share one world, so the lift also spaces them: x is 10 for the first and 1000 for
    // the second.
    RayCar *car = makeCar("demo_car", {c.kg * 10, 0.1f, 0});
    car->setPlayer(&driver);
    for (int i = 0; i < 300; i++)
    {
      // The force lasts for one step and is renewed before each. It acts off centre, so one corner
      // loses more load than the others, and its last argument asks for no wake-up.
      if (!car->isParked())
        car->getBody(0)->getActor()->addForceAtPos({0, c.kg * 9.8f, 0}, to_nx(car->getTm() * Point3(0.9f, 0.5f, 1.3f)), NX_FORCE, false);
      step(1);
    }
    EXPECT_EQ(car->isParked(), c.parks) << c.kg;
  }
}

TEST_F(CarTest, WithoutControllerTheCarNeverParks)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0});
  step(300);
  EXPECT_FALSE(car->isParked());
  // A driver without a controller must count the same as no driver at all.
  driver.controller = nullptr;
  car->setPlayer(&driver);
  step(10);
  EXPECT_FALSE(car->isParked());
}

TEST_F(CarTest, DisabledThenActiveRestoresTheMatrixAndResetsTheDriveLine)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0});
  car->setPlayer(&driver);
  control.gas = 1;
  step(150);
  // A copy, so it keeps the pose from the moment before the car is disabled.
  const TMatrix there = car->getTm();
  car->setPhysState(CAR_PHYS_DISABLED);
  EXPECT_FALSE(car->isVisible());
  car->setPhysState(CAR_PHYS_DISABLED); // the same state: nothing
  // While disabled, the car must report its stored matrix and not the body's. Activation then
  // writes the stored one back over this move.
  car->getBody(0)->setTm(at({50, 5, 50})); // moved meanwhile
  control.gas = 0;
  step(5);
  EXPECT_EQ(car->getTm(), there);
  car->setPhysState(CAR_PHYS_ACTIVE);
  EXPECT_NEAR((car->getTm().col[3] - there.col[3]).length(), 0, 1e-4f);
  // After 150 steps at full gas the gear, engine and wheels may all have left their starting
  // values, so these checks tell a reset from a plain resume.
  EXPECT_EQ(car->getGearStep(), CAR_GEAR_STEP_FIRST);
  EXPECT_NEAR(car->getEngineRPM(), car->driveLine().engine.idleRPM, 1e-2f);
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(car->driveLine().wheel(i).omega, 0);
}

TEST_F(CarTest, GhostSpeedIsTheGivenOneAndTracesMissIt)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0});
  car->setPhysState(CAR_PHYS_GHOST);
  car->setSpeed(7);
  // The given number is a speed along the car's direction, so the vector is that direction times
  // 7.
  EXPECT_EQ(car->getSpeed(), car->getDirection() * 7);
  float dist = 10;
  EXPECT_FALSE(car->traceRay({0, 5, 0}, {0, -1, 0}, dist, nullptr));
  car->setPhysState(CAR_PHYS_ACTIVE);
  // The ghost's speed is not carried over into the active state.
  EXPECT_EQ(car->getSpeed(), Point3());
  step(1);
  // The distance is both input and output: a hit shortens it, so it is set again before the next
  // trace.
  dist = 10;
  Point3 n;
  ASSERT_TRUE(car->traceRay({0, 5, 0}, {0, -1, 0}, dist, &n));
  // The roof is at local height 1.2, so a ray from height 5 travels about 3.8.
  EXPECT_NEAR(dist, 5 - (car->getTm() * Point3(0, 1.2f, 0)).y, 0.05f);
  EXPECT_NEAR(n.y, 1, 1e-3f);
}

struct CollisionLog final : ICarCollisionCallback
{
  IPhysCar *car = nullptr, *other = nullptr;
  float magnitude = 0;
  void onCarCollision(IPhysCar *c, IPhysCar *o, float m) override { car = c, other = o, magnitude = m; }
};

TEST_F(CarTest, CarToCarContactDamagesWithTheImpulseSize)
{
  RayCar *a = makeCar("demo_car", {0, 0.1f, 0});
  TMatrix side = at({5, 0.1f, 0});
  // Turns the car so that its forward axis points along -x, toward the first car at the origin. Up
  // is unchanged and the matrix stays a proper rotation.
  side.col[0] = {0, 0, 1}, side.col[2] = {-1, 0, 0};
  RayCar *b = makeCar("demo_car", side.col[3]);
  b->setTm(side);
  TestDriver other;
  b->setPlayer(&other);
  CollisionLog log;
  b->setCollisionCallback(&log);
  step(20);
  b->setSpeed(8);
  // Stops at the first damage, so the driver and the callback are compared on the same hit; the
  // limit of 100 steps ends the loop if the cars never meet.
  for (int i = 0; i < 100 && !other.damageCalls; i++)
    step(1);
  ASSERT_GT(other.damageCalls, 0);
  EXPECT_EQ(other.lastOther, a);
  EXPECT_GT(other.lastDamage, 0);
  EXPECT_EQ(log.car, b);
  EXPECT_EQ(log.other, a);
  EXPECT_EQ(log.magnitude, other.lastDamage);
  EXPECT_TRUE(b->hasBodyContact());
}

TEST_F(CarTest, ImpulseWithoutOtherCarPushesAndActivatesOnly)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0});
  car->setPlayer(&driver);
  // Starting as a ghost makes the activation by the impulse visible.
  car->setPhysState(CAR_PHYS_GHOST);
  car->addImpulse(car->getPos(), {0, 0, 50}, nullptr);
  EXPECT_EQ(car->getPhysState(), CAR_PHYS_ACTIVE);
  EXPECT_EQ(driver.damageCalls, 0);
  step(1);
  EXPECT_GT(car->getSpeed().z, 0);
  // Naming a car as the other side is what brings in the damage call; its size is the length of
  // the impulse, 30 here.
  car->addImpulse(car->getPos(), {0, 0, 30}, car);
  EXPECT_EQ(driver.damageCalls, 1);
  EXPECT_FLOAT_EQ(driver.lastDamage, 30);
}
} // namespace

namespace
{
TEST_F(CarTest, MachineryShiftsOnRequestAndKeepsItsSettings)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0});
  car->setPlayer(&driver);
  ICarMachinery *m = car->getMachinery();
  EXPECT_TRUE(m->isAutomatic());
  // Switched off first, so the automatic does not choose gears against the requests below.
  m->setAutomaticGearBox(false);
  EXPECT_FALSE(m->isAutomatic());
  control.gas = 0.01f; // a parked car's gearbox stands still
  // Requests outside the range are clamped: -3 ends in neutral (-1), and 99 below in the top gear,
  // 5.
  m->requestGear(-3);
  step(50); // both shift times are 200 ms
  EXPECT_EQ(m->getGearStep(), CAR_GEAR_STEP_NEUTRAL);
  m->requestGear(99);
  step(50);
  EXPECT_EQ(m->getGearStep(), 5);
  m->setNitro(0.5f);
  step(10);
  EXPECT_GT(car->driveLine().engine.nitro, 0);
}

TEST_F(CarTest, ReloadKeepsTheWheelsOfTheBuildAndResetsTheDriveLine)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0});
  car->setPlayer(&driver);
  control.gas = 1;
  step(200);
  car->reloadParams();
  EXPECT_EQ(car->getGearStep(), CAR_GEAR_STEP_FIRST);
  EXPECT_EQ(car->driveLine().diffCount(), 1);
  // The radius belongs to the built car, so rebuilding the drive line has to carry it over.
  for (int i = 0; i < 4; i++)
    EXPECT_FLOAT_EQ(car->driveLine().wheel(i).radius, 0.33f);
  step(100);
  EXPECT_GT(car->getDirectSpeed(), 1); // still drives
}

TEST_F(CarTest, PostResetStopsTheCarAndItsWheels)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0});
  car->setPlayer(&driver);
  control.gas = 1;
  step(150);
  // Without real motion first, the zero checks below would prove nothing.
  ASSERT_GT(car->getDirectSpeed(), 1);
  car->postReset();
  EXPECT_EQ(car->getSpeed(), Point3());
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(car->getWheelAxleSpeed(i), 0);
  EXPECT_EQ(car->getGearStep(), CAR_GEAR_STEP_FIRST);
  car->setWheelsModel("no_such_wheels"); // unknown: nothing changes
  EXPECT_EQ(car->getWheelModel(0), nullptr);
}

TEST_F(CarTest, SteeringIsClampedAndSpinIsHeldAtTenRadiansPerSecond)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0});
  car->setPlayer(&driver);
  step(20);
  // Twice the full input must give exactly full lock.
  control.steer = 2;
  step(1);
  EXPECT_NEAR(car->getSteerAngle(), car->getMaxSteerAngle(), 1e-5f);
  car->setAngularVelocity({0, 30, 0});
  step(1);
  EXPECT_LE(car->getAngularVelocity().length(), 10.01f);
}
} // namespace

namespace
{
TEST_F(CarTest, BoundsAreTheCapsuleAlongTheLongestExtent)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0});
  car->setPhysState(CAR_PHYS_GHOST); // placed by setTm alone
  car->setTm(at({10, 0, 20}));
  CarBounds b;
  ASSERT_EQ(car->updateBounds(&b), &b);
  // Box 1.8 x 1.0 x 4.2 about (0, 0.7, 0): radius from the two short half extents.
  const float r = std::sqrt(0.9f * 0.9f + 0.5f * 0.5f), o = 2.1f - r;
  EXPECT_NEAR(b.radius, r, 1e-5f);
  EXPECT_NEAR((b.worldStart - Point3(10, 0.7f, 20 - o)).length(), 0, 1e-5f);
  EXPECT_NEAR((b.worldEnd - Point3(10, 0.7f, 20 + o)).length(), 0, 1e-5f);
  EXPECT_NEAR(b.worldDir.z, 1, 1e-6f);
  EXPECT_NEAR(b.worldBoxMin.x, 10 - r, 1e-5f);
  EXPECT_NEAR(b.worldBoxMax.z, 20 + o + r, 1e-5f);
  // The end point projected on the capsule's direction: 20 + 1.07 = 21.07.
  EXPECT_NEAR(b.worldEndOfs, o + 20, 1e-4f);
  BBox3 box = car->getBoundBox();
  // The plain box uses the half width, 10 - 0.9, whereas the capsule's box reaches out to 10 -
  // 1.03.
  EXPECT_NEAR(box.lim[0].x, 9.1f, 1e-5f);
  EXPECT_NEAR(box.lim[1].z, 22.1f, 1e-5f);
  EXPECT_NEAR(car->getWidth(), 1.8f, 1e-6f);
}
} // namespace
