/*
 * Moves a steering angle by one time step from the key state and the car's smoothed speed.
 * update() first feeds its three rings on every call, then either brings the angle back towards
 * zero or turns it further, with rate() picking the speed-dependent rate for both. The rings count
 * calls, not seconds, so their smoothing time depends on the step length.
 */
#include "keyboardSteering.h"
#include <dataBlock/mvu_dataBlock.h>
#include <gameSettings.h>
#include <math.h>

float kb_steering_sens = 1.0f;

void read_kb_steering_sens()
{
  const DataBlock *settings = get_settings_blk();
  kb_steering_sens = settings ? settings->getBlockByNameEx("controls")->getReal("kb_steering_sens", 1.0f) : 1.0f;
}

namespace
{
constexpr float DEG = 0.017453292f;

// A ring needs two samples to be a filter; a huge order from the file is no reason to allocate gigabytes.
int order_of(const DataBlock &blk, const char *key, float def)
{
  const float v = blk.getReal(key, def);
  return v < 2 ? 2 : v > 1024 ? 1024 : int(v);
}

Point2 scaled(const Point2 &p, float k) { return Point2(p.x * k, p.y * k); }
} // namespace

KeyboardSteeringFilter::KeyboardSteeringFilter(const DataBlock &blk) :
  carVel(scaled(blk.getPoint2("carVel", Point2(40, 100)), 1 / 3.6f)),
  turnSpeed(scaled(blk.getPoint2("turnSpeed", Point2(80, 30)), DEG)),
  returnSpeed(scaled(blk.getPoint2("returnSpeed", Point2(260, 260)), DEG)),
  reverseTurnSpeed(scaled(blk.getPoint2("reverseTurnSpeed", Point2(260, 260)), DEG)),
  keysOrder(order_of(blk, "KeysFilterOrder", 10)), longPressWeight(blk.getReal("LongPressWeight", 1.0f)),
  retSpeedMaxDelta(blk.getReal("RetSpeedMaxDelta", 0.8f)), velocities(order_of(blk, "SpeedFilterOrder", 5)),
  leftKeys(keysOrder), rightKeys(keysOrder)
{
}

// Blends linearly between the two speeds of carVel: with the defaults 40 and 100 km/h, a turn rate
// of 80 to 30 degrees per second gives 55 at 70 km/h.
float KeyboardSteeringFilter::rate(const Point2 &pair, float speed) const
{
  if (speed < carVel.x)
    return pair.x;
  if (speed > carVel.y)
    return pair.y;
  return pair.x + (pair.y - pair.x) * (speed - carVel.x) / (carVel.y - carVel.x);
}

float KeyboardSteeringFilter::update(float a, const Point3 &v, bool left, bool right, float dt)
{
  velocities.push(v);
  const float speed = (velocities.sum * (1.0f / float(velocities.samples.size()))).length();
  leftKeys.push(left ? 1.f : 0.f);
  rightKeys.push(right ? 1.f : 0.f);

  // Steering against an angle beyond 0.01 first returns it, at the reverse rate.
  if (left == right || (left && a > 0.01f) || (right && a < -0.01f))
  {
    const float target = rate(left == right ? returnSpeed : reverseTurnSpeed, speed);
    const float limit = retSpeedMaxDelta * dt, d = target - retRate;
    retRate += d < -limit ? -limit : d > limit ? limit : d;
    // Capped at the angle left, so the wheel stops at zero instead of crossing it.
    const float step = fminf(retRate * dt, fabsf(a));
    return a > 0 ? a - step : a + step;
  }
  retRate = 0;
  float r = rate(turnSpeed, speed);
  // A key down in all samples gives a factor of 2 at weight 1.
  if (left)
    r = -r * (leftKeys.sum / float(keysOrder) * longPressWeight + 1);
  else
    r = r * (rightKeys.sum / float(keysOrder) * longPressWeight + 1);
  return a + r * kb_steering_sens * dt;
}
