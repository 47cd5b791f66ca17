// The car's power train: engine -> clutch -> timed gearbox -> up to three differentials -> wheels,
// as a tree of rotating components stepped once per physics step, plus the automatic shift rule and
// the engine's torque curve. The wheel set integrates the wheels; this only gives accelerations.
#pragma once
#include "tyreModel.h"
#include <math/mvu_math3d.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <vehiclePhys/mvu_physCar.h>
#include <vector>

class DataBlock;
class DriveLine;

// The gearbox's clock (set_drive_line_clock, public) now.
int drive_line_now();

class TorqueCurve
{
public:
  // A name containing ".crv" is an info file, any other a data-block file of Point2 parameters.
  void load(const char *fileName);
  void setPoints(std::vector<Point2> p) { points = std::move(p); }
  float eval(float rpm) const;
  int count() const { return int(points.size()); }

private:
  std::vector<Point2> points; // (rpm, torque)
};

struct DriveComponent
{
  const char *name = "<component>";
  DriveComponent *parent = nullptr;
  DriveComponent *child[2] = {nullptr, nullptr};
  float inertia = 0.01f, ratio = 1, invRatio = 1, effInertia = 0, cumRatio = 1;
  float omega = 0, alpha = 0;

  virtual ~DriveComponent() = default;
  virtual void reset() { omega = alpha = 0; }
  virtual void calcTorque() {}
  virtual void calcAcceleration() {}
  virtual void integrate(float dt) { omega += alpha * dt; }

  void setRatio(float r);
  void addChild(DriveComponent *c);
  // Cumulative ratios and effective inertias from here down.
  void preCalc();
};

struct DriveClutch;

struct DriveEngine final : DriveComponent
{
  DriveClutch *clutch = nullptr;
  float maxRPM = 5000, idleRPM = 1000, autoClutchRPM = 1500, brakingCoeff = 0;
  float idleThrottle = 0, throttleScale = 0.001f, curveTorqueMul = 1;
  TorqueCurve curve;
  float throttle = 0, torque = 0, nitro = 0, nitroTarget = 0, nitroSpeed = 1;

  DriveEngine() { name = "engine"; }
  void load(const DataBlock &blk);
  void reset() override;
  void calcTorque() override;
  void calcAcceleration() override;
  void integrate(float dt) override;
  void setThrottleInput(int perMille);
  float getRPM() const;
};

struct DriveGearbox final : DriveComponent
{
  enum
  {
    AUTOMATIC = 1,
    REVERSE_REQUESTED = 2,
  };
  static constexpr int MAX_GEAR_BLOCKS = 9; // reverse and 8 forward gears
  DriveClutch *clutch = nullptr;
  DriveLine *line = nullptr;
  int flags = AUTOMATIC;
  float ratios[10] = {}, inertias[10] = {};
  float ratioMul = 1;
  int gearCount = 2;
  int timeToDeclutch = 500, timeToClutch = 500; // ms
  float shiftUpRPM = 5000, shiftDownRPM = 2000;
  int gear = CAR_GEAR_INDEX_FIRST, shiftStart = 0, target = CAR_GEAR_INDEX_FIRST;

  DriveGearbox() { name = "gearbox"; }
  void load(const DataBlock &blk);
  void reset() override;
  void integrate(float dt) override;
  void setGear(int index);
  void requestShift(int index);
  bool shifting() const { return shiftStart != 0; }
  void autoShift(const DriveEngine &engine, bool manualClutch);
  void standstillRule(const DriveEngine &engine, float &gas, float &brake);
};

struct DriveWheel
{
  struct DriveDifferential *diff = nullptr;
  int side = 0;
  float brakeTorque = 0, tyreTorque = 0, tyreSlope = 0, omega = 0; // tyreSlope: d tyreTorque / d omega, at most 0
  PacejkaParams pacejka;
  float radius = 0.4f, mass = 50, inertia = 0.5f * 50 * 0.4f * 0.4f;
};

struct DriveDifferential final : DriveComponent
{
  DriveWheel *wheel[2] = {nullptr, nullptr};
  int type = 1;
  float lockingCoeff = 0, powerAngle = 0, coastAngle = 0;
  int clutches = 0;
  float clutchFactor = 0;
  float housing = 0, half = 0, outAlpha[2] = {0, 0};

  DriveDifferential() { name = "differential"; }
  void load(const DataBlock &blk);
  void reset() override;
  void calcForces(float dt, float torque, float inertia);
};

struct DriveClutch
{
  float centerPowerRatio = 0.5f;
  DriveEngine *engine = nullptr;
  DriveGearbox *gearbox = nullptr;
  float engineInertia = 0;
  float curve = 1, engagement = 1, linearK = 0.3f, maxTorque = 100, capacity = 100;
  bool autoClutch = false;
  float manual = -1;
  bool locked = true;
  float torque = 0;

  void setEngagement(float x);
  // The driver's clutch (ICarMachinery setClutch): x < 0 gives the clutch back to the automatics.
  void setManual(float x, float &clutchReleaseTimer);
  void reset();
};

class DriveLine
{
public:
  static constexpr int MAX_WHEELS = 8, MAX_DIFFS = 3;
  explicit DriveLine(int wheel_count);
  ~DriveLine();
  DriveLine(const DriveLine &) = delete;
  DriveLine &operator=(const DriveLine &) = delete;

  void load(const DataBlock &carBlock);
  void addDifferential(int wheelA, int wheelB, const DataBlock &blk);
  void step(float dt);
  void autoShift() { gearbox.autoShift(engine, clutch.manual >= 0); }
  // Engine, gearbox, clutch values and differentials back to their resting state.
  void reset();
  void requestGearStep(int step);
  void recalc() { engine.preCalc(); }

  int wheelCount() const { return wheels; }
  DriveWheel &wheel(int i) { return wheel_[i]; }
  int diffCount() const { return diffs; }
  DriveDifferential &diff(int i) { return *diff_[i]; }
  float shareOf(int diffIndex) const;

  DriveEngine engine;
  DriveGearbox gearbox;
  DriveClutch clutch;

private:
  int wheels;
  DriveWheel wheel_[MAX_WHEELS];
  int diffs = 0;
  DriveDifferential *diff_[MAX_DIFFS] = {};
};
