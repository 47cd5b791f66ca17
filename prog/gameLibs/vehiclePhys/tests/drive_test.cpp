// The demo car driven for 20 s of simulated time on flat ground by a scripted controller: it speeds up
// through the gears, brakes to a stop and reverses; its track and speeds stay inside bounds that come
// from the car's data (engine power, engine speeds, tyre grip).
#include "carTestWorld.h"
#include "rayCar.h"
#include <dataBlock/mvu_dataBlock.h>
#include <algorithm>
#include <cmath>

namespace
{
struct Limits
{
  float maxPower = 0; // W, the curve's best torque x speed
  float peakGrip; // tyre force per load at best (b2 / 1000 with b1 < 0)
  float idleRPM, maxRPM;
};

Limits limits_of_demo_car()
{
  DataBlock file;
  EXPECT_TRUE(file.load("config/car_params.blk"));
  const DataBlock &car = *file.getBlockByName("default");
  const DataBlock &engine = *car.getBlockByName("engine");
  TorqueCurve curve;
  curve.load(engine.getStr("curve", ""));
  Limits l;
  l.idleRPM = engine.getReal("idleRPM", 0), l.maxRPM = engine.getReal("maxRPM", 0);
  for (float rpm = l.idleRPM; rpm <= l.maxRPM; rpm += 10)
    l.maxPower = std::max(l.maxPower, curve.eval(rpm) * rpm * 2 * float(M_PI) / 60);
  l.peakGrip = file.getBlockByName("pacejka")->getBlockByName("street")->getReal("b2", 0) / 1000;
  return l;
}

TEST_F(CarTest, DemoCarDrivesThroughTheGearsBrakesAndReverses)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0});
  car->setPlayer(&driver);
  const Limits l = limits_of_demo_car();
  const float mass = car->getMass(), dt = 0.01f;
  const Point3 start = car->getPos();
  Point3 last = start;
  float travelled = 0;

  enum Phase
  {
    SETTLE,
    ACCELERATE,
    BRAKE,
    REVERSE,
    COAST
  } phase = SETTLE;
  float t = 0, phaseStart = 0, brakeSpeed = 0, brakeStartZ = 0, stopZ = 0, stopTime = -1, minSpeed = 0, maxSpeed = 0;
  int maxGear = 0;
  bool reverseEngaged = false;
  for (int i = 0; i < 2000; i++, t += dt)
  {
    const float v = car->getDirectSpeed();
    switch (phase)
    {
    case SETTLE:
      if (t >= 1)
        phase = ACCELERATE, phaseStart = t, control.gas = 1;
      break;
    case ACCELERATE:
      if (t - phaseStart >= 8)
      {
        phase = BRAKE, phaseStart = t, control.gas = 0, control.brake = 1;
        brakeSpeed = v, brakeStartZ = car->getPos().z;
      }
      break;
    case BRAKE:
      if (v < 0.05f && stopTime < 0)
      {
        stopTime = t - phaseStart, stopZ = car->getPos().z;
        phase = REVERSE, phaseStart = t; // the brake stays on: at standstill it selects reverse
      }
      break;
    case REVERSE:
      reverseEngaged |= car->getGearStep() == CAR_GEAR_STEP_REVERSE;
      if (t - phaseStart >= 5)
        phase = COAST, control.brake = 0;
      break;
    case COAST:
      break;
    }
    step(1, dt);

    const Point3 p = car->getPos() - start;
    const float speed = car->getDirectSpeed(), elapsed = std::max(t - 1, 0.0f) + dt;
    maxGear = std::max(maxGear, int(car->getGearStep()));
    maxSpeed = std::max(maxSpeed, speed), minSpeed = std::min(minSpeed, speed);
    // Straight wheels and symmetric tyres: the heading stays within 2.5 degrees, so the track within
    // that angle of the line driven.
    ASSERT_GT(car->getTm().col[2].z, std::cos(2.5f * float(M_PI) / 180)) << t;
    travelled += (car->getPos() - last).length(), last = car->getPos();
    ASSERT_LT(std::fabs(p.x), 0.1f + travelled * std::sin(2.5f * float(M_PI) / 180)) << t;
    ASSERT_LT(std::fabs(p.y), 0.2f) << t;
    // No more kinetic energy than the engine's best power could have given since the start.
    ASSERT_LE(0.5f * mass * speed * speed, l.maxPower * elapsed * 1.02f) << t;
    ASSERT_GE(car->getEngineRPM(), l.idleRPM - 0.5f) << t;
    ASSERT_LE(car->getEngineRPM(), l.maxRPM + 0.5f) << t;
  }
  EXPECT_GE(maxGear, 3) << "upshifts through the gears";
  EXPECT_GT(maxSpeed, 15);
  ASSERT_GE(stopTime, 0) << "stops under the brake";
  // The tyres cannot decelerate the car faster than their peak grip allows.
  EXPECT_GE(stopZ - brakeStartZ, brakeSpeed * brakeSpeed / (2 * l.peakGrip * 9.81f) * 0.98f);
  EXPECT_LE(stopTime, brakeSpeed / (0.5f * 9.81f));
  EXPECT_TRUE(reverseEngaged);
  EXPECT_LT(minSpeed, -1) << "reverses";
}
} // namespace
