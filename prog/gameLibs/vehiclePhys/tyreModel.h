// The tyre force model: the Pacejka magic formula per preset, the wheel's slip state integrated with
// relaxation lengths below 20 m/s, the friction ellipse and the process-wide wheel friction multiplier.
#pragma once
#include <math/mvu_math3d.h>

class DataBlock;

struct PacejkaParams
{
  float a[15] = {}; // a0..a10, a111, a112, a12, a13
  float b[13] = {};
  float c[18] = {};
  float camber = 0, slipAngle = 0, slipRatio = 0, load = 0; // degrees, degrees, percent, kN
  float fx = 0, fy = 0, peakX = 0, peakY = 0;

  void loadPreset(const DataBlock &preset);
  void evaluate();
};

// The slip state one wheel carries between evaluations.
struct TyreSlip
{
  float normalLoad = 0;
  float latState = 0, lngState = 0;
  float contactTime = 0;
  float slipAngle = 0, slipRatio = 0;
  int motionSign = 1, reversal = 0;
  // The load stays: it is the last one the tyre carried.
  void reset()
  {
    float load = normalLoad;
    *this = TyreSlip();
    normalLoad = load;
  }
};

struct TyreInput
{
  float normalForce, radius, axleSpeed, friction;
  Point3 lng, lat, up, velocity;
  float maxLoad; // the car's weight
  float clutchReleaseTimer;
  float brakeAdjustK; // applied only when brakeAdjust is set
  bool brakeAdjust;
};

struct TyreOutput
{
  Point3 lateral, longitudinal;
  float axleTorque;
};

void compute_tyre_forces(const PacejkaParams &preset, TyreSlip &slip, const TyreInput &in, TyreOutput &out);

void set_glob_car_wheel_frict_mul(float k);
float get_glob_car_wheel_frict_mul();
