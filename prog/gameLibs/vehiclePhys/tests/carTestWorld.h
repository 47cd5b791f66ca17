// Shared set-up of the car tests: physics started with the default material table, one world with a
// flat static ground, the car parameters and torque curve of the demo in the test's folder, a pack
// with the demo car (or the demo's own packs), and a driver with a scripted controller. The gearbox
// runs on simulated time.
#pragma once
#include <phys/mvu_physBody.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class RayCar;
struct PhysCarDesc;
struct CarBodyDesc;

struct ScriptedController final : ICarController
{
  float steer = 0, gas = 0, brake = 0;
  bool handbrake = false;
  void update(IPhysCar *, float) override {}
  float getSteeringAngle() override { return steer; }
  float getGasFactor() override { return gas; }
  float getBrakeFactor() override { return brake; }
  bool getHandbrakeState() override { return handbrake; }
  void disable(bool) override {}
};

struct TestDriver final : ICarDriver
{
  ICarController *controller = nullptr;
  int damageCalls = 0;
  IPhysCar *lastOther = nullptr;
  float lastDamage = 0;
  bool isSubOf(unsigned) override { return false; }
  ICarController *getController() override { return controller; }
  void onDamage(IPhysCar *other, float amount) override { damageCalls++, lastOther = other, lastDamage = amount; }
};

// Milliseconds of simulated time since the test began.
int sim_clock_ms();

class CarTest : public ::testing::Test
{
public:
  // Writes the demo's car parameters (with the text appended inside "default") and its curve.
  static void writeCarParams(const std::string &extraDefault = "");

protected:
  // The physical materials the world is made with; a missing file gives the one default material.
  virtual const char *physMatFile() const { return "none.blk"; }
  // A folder of built packs indexed in place of the test pack of the demo car; null for that pack.
  // The first test of the program decides for all.
  virtual const char *demoPackFolder() const { return nullptr; }
  void SetUp() override;
  void TearDown() override;
  // The world's ground, made after its materials: flat static boxes with their top at y = 0.
  virtual void makeGround();
  // Adds a car to the test pack "res/<pack>.grp" and indexes it.
  static void packCar(const std::string &name, const PhysCarDesc &car, const CarBodyDesc &body, const std::string &pack);
  RayCar *makeCar(const char *name, const Point3 &pos, bool noEffects = true);
  void step(int steps, float dt = 0.01f);
  // A dynamic box of full size s.
  PhysBody *box(const Point3 &pos, const Point3 &s, float mass);

  std::unique_ptr<PhysWorld> world;
  std::vector<IPhysCar *> cars;
  std::vector<std::unique_ptr<PhysBody>> bodies;
  ScriptedController control;
  TestDriver driver;
};

TMatrix at(const Point3 &p);
