/*
 * Runs a set of planes, each through its own life, and turns the live ones into textured quads.
 * update moves the ages on and starts or restarts planes through startPlane; render calls
 * buildQuads, which evaluates the curves at each plane's age, and passes the result on for
 * drawing. The arrays planes, states and quads share one index and are sized together on load. A
 * state's lifeTime also tells its phase: positive while waiting or running, otherwise one of the
 * two negative marks.
 */
#include "animPlanesFx.h"

#include "fxBlob.h"
#include "fxColor.h"
#include "stdEmitter.h"

#include <float.h>
#include <math.h>
#include <string.h>

namespace
{
constexpr float PI = 3.14159265f, TWO_PI = 6.2831853f;
const char *const DECL = "prog/commonFx/commonFxGame/AnimPlanesFx_decl";

struct Quat
{
  float x, y, z, w;
  // The product applies b first and then this rotation.
  Quat operator*(const Quat &b) const
  {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
      w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
  }
};

// The rotation turning Y onto the normal, then a turn of 2 pi r about Y.
TMatrix normal_frame(const Point3 &n, float r)
{
  // The axis is Y cross n and w is |n| + n.y, which gives the half-angle quaternion without
  // trigonometry. For n = (1, 0, 0) it is (0, 0, -1, 1), a turn of -90 degrees about Z that takes
  // Y to X. A zero normal, or one straight down, gives all zeros; the length test avoids the
  // division and the result is the identity.
  Quat q = {n.z, 0, -n.x, n.y + n.length()};
  const float len = sqrtf(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  q = len > 0 ? Quat{q.x / len, q.y / len, q.z / len, q.w / len} : Quat{0, 0, 0, 0};
  const Quat p = q * Quat{0, sinf(PI * r), 0, cosf(PI * r)};
  if (p.x == 0 && p.y == 0 && p.z == 0 && p.w == 0)
    return TMatrix::IDENT;
  TMatrix m = TMatrix::IDENT;
  m.col[0] = {1 - 2 * (p.y * p.y + p.z * p.z), 2 * (p.x * p.y + p.w * p.z), 2 * (p.x * p.z - p.w * p.y)};
  m.col[1] = {2 * (p.x * p.y - p.w * p.z), 1 - 2 * (p.x * p.x + p.z * p.z), 2 * (p.y * p.z + p.w * p.x)};
  m.col[2] = {2 * (p.x * p.z + p.w * p.y), 2 * (p.y * p.z - p.w * p.x), 1 - 2 * (p.x * p.x + p.y * p.y)};
  return m;
}

// Rotations about the world X and Z axes, applied to a column vector.
Point3 rot_x(float a, const Point3 &v) { return {v.x, cosf(a) * v.y - sinf(a) * v.z, sinf(a) * v.y + cosf(a) * v.z}; }
Point3 rot_z(float a, const Point3 &v) { return {cosf(a) * v.x - sinf(a) * v.y, sinf(a) * v.x + cosf(a) * v.y, v.z}; }

float clamp01(float v) { return v < 0 ? 0.f : v > 1 ? 1.f : v; }
// The negated test also catches NaN, which clamp01 lets through and whose conversion to an integer
// is undefined. The factor 256 makes equal steps: 0.5 gives 128 and 0.999 gives 255.
uint32_t to_byte(float v) { return !(v > 0) ? 0u : v >= 1 ? 255u : uint32_t(256.f * v); }

// At least 2^-64 in magnitude, judged by the exponent alone.
bool significant(float v)
{
  // The exponent field of 2^-64 is 63. Zero and denormals have field 0 and fail; infinity and NaN
  // have 255 and pass.
  uint32_t bits;
  memcpy(&bits, &v, 4);
  return (bits >> 23 & 0xFF) >= 127 - 64;
}
} // namespace

void AnimPlaneParams::load(FxBlobReader &blob)
{
  const FxLoaderScope planeScope = blob.version(2, {DECL, 211, "AnimPlaneParams::load"});
  const FxLoaderScope lifeScope = blob.version(1, {DECL, 168, "AnimPlaneLife::load"});
  lifeTime = blob.f32();
  lifeTimeVar = blob.f32();
  startDelay = blob.f32();
  startDelayVar = blob.f32();
  repeat = blob.flag();
  repeatDelay = blob.f32();
  repeatDelayVar = blob.f32();
  const FxLoaderScope colorScope = blob.version(2, {DECL, 118, "AnimPlaneColor::load"});
  color = blob.color();
  additiveAlphaMult = blob.f32();
  alpha.load(blob);
  alphaTime.load(blob);
  brightness.load(blob);
  brightnessTime.load(blob);
  rgb.load(blob);
  rgbTime.load(blob);
  // This is the order in the blob. The list must not be sorted differently, or the curves would
  // swap their data.
  for (AnimPlaneScalar *s : {&size, &width, &height, &rotX, &rotZ, &spin, &offsetX, &offsetY, &offsetZ})
    s->load(blob);
  const FxLoaderScope tcScope = blob.version(1, {DECL, 142, "AnimPlaneTc::load"});
  u = blob.f32();
  v = blob.f32();
  du = blob.f32();
  dv = blob.f32();
  posFromEmitter = blob.flag();
  orientByNormal = blob.flag();
  moveWithEmitter = blob.flag();
  startAngle = blob.f32();
  startAngleVar = blob.f32();
  randomSpinDir = blob.flag();
  offsetBase.x = blob.f32();
  offsetBase.y = blob.f32();
  offsetBase.z = blob.f32();
  orientation = blob.i32();
  cameraOffset = blob.f32();
}

// The running states are copied too, so a clone goes on from where the source is in each life.
AnimPlanesFx::AnimPlanesFx(const AnimPlanesFx &o) :
  EmitterEffect(o), rnd(o.rnd), shader(o.shader), planes(o.planes), tmScale(o.tmScale), colorMult(o.colorMult),
  states(o.states), quads(o.quads), order(o.order)
{
}

void AnimPlanesFx::loadParamsData(const void *params, int size, EffectRefResolver *resolver)
{
  FxBlobReader blob(params, size, resolver);
  const FxLoaderScope effectScope = blob.version(1, {"prog/commonFx/commonFxGame/AnimPlanesFx", 169, "AnimPlanesFxEffect::loadParamsData"});
  const FxLoaderScope paramsScope = blob.version(1, {DECL, 250, "AnimPlanesFxParams::load"});
  rnd.seed = blob.i32();
  shader.load(blob);
  planes.assign(size_t(blob.count(AnimPlaneParams::BLOB_BYTES)), AnimPlaneParams());
  for (AnimPlaneParams &p : planes)
    p.load(blob);
  fx_load_std_emitter(emitter, blob);
  // Fresh states are NOT_STARTED, so the next update starts every plane. The empty order makes
  // buildQuads number the planes anew when sorting is on.
  states.assign(planes.size(), AnimPlaneState());
  quads.assign(planes.size(), FxQuad());
  order.clear();
}

void AnimPlanesFx::setParam(unsigned id, void *value)
{
  if (!setPlacement(id, value, tmScale))
    fx_set_color_or_seed(id, value, colorMult, rnd);
}

void *AnimPlanesFx::getParam(unsigned id, void *value)
{
  void *result = nullptr;
  if (getPlacement(id, value, result))
    return result;
  // The colour goes out through value. The return is null here as for an unknown id, so it does
  // not tell whether anything was written.
  if (id == HUID_COLOR_MULT && value)
    memcpy(value, &colorMult, sizeof(colorMult));
  return nullptr;
}

void AnimPlanesFx::startPlane(int index)
{
  const AnimPlaneParams &p = planes[size_t(index)];
  AnimPlaneState &s = states[size_t(index)];
  const float r = rnd.srand();
  // A restart takes the overshoot off the delay: with lifeTime 2, age 2.1 and a repeat delay of
  // 0.5, the new delay is 0.4, and the cycle does not drift with the frame rate.
  const float delay = s.lifeTime == AnimPlaneState::NOT_STARTED ? p.startDelay + r * p.startDelayVar
                                                                 : p.repeatDelay + r * p.repeatDelayVar + (s.lifeTime - s.age);
  // The state is untouched here, so the next update tries again.
  if (!emitter)
    return;
  Point3 pos, normal, vel;
  // Drawn in separate steps because the order in which function arguments are evaluated is not
  // fixed, and the random sequence should be.
  const float r1 = rnd.urand(), r2 = rnd.urand(), r3 = rnd.urand();
  emitter->getEmitData(pos, normal, vel, r1, r2, r3);
  s.tm = p.orientByNormal ? normal_frame(normal, rnd.urand()) : TMatrix::IDENT;
  s.tm.col[3] = p.posFromEmitter ? pos : Point3();
  // A negative age is the wait: update counts it up and buildQuads skips the plane until it
  // reaches 0.
  s.age = -delay;
  s.lifeTime = p.lifeTime + rnd.srand() * p.lifeTimeVar;
  for (float &v : s.rnd)
    v = rnd.urand();
  s.startAngle = p.startAngle + rnd.srand() * p.startAngleVar;
  // The extra random number is drawn only when randomSpinDir is set.
  s.spinDir = p.randomSpinDir && !(rnd.next() & 2) ? -1.f : 1.f;
}

void AnimPlanesFx::update(float dt)
{
  for (int i = 0; i < int(planes.size()); i++)
  {
    AnimPlaneState &s = states[size_t(i)];
    if (s.lifeTime > 0)
    {
      s.age += dt;
      if (s.age >= s.lifeTime)
      {
        if (planes[size_t(i)].repeat)
          startPlane(i);
        else
          s.lifeTime = AnimPlaneState::FINISHED;
      }
    }
    else if (s.lifeTime == AnimPlaneState::NOT_STARTED)
      startPlane(i);
  }
}

E3DCOLOR AnimPlanesFx::planeColor(const AnimPlaneParams &p, const AnimPlaneState &s, float t) const
{
  const float a = p.alphaTime.eval(p.alpha.curve, t, s.rnd[1]);
  const float b = p.brightnessTime.eval(p.brightness.curve, t, s.rnd[2]);
  // One random number serves all three channels, so they are read at the same curve position and
  // the hue holds together.
  float rgb[3] = {p.rgbTime.eval(p.rgb.r, t, s.rnd[3]), p.rgbTime.eval(p.rgb.g, t, s.rnd[3]),
    p.rgbTime.eval(p.rgb.b, t, s.rnd[3])};
  const uint8_t bytes[3] = {p.color.r(), p.color.g(), p.color.b()};
  const float mult[3] = {colorMult.x, colorMult.y, colorMult.z};
  for (int k = 0; k < 3; k++)
  {
    // The clamp comes before brightness. A curve at 1.5 with a white base colour and brightness
    // 0.5 gives 0.5, not 0.75; a result above 1 is cut later by to_byte.
    rgb[k] = clamp01(rgb[k] * float(bytes[k]) / 255.f) * b * FxInterface::get_fx_scale();
    if (shader.useColorMult)
      rgb[k] *= mult[k];
  }
  float alpha = clamp01(a * float(p.color.a()) / 255.f);
  // With alpha 1 and additiveAlphaMult 1 this gives 0.25, byte 64; additiveAlphaMult 4 reaches the
  // full 255.
  if (shader.shader == 1 || shader.shader == 2)
    alpha = clamp01(alpha * p.additiveAlphaMult * 0.25f);
  return E3DCOLOR(to_byte(alpha) << 24 | to_byte(rgb[0]) << 16 | to_byte(rgb[1]) << 8 | to_byte(rgb[2]));
}

void AnimPlanesFx::buildQuads()
{
  TMatrix cam;
  FxInterface::get_view_itm(cam);
  Matrix44 vp;
  FxInterface::get_view_proj_tm(vp);
  TMatrix world = tm;
  if (emitter)
  {
    TMatrix etm;
    emitter->getParam(HUID_TM, &etm);
    world = tm * etm;
  }
  // An order of the right size is kept from frame to frame.
  if (shader.sorted && order.size() != planes.size())
  {
    order.resize(planes.size());
    for (size_t i = 0; i < order.size(); i++)
      order[i] = int(i);
  }
  const Point3 right = cam.col[0], up = cam.col[1], camPos = cam.col[3];
  for (size_t i = 0; i < planes.size(); i++)
  {
    const AnimPlaneParams &p = planes[i];
    const AnimPlaneState &s = states[i];
    FxQuad &q = quads[i];
    // Set before the checks: a skipped plane keeps its slot with old contents, and only this key
    // tells it from a live one.
    q.sortKey = -FLT_MAX;
    if (!(s.lifeTime > 0 && s.age >= 0 && (!p.moveWithEmitter || emitter)))
      continue;
    const float t = s.age / s.lifeTime;
    const float h = p.size.eval(t, s.rnd[0]) * 0.5f * tmScale;
    if (!(h > 0))
      continue;
    // s.tm is fixed when the plane starts, while the matrix in front of it is today's.
    // moveWithEmitter therefore decides whether a running plane follows the emitter or only the
    // effect.
    const TMatrix m = (p.moveWithEmitter ? world : tm) * s.tm;
    Point3 centre = m * (Point3(p.offsetX.eval(t, s.rnd[8]), p.offsetY.eval(t, s.rnd[8]), p.offsetZ.eval(t, s.rnd[8])) +
                          p.offsetBase);
    // A positive offset pulls the centre towards the camera.
    if (significant(p.cameraOffset))
      centre = centre + (camPos - centre).normalized() * p.cameraOffset;
    q.pos = centre;
    // The sorted key is the centre's z after the view-projection matrix, with the point as a row
    // vector.
    q.sortKey = shader.sorted ? centre.x * vp.m[0][2] + centre.y * vp.m[1][2] + centre.z * vp.m[2][2] + vp.m[3][2] : 1.f;
    q.color = planeColor(p, s, t);
    const float sigma = (p.spin.eval(t, s.rnd[5]) * s.spinDir + s.startAngle) * TWO_PI;
    const float cs = cosf(sigma), sn = sinf(sigma);
    Point3 a, b;
    if (p.orientation == 1)
    {
      const Point3 axis = rot_x(-p.rotX.eval(t, s.rnd[4]) * TWO_PI, m.col[1]);
      // Perpendicular to both the line of sight and the axis, so the plane turns about its axis to
      // face the camera.
      const Point3 side = ((centre - camPos) % axis).normalized();
      a = (side * cs + axis * sn) * h;
      b = (axis * cs - side * sn) * h;
    }
    else if (p.orientation >= 2)
    {
      const float a1 = p.rotX.eval(t, s.rnd[4]) * TWO_PI, a2 = p.rotZ.eval(t, s.rnd[4]) * TWO_PI;
      const Point3 ax = rot_x(-a1, rot_z(-a2, m.col[0])), bz = rot_x(-a1, rot_z(-a2, m.col[2]));
      a = (ax * cs + bz * sn) * h;
      b = (bz * cs - ax * sn) * h;
    }
    else
    {
      // At angle 0, a points right and b points down the screen.
      a = (right * cs + up * sn) * h;
      b = (right * sn - up * cs) * h;
    }
    // Stretching comes after the spin, so it follows the plane's own edges and not the screen's.
    q.axisA = a * p.width.eval(t, s.rnd[6]);
    q.axisB = b * p.height.eval(t, s.rnd[7]);
    // A du of 256 steps over a quarter of the texture.
    q.tcStepA = Point2(p.du / 1024.f, 0);
    q.tcStepB = Point2(0, p.dv / 1024.f);
    q.tcOrigin = Point2(p.u / 1024.f, p.v / 1024.f);
  }
}

void AnimPlanesFx::render(int stage)
{
  if (stage != FX_STAGE_TRANSPARENT)
    return;
  // Done here and not in update because the quads depend on the current camera.
  buildQuads();
  fx_draw_quads(shader.shader, shader.texture, quads, shader.sorted, order);
}
