// ChaseScriptedCamera: the game's chase camera. It follows a car from behind along a blend of the
// car's forward axis and its direction of travel on a spring in spherical coordinates, is pulled in
// front of obstacles, banks into fast turns and shakes on request; its tuning is script-visible.
#pragma once
#include "carCamera.h"
#include <generic/mvu_dynArray.h>

// The remaining slow-motion time (the game table's setSlomo); null: none runs.
extern float (*slow_motion_time_hook)();

struct ShakeRow
{
  float factor, lift, roll1, roll2, rate;
};

struct RingAverage
{
  float samples[5] = {};
  int pos = 0;
  float sum = 0;
  void push(float s)
  {
    sum += s - samples[pos];
    samples[pos] = s;
    pos = (pos + 1) % 5;
  }
  float average() const { return sum / 5; }
};

class ChaseScriptedCamera final : public ICarCamera, public ScriptLink
{
public:
  void reset() override;
  void update(IPhysCar *car, float dt) override;
  bool getViewTm(TMatrix &out) override;
  bool getITm(TMatrix &out) override
  {
    out = itm;
    return true;
  }
  bool getFov(float &out) override { return call_script_fov(*this, getFovFn, out); }
  void lookBack(bool on) override { lookBackOn = on; }

  Point3 idealPosition(const Point3 &offset, const TMatrix &m, const Point3 &vel, IPhysCar *car);
  void smoothOffset(Point3 &r, float dt);
  void setLookAt(const Point3 &pos, const Point3 &target, float roll);
  // Null: no shake for that factor.
  const ShakeRow *lookupShake(float f);
  void setShakeTable(float factor, float lift, float roll1, float roll2, float rate);

  static SQInteger construct(HSQUIRRELVM v);

  bool bClip = true;
  Point3 vExpSlowdown = Point3(0.5f, 0.7f, 0.7f);
  Point3 vSpringEffect = Point3(150, 200, 200);
  float velDirWeight = 0.9f, minUsableVel = 4.166667f, maxUsableVel = 8.333334f;
  Tab<ShakeRow> shakeTable;
  RingAverage rollFilter;
  float rot_k = 0, rot_thres = 0, shake_factor = 0;
  bool stable = false, needInit = true;
  Point3 freeOffset = Point3(1, 0, 0), sphState, sphVel;
  Point3 sphVelMax = Point3(12600, 31.415928f, 62.831856f);
  Point3 sphAccMax = Point3(400, 10.471975f, 20.943951f);
  Point3 maxWVel = Point3(6.2831855f, 6.2831855f, 0);
  float maxCosTeta = 0.5253220f; // cos(45) of radians, as tuned
  float maxVel2ForRotY = 30.864197f;
  float stableTimer = 0, testTimeMax = 0.6f;
  RingAverage pitchRateFilter, yawRateFilter;
  float dist_k = 1.0f, clipAdjustRadius = 0.6f;
  TMatrix itm = TMatrix::IDENT, viewTm = TMatrix::IDENT;
  bool viewTmValid = false;
  float noisePhase[4] = {};
  float noiseTime = 0;
  Point3 vOffsTarget = Point3(0, 1.5f, -1.5f), vOffsCamera = Point3(0, 1.2f, -5.5f);
  bool lookBackOn = false;

private:
  friend class SqAutoWrapper; // its release hook deletes
  explicit ChaseScriptedCamera(HSQUIRRELVM v);
  void shake(const Point3 &c, const Point3 &a2, float roll, const ShakeRow &row, float dt);
  SquirrelObject updateFn, resetFn, getFovFn;
  ShakeRow interpolated;
};

void register_chase_camera_class();
