// The demo car driven for 20 s of simulated time on flat ground by a scripted controller: it speeds up
// through the gears, brakes to a stop and reverses; its track and speeds stay inside bounds that come
// from the car's data (engine power, engine speeds, tyre grip).
#include "carTestWorld.h"
#include "rayCar.h"
#include <dataBlock/mvu_dataBlock.h>
#include <algorithm>
#include <cmath>
#include <string>

namespace
{
struct Limits
{
  float maxPower = 0; // W, the curve's best torque x speed
  float peakGrip; // tyre force per load at best (b2 / 1000 with b1 < 0)
  float idleRPM, maxRPM;
  float gearRatio[6] = {}; // by gear step: 0 reverse, 1.. forward
  float finalRatio = 1;
};

// The demo car's wheels (tools/physCarWriter): radius, track and wheel base.
const float WHEEL_RADIUS = 0.33f, TRACK = 1.6f;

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
  const DataBlock &gearbox = *car.getBlockByName("gearbox");
  for (int g = 0; g < 6; g++)
    l.gearRatio[g] = gearbox.getBlockByName(("gear" + std::to_string(g)).c_str())->getReal("ratio", 0);
  l.finalRatio = car.getBlockByName("diffRear")->getReal("ratio", 0);
  return l;
}

float kinetic(IPhysCar *car)
{
  const Point3 v = car->getSpeed();
  return 0.5f * car->getMass() * (v * v);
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

TEST_F(CarTest, HeldGearsTopOutAtTheEnginesMaximumRevsWithinItsPower)
{
  // Full throttle for 15 s in a held gear: the car stops at maxRPM / (gear x final ratio) x r, and
  // its kinetic energy never grows faster than the engine's best power.
  const Limits l = limits_of_demo_car();
  for (int gear : {1, 2})
  {
    RayCar *car = makeCar("demo_car", {gear * 6.0f, 0.1f, 0});
    car->setPlayer(&driver);
    car->setAutomaticGearBox(false);
    car->requestGear(gear);
    control.gas = 0;
    step(100);
    ASSERT_EQ(car->getGearStep(), gear);
    const float top = l.maxRPM * 2 * float(M_PI) / 60 * WHEEL_RADIUS / (l.gearRatio[gear] * l.finalRatio);
    control.gas = 1;
    float fastest = 0, energy = kinetic(car);
    for (int i = 0; i < 150; i++)
    {
      step(10);
      const float now = kinetic(car);
      ASSERT_LE(now - energy, l.maxPower * 0.1f * 1.03f) << "gear " << gear << " at " << i * 0.1f << " s";
      energy = now;
      fastest = std::max(fastest, car->getDirectSpeed());
    }
    EXPECT_LE(fastest, top * 1.02f) << gear;
    EXPECT_GE(fastest, top * 0.9f) << gear;
    car->destroy();
    cars.clear();
  }
}

TEST_F(CarTest, CoastingWheelsSettleAtRollingSpeedAndNeverAddEnergy)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0});
  car->setPlayer(&driver);
  step(100);
  car->setAutomaticGearBox(false);
  car->requestGear(-1); // neutral: no engine torque at all
  step(100);
  car->setSpeed(15);
  float energy = kinetic(car);
  for (int i = 0; i < 300; i++)
  {
    step(1);
    const float now = kinetic(car);
    ASSERT_LE(now, energy + 1) << i; // drag and rolling take energy; nothing gives it
    energy = now;
    if (i < 50)
      continue;
    const float v = car->getDirectSpeed();
    for (int w = 0; w < car->wheelsCount(); w++)
      ASSERT_NEAR(car->getWheelAxleSpeed(w) * WHEEL_RADIUS, v, v * 0.01f) << "wheel " << w << " step " << i;
  }
}

TEST_F(CarTest, DifferentialWheelsInASteadyTurnDifferByTheGeometry)
{
  RayCar *car = makeCar("demo_car", {0, 0.1f, 0});
  car->setPlayer(&driver);
  step(100);
  car->setSpeed(10);
  control.steer = 0.1f;
  float previous[4] = {};
  for (int i = 0; i < 400; i++)
  {
    control.gas = std::clamp((10 - car->getDirectSpeed()) * 0.5f, 0.0f, 1.0f);
    step(1);
    if (i < 300)
      continue;
    // Rolling without slip: the wheels of one axle differ by yaw rate x track / r, rear wheels on an
    // open differential included.
    const float yaw = car->getAngularVelocity().y;
    for (int axle = 0; axle < 2; axle++)
    {
      const float a = car->getWheelAxleSpeed(2 * axle), b = car->getWheelAxleSpeed(2 * axle + 1);
      const float expected = std::fabs(yaw) * TRACK / WHEEL_RADIUS;
      EXPECT_NEAR(std::fabs(a - b), expected, expected * 0.15f) << "axle " << axle << " step " << i;
    }
    for (int w = 0; w < 4; w++)
    {
      if (i > 300)
      {
        EXPECT_LT(std::fabs(car->getWheelAxleSpeed(w) - previous[w]), 0.2f) << "wheel " << w << " step " << i;
      }
      previous[w] = car->getWheelAxleSpeed(w);
    }
  }
  EXPECT_NEAR(std::fabs(car->getAngularVelocity().y), 10 * std::tan(0.1f) / 2.6f, 0.1f);
}
} // namespace
