/*
 * Turns a wheel's motion at the contact point into tyre forces and axle torque.
 * compute_tyre_forces first advances the stored slip state by contactTime, then evaluates a copy
 * of the preset at that slip, camber and load, and finally scales and limits the result. The time
 * is consumed: with contactTime at zero the stored slip is reused, so the caller must set it again
 * for the slip to move. The friction multiplier is shared by all wheels.
 */
#include "tyreModel.h"
#include <dataBlock/mvu_dataBlock.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
float wheel_frict_mul = 1.0f;

bool is_zero(float v) { return v > -0.00001f && v < 0.00001f; }

float magic(float B, float C, float D, float E, float x)
{
  return D * std::sin(C * std::atan(B * (1 - E) * x + E * std::atan(B * x)));
}

// Classical fourth-order Runge-Kutta over four equal steps of the total time t.
template <class F>
float rk4(float y, float t, F f)
{
  const float h = t / 4;
  for (int i = 0; i < 4; i++)
  {
    float k1 = f(y), k2 = f(y + h * 0.5f * k1), k3 = f(y + h * 0.5f * k2), k4 = f(y + h * k3);
    y += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
  }
  return y;
}
} // namespace

void set_glob_car_wheel_frict_mul(float k) { wheel_frict_mul = k; }
float get_glob_car_wheel_frict_mul() { return wheel_frict_mul; }

void PacejkaParams::loadPreset(const DataBlock &preset)
{
  // Indices 11 and 12 hold a111 and a112, so later names lag by one: a[13] is "a12". Missing keys
  // read as 0.
  static const char *const latNames[15] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10", "a111", "a112",
    "a12", "a13"};
  char name[8];
  for (int i = 0; i < 15; i++)
    a[i] = preset.getReal(latNames[i], 0);
  for (int i = 0; i < 13; i++)
    snprintf(name, sizeof(name), "b%d", i), b[i] = preset.getReal(name, 0);
  for (int i = 0; i < 18; i++)
    snprintf(name, sizeof(name), "c%d", i), c[i] = preset.getReal(name, 0);
}

void PacejkaParams::evaluate()
{
  const float Fz = load, g = camber;
  {
    float C = b[0], D = Fz * (b[1] * Fz + b[2]);
    // A zero C or D would divide by zero; the curve term is then zero whatever B is, leaving only
    // Sv.
    float B = is_zero(C) || is_zero(D) ? 99999.0f : (b[3] * Fz * Fz + b[4] * Fz) * std::exp(-b[5] * Fz) / (C * D);
    float E = b[6] * Fz * Fz + b[7] * Fz + b[8];
    float Sh = b[9] * Fz + b[10], Sv = b[11] * Fz + b[12];
    fx = magic(B, C, D, E, slipRatio + Sh) + Sv;
    peakX = D + Sv;
  }
  {
    float C = a[0], D = Fz * (a[1] * Fz + a[2]);
    float B = is_zero(C) || is_zero(D) || is_zero(a[4]) ? 99999.0f
                                                         : a[3] * std::sin(2 * std::atan(Fz / a[4])) * (1 - a[5] * std::fabs(g)) / (C * D);
    float E = a[6] * Fz + a[7];
    float Sh = a[8] * g + a[9] * Fz + a[10];
    float Sv = a[13] * Fz + (a[11] * Fz + a[12]) * g * Fz + a[14];
    fy = magic(B, C, D, E, slipAngle + Sh) + Sv;
    peakY = D + Sv;
  }
}

void compute_tyre_forces(const PacejkaParams &preset, TyreSlip &w, const TyreInput &in, TyreOutput &out)
{
  // The upper bound is kept at zero or more because std::clamp requires ordered bounds.
  const float F = std::clamp(in.normalForce, 0.0f, std::max(in.maxLoad, 0.0f));
  const float vl = in.velocity * in.lng, u = std::fabs(vl), vt = in.velocity * in.lat;
  const int s = vl >= 0 ? 1 : -1;
  const float wr = in.axleSpeed * in.radius;
  if (w.contactTime > 0)
  {
    if (u > 20)
    {
      w.latState = vt / u;
      w.slipAngle = std::atan(w.latState);
      w.slipRatio = (wr - vl) / u;
      w.lngState = s * w.slipRatio;
      w.motionSign = s;
      w.reversal = 0;
    }
    else
    {
      const float t = w.contactTime;
      // Settles at vt / u, the value the fast branch sets directly, but stays finite at u = 0.
      w.latState = rk4(w.latState, t, [&](float y) { return (vt - u * y) / 0.91f; });
      if (std::fabs(vt) < 0.15f)
        w.latState *= 0.2f;
      w.slipAngle = std::atan(w.latState);
      // Must run before motionSign is updated below, or the change of direction would go unseen.
      if (std::fabs(vt) > 0.15f || u > 2)
        w.reversal = 0;
      else if (w.reversal == 0 && w.motionSign != s)
        w.reversal = 1;
      if (w.motionSign != s)
      {
        w.lngState = -w.lngState;
        w.motionSign = s;
      }
      // z is slip along the direction of travel: vl = -10, wr = -12 settles at 0.2, giving
      // slipRatio -0.2.
      float z = rk4(w.lngState, t, [&](float z) { return (wr * s - u - u * z) / 0.09f; });
      if (z > 150 || std::isnan(z))
        z = 50;
      else if (z < -150)
        z = -50;
      if (w.reversal)
        z *= 0.2f;
      w.lngState = z;
      w.slipRatio = s * z;
    }
    w.contactTime = 0;
  }

  // Rounding can push the dot product past 1, where asin returns NaN.
  const float tu = std::clamp(in.lat * in.up, -1.0f, 1.0f);
  PacejkaParams p = preset;
  p.camber = std::asin(tu) * 180 / float(M_PI);
  p.slipRatio = w.slipRatio * 100;
  p.slipAngle = w.slipAngle * 180 / float(M_PI);
  p.load = F * 0.001f;
  p.evaluate();
  float Fy = p.fy * in.friction * wheel_frict_mul, Fx = p.fx * in.friction * wheel_frict_mul;
  if (std::fabs(p.peakY) > 1e-6f && std::fabs(p.peakX) > 1e-6f)
  {
    float q = (Fx / p.peakX) * (Fx / p.peakX) + (Fy / p.peakY) * (Fy / p.peakY);
    if (q > 1)
    {
      // Shares of 0.9 and 1.2 give q = 2.25 and root 1.5, so they shrink to 0.6 and 0.8 with the
      // direction kept.
      float root = std::sqrt(q);
      Fx /= root, Fy /= root;
    }
  }
  out.lateral = in.lat * -Fy;
  out.axleTorque = -Fx * in.radius;
  if (in.clutchReleaseTimer > 0)
    out.axleTorque *= 1 - in.clutchReleaseTimer * 0.45f;
  // Runs after axleTorque is set, so only the longitudinal force changes. With brakeAdjustK 0.2 at
  // vl = 6 the factor is 1.2 * 0.5 = 0.6.
  if (in.brakeAdjust && in.brakeAdjustK != 0 && Fx < 0 && vl > 1)
    Fx *= (in.brakeAdjustK + 1) * std::min((vl - 1) / 10, 1.0f);
  out.longitudinal = in.lng * Fx;
  w.normalLoad = F;
}
