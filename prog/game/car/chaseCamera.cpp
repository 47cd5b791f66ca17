/*
 * Trails a car with a camera that scripts tune, and leaves the result in itm. Each update first
 * judges whether the car moves calmly, then takes either an ideal place behind it or the last calm
 * offset, clips that place, smooths it in spherical coordinates round the car, clips it again and
 * finally aims with roll and shake. viewTm is the inverse of itm, made on demand, so whatever
 * writes itm must clear viewTmValid. reset() sets needInit, which makes the next smoothing start
 * at its goal; update clears it at the end.
 */
#include "chaseCamera.h"
#include "cameraClip.h"
#include <math/mvu_noise.h>
#include <math/mvu_random.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <math.h>

float (*slow_motion_time_hook)() = nullptr;

namespace
{
constexpr float PI = 3.14159265358979f;

bool slow_motion_runs() { return slow_motion_time_hook && slow_motion_time_hook() != 0; }

float clampf(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

// The direction toward the aim as tuned: D scaled by (1 - D.y), not projected on the ground.
Point3 aim_direction(const Point3 &d) { return (d * (1 - d.y)).normalized(); }

Point3 spherical(const Point3 &v)
{
  // x is the distance, y the elevation and z the azimuth, both angles in radians; smoothOffset
  // works on these three and turns them back with the matching formula.
  return Point3(v.length(), atan2f(v.y, sqrtf(v.x * v.x + v.z * v.z)), atan2f(v.z, v.x));
}

float octaves(float x) { return noise1(x) + 0.5f * noise1(2 * x) + 0.25f * noise1(4 * x); }

void turn_axes(TMatrix &tm, float roll)
{
  // Both old axes are copied first, since each new one is mixed from the two.
  const Point3 x = tm.col[0], y = tm.col[1];
  const float c = cosf(roll), s = sinf(roll);
  tm.col[0] = x * c - y * s;
  tm.col[1] = x * s + y * c;
}
} // namespace

ChaseScriptedCamera::ChaseScriptedCamera(HSQUIRRELVM v) : ScriptLink(v)
{
  init_noise(1193046);
  // Separate random phases keep the height, aim and two roll noises of shake() from moving in
  // step.
  for (float &p : noisePhase)
    p = 256.f * float(engine_rand()) / 32768.f;
  updateFn = getMember("update");
  resetFn = getMember("reset");
  getFovFn = getMember("getFov");
}

SQInteger ChaseScriptedCamera::construct(HSQUIRRELVM v)
{
  ChaseScriptedCamera *cam = new ChaseScriptedCamera(v);
  bind(v, cam);
  cam->callPostConstruct();
  return 0;
}

void ChaseScriptedCamera::reset()
{
  stable = true;
  needInit = true;
  rollFilter = pitchRateFilter = yawRateFilter = RingAverage();
  dist_k = 1.0f;
  sphVel = Point3(0, 0, 0);
  shake_factor = 0;
  stableTimer = 0;
  // The script's reset comes last, so values it sets, such as dist_k or shake_factor, are not
  // overwritten by the defaults above.
  if (!resetFn.IsNull())
    call(resetFn, false);
}

bool ChaseScriptedCamera::getViewTm(TMatrix &out)
{
  if (!viewTmValid)
  {
    viewTm = inverse(itm);
    viewTmValid = true;
  }
  out = viewTm;
  return true;
}

void ChaseScriptedCamera::update(IPhysCar *car, float dt)
{
  if (!car)
    return;
  const bool slomo = slow_motion_runs();
  // The script runs before the car and the tunables are read, so what it changes counts in this
  // same update. Slow motion suspends it.
  if (!slomo && !updateFn.IsNull())
    call(updateFn, false, car, dt);

  const TMatrix T = car->getTm();
  const Point3 V = car->getSpeed(), W = car->getAngularVelocity();
  const Point3 P = T.col[3];

  // One sample goes in for each started 0.01 of dt, so the averages span time and not frames: a dt
  // of 0.035 pushes four samples, a dt of 0 none.
  if (dt > 0)
    for (float c = dt; c > 0; c -= 0.01f)
    {
      pitchRateFilter.push(W.x);
      yawRateFilter.push(W.y);
    }

  // A high yaw rate is excused once the squared speed reaches maxVel2ForRotY. T.col[2].y is the
  // sine of the car's pitch. One failed test ends the stable state at once, and it returns only
  // after testTimeMax of unbroken calm, since each failure restarts the timer.
  const bool calm = fabsf(pitchRateFilter.average()) <= maxWVel.x &&
                    (fabsf(yawRateFilter.average()) <= maxWVel.y || V * V >= maxVel2ForRotY) &&
                    fabsf(T.col[2].y) <= maxCosTeta;
  if (!calm)
  {
    stable = false;
    stableTimer = testTimeMax;
  }
  else if (!stable)
  {
    stableTimer -= dt;
    if (stableTimer <= 0)
      stable = true;
  }

  const Point3 toCar = itm.col[3] - P;
  // 6400 is 80 squared: a car farther off than that has jumped, so the camera is set down beside
  // it afresh and does not fly across the gap.
  if (toCar * toCar > 6400)
  {
    reset();
    itm = TMatrix::IDENT;
    viewTmValid = false;
    itm.col[3] = idealPosition(vOffsCamera, car->getTm(), car->getSpeed(), car);
  }

  // While unstable, the camera keeps its last stable offset in world axes, so it does not swing
  // round with a spinning or rolling car.
  Point3 L = stable ? idealPosition(vOffsCamera, T, V, car) : P + freeOffset;
  const Point3 n = aim_direction(P - L);
  const Point3 up(0, vOffsTarget.y, 0);
  const Point3 A = lookBackOn ? P + n * vOffsTarget.z + up : P - n * vOffsTarget.z + up;
  if (bClip)
    L = moveCamera(L, A, car);
  Point3 R = L - P;
  smoothOffset(R, dt);
  L = P + R;
  const bool touching = sphere_touches_static_scene(L, clipAdjustRadius);
  // Contact shrinks the offset factor by 1.2 per second and free space restores it, so going from
  // 1 to the floor of 0.2 takes about 0.67 s. The new value is first used by the next
  // idealPosition.
  dist_k = clampf(dist_k + (touching ? -1.2f : 1.2f) * dt, 0.2f, 1.0f);
  // Smoothing may have carried the point away from the clipped place, so the clip has to be
  // repeated on the final position.
  if (bClip)
    L = moveCamera(L, A, car);
  itm.col[3] = L;
  const Point3 C = L;
  const Point3 A2 = P - aim_direction(P - C) * vOffsTarget.z + up;
  if (stable)
    freeOffset = C - P;

  float s = 0;
  if (rot_k != 0)
  {
    const float w = rot_k * car->getAngularVelocity().y;
    if (fabsf(w) > rot_thres)
    {
      // The threshold is subtracted so that roll starts from zero, not with a jump, and then grows
      // with the square while keeping its sign: with rot_thres 1, a w of 3 gives 4 and -3 gives
      // -4.
      const float v = w >= 0 ? w - rot_thres : w + rot_thres;
      s = v * fabsf(v);
    }
  }
  rollFilter.push(s);
  const float roll = rollFilter.average();

  const ShakeRow *row = stable && !slomo ? lookupShake(shake_factor) : nullptr;
  if (row)
    shake(C, A2, roll, *row, dt);
  else
    setLookAt(C, A2, roll);
  needInit = false;
}

Point3 ChaseScriptedCamera::idealPosition(const Point3 &o, const TMatrix &m, const Point3 &vel, IPhysCar *car)
{
  const float speed = vel.length();
  // The velocity's share rises linearly between the two speeds: with limits 10 and 30 and a
  // velDirWeight of 0.6, a speed of 20 gives 0.3.
  float w = speed <= minUsableVel ? 0
            : speed >= maxUsableVel ? velDirWeight
                                    : velDirWeight * (speed - minUsableVel) / (maxUsableVel - minUsableVel);
  ICarMachinery *gears = car->getMachinery();
  if (gears && gears->getGearStep() == CAR_GEAR_STEP_REVERSE)
  {
    const TMatrix m2 = car->getTm();
    const float k = car->getSpeed().normalized() * m2.col[2];
    // In reverse gear the share is scaled by the cosine between motion and nose, and is 0 when the
    // car really goes backwards; otherwise the camera would swing round to the front.
    w = k < 0 ? 0 : w * k;
  }
  Point3 dir;
  if (lookBackOn)
    dir = -m.col[2];
  else if (w > 0)
    dir = (m.col[2] * (1 - w) + vel * (w / speed)).normalized();
  else
    dir = m.col[2];
  Point3 side(dir.z, 0, -dir.x), up;
  // With an almost vertical direction the horizontal side vector vanishes, so another
  // perpendicular is used: (0, 1, 0) gives the side (-1, 0, 0).
  if (side * side < 0.001f)
  {
    side = Point3(-dir.y, dir.x, 0).normalized();
    up = Point3(0, 0, 1);
  }
  else
  {
    side = side.normalized();
    up = (dir % side).normalized();
  }
  return m.col[3] + side * (o.x * dist_k) + up * (o.y * dist_k) + dir * o.z;
}

void ChaseScriptedCamera::smoothOffset(Point3 &r, float dt)
{
  const Point3 goal = spherical(r);
  // At the first update after a reset, or with the goal nearly on the car where angles mean
  // little, the state jumps to the goal and r is left as it came.
  if (needInit || goal.x <= 0.1f)
  {
    sphState = goal;
    return;
  }
  for (int i = 0; i < 3; i++)
  {
    float d = goal[i] - sphState[i];
    // The angles take the short way round: a goal of 3.1 with the state at -3.1 differs by 6.2,
    // which becomes about -0.08. The distance must not be wrapped.
    if (i > 0)
    {
      while (d > PI)
        d -= 2 * PI;
      while (d < -PI)
        d += 2 * PI;
    }
    const float acc = clampf(d * vSpringEffect[i] * dt, -sphAccMax[i], sphAccMax[i]);
    sphVel[i] = clampf(sphVel[i] * vExpSlowdown[i] + acc, -sphVelMax[i], sphVelMax[i]);
    sphState[i] += sphVel[i] * dt;
  }
  const float rr = sphState.x, e = sphState.y, a = sphState.z;
  r = Point3(rr * cosf(e) * cosf(a), rr * sinf(e), rr * cosf(e) * sinf(a));
}

void ChaseScriptedCamera::setLookAt(const Point3 &pos, const Point3 &target, float roll)
{
  itm.col[3] = pos;
  const Point3 z = (target - pos).normalized();
  Point3 x = Point3(z.z, 0, -z.x).normalized();
  // Looking straight up or down leaves no horizontal side vector, so a fixed one is taken to keep
  // the matrix invertible.
  if (x == Point3(0, 0, 0))
    x = Point3(1, 0, 0);
  itm.col[0] = x;
  itm.col[2] = z;
  itm.col[1] = (z % x).normalized();
  viewTmValid = false;
  if (roll != 0)
    turn_axes(itm, roll);
}

const ShakeRow *ChaseScriptedCamera::lookupShake(float f)
{
  // Rows must be added in rising factor order, as setShakeTable appends without sorting. Below the
  // first factor there is no shake; above the last, the last row holds.
  const int n = shakeTable.size();
  if (!n || f < shakeTable[0].factor)
    return nullptr;
  for (int i = 0; i + 1 < n; i++)
  {
    const ShakeRow &a = shakeTable[i], &b = shakeTable[i + 1];
    if (a.factor <= f && f <= b.factor)
    {
      // Also keeps two rows with equal factors from reaching the division below. Between factors 1
      // and 3, an f of 1.5 gives u = 0.25, so lifts 0.2 and 0.6 blend to 0.3. The result lives in
      // a member and lasts until the next blend.
      if (a.factor == f)
        return &a;
      const float u = (f - a.factor) / (b.factor - a.factor);
      interpolated = {f, a.lift * (1 - u) + b.lift * u, a.roll1 * (1 - u) + b.roll1 * u, a.roll2 * (1 - u) + b.roll2 * u,
        a.rate * (1 - u) + b.rate * u};
      return &interpolated;
    }
  }
  return &shakeTable[n - 1];
}

void ChaseScriptedCamera::shake(const Point3 &c, const Point3 &a2, float roll, const ShakeRow &row, float dt)
{
  const float t = noiseTime;
  // The first aim, without roll, serves to get the up axis. The camera then shifts along it by the
  // full lift and the target by a tenth with its own noise, so the view tilts as well as bobs.
  setLookAt(c, a2, 0);
  const Point3 Y = itm.col[1];
  const Point3 c2 = c + Y * (octaves(noisePhase[0] + t) * row.lift);
  const Point3 a3 = a2 + Y * (octaves(noisePhase[2] + t) * 0.1f * row.lift);
  setLookAt(c2, a3, roll + octaves(noisePhase[3] + t) * row.roll1);
  turn_axes(itm, octaves(noisePhase[1] + t) * row.roll2);
  // Time is accumulated by the row's rate, so a change of rate alters the pace without a jump in
  // the noise. It restarts past a million, where a float's steps have grown to 0.0625 and small
  // advances would be lost.
  noiseTime = t + row.rate * dt;
  if (noiseTime > 1000000.f)
    noiseTime = 0;
}

void ChaseScriptedCamera::setShakeTable(float factor, float lift, float roll1, float roll2, float rate)
{
  shakeTable.append(ShakeRow{factor, lift, roll1, roll2, rate});
}

void register_chase_camera_class()
{
  using C = ChaseScriptedCamera;
  // The tunables are bound as plain fields, so a script's write counts from the next read with no
  // range check. dist_k is also changed by each update that has a car.
  SqPlus::SQClassDef<C, ICarCamera>("ChaseScriptedCamera", "ICarCamera")
    .staticFuncVarArgs(&C::construct, "constructor")
    .func(&C::setShakeTable, "setShakeTable")
    .func(&C::getITm, "getITm")
    .func(&C::lookBack, "lookBack")
    .var(&C::testTimeMax, "testTimeMax")
    .var(&C::dist_k, "dist_k")
    .var(&C::vOffsTarget, "vOffsTarget")
    .var(&C::vOffsCamera, "vOffsCamera")
    .var(&C::bClip, "bClip")
    .var(&C::velDirWeight, "velDirWeight")
    .var(&C::minUsableVel, "minUsableVel")
    .var(&C::maxUsableVel, "maxUsableVel")
    .var(&C::vSpringEffect, "vSpringEffect")
    .var(&C::vExpSlowdown, "vExpSlowdown")
    .var(&C::maxWVel, "maxWVel")
    .var(&C::maxCosTeta, "maxCosTeta")
    .var(&C::maxVel2ForRotY, "maxVel2ForRotY")
    .var(&C::sphAccMax, "sphAccMax")
    .var(&C::sphVelMax, "sphVelMax")
    .var(&C::rot_k, "rot_k")
    .var(&C::rot_thres, "rot_thres")
    .var(&C::clipAdjustRadius, "clipAdjustRadius")
    .var(&C::shake_factor, "shake_factor");
}
