/*
 * Flies a pool of insects along cubic curves and draws each one as a camera-facing quad. Loading
 * fills the pool, update moves each insect along its curve and starts a new one at the end, and
 * render turns the current points into quads. The curves are in the effect's local space and meet
 * tm only when quads are built. All draws come from rnd in a fixed order, so the seed decides the
 * flight for a given emitter and time steps.
 */
#include "insectsPs.h"

#include "fxBlob.h"
#include "fxColor.h"
#include "stdEmitter.h"

#include <math.h>

InsectsPs::InsectsPs(const InsectsPs &o) :
  EmitterEffect(o), speed(o.speed), speedVar(o.speedVar), size(o.size), sizeVar(o.sizeVar), count(o.count), rnd(o.rnd),
  color(o.color), intensity(o.intensity), texture(o.texture), shader(o.shader), sorted(o.sorted),
  fxScale(o.fxScale), drawColor(o.drawColor), insects(o.insects), quads(o.quads), order(o.order)
{
}

void InsectsPs::loadParamsData(const void *data, int blobSize, EffectRefResolver *resolver)
{
  const int oldCount = count;
  FxBlobReader blob(data, blobSize, resolver);
  const FxLoaderScope effectScope = blob.version(1, {"prog/commonFx/commonFxGame/InsectsPs", 133, "InsectsPsEffect::loadParamsData"});
  {
    const FxLoaderScope paramsScope = blob.version(2, {"prog/commonFx/commonFxGame/InsectsPs_decl", 37, "InsectsPsParams::load"});
    speed = blob.f32();
    speedVar = blob.f32();
    size = blob.f32();
    sizeVar = blob.f32();
    count = blob.pool();
    rnd.seed = blob.i32();
    color = blob.color();
    intensity = blob.f32();
    texture = blob.texture();
    shader = blob.i32();
    sorted = blob.flag();
  }
  fx_load_std_emitter(emitter, blob);
  // A reload with an unchanged count leaves the insects on their present curves, with their old
  // sizes. The refill needs the emitter and the seed loaded first, since the targets draw on both.
  if (count != oldCount || insects.size() != size_t(count))
  {
    insects.assign(size_t(count), Insect());
    quads.assign(size_t(count), FxQuad());
    order.clear();
    for (Insect &in : insects)
    {
      in.size = rnd.srand() * sizeVar + size;
      const Point3 p = randomTarget();
      const Point3 v = randomVelocity();
      in.c = v;
      in.d = p;
      newSegment(in, p, v);
    }
  }
  drawColor = color;
  if (shader == 1 || shader == 2)
    drawColor = E3DCOLOR(fx_byte(intensity * 0.25f) << 24 | (color.u & 0xFFFFFF));
}

void InsectsPs::setParam(unsigned id, void *value)
{
  setPlacement(id, value, fxScale);
}

void *InsectsPs::getParam(unsigned id, void *value)
{
  void *result = nullptr;
  getPlacement(id, value, result);
  return result;
}

Point3 InsectsPs::randomTarget()
{
  if (!emitter)
  {
    const float x = rnd.srand(), y = rnd.srand(), z = rnd.srand();
    return Point3(x, y, z);
  }
  Point3 pos, normal, vel;
  // Separate locals fix the order of the draws, which C++ leaves open between function arguments.
  const float r1 = rnd.urand(), r2 = rnd.urand(), r3 = rnd.urand();
  emitter->getEmitData(pos, normal, vel, r1, r2, r3);
  return pos;
}

Point3 InsectsPs::randomVelocity()
{
  const float angle = rnd.urand() * 6.2831855f, u = rnd.urand();
  // Height 1 - 2u with this ring radius makes a unit vector spread evenly over the sphere: u = 0.5
  // gives w = 1 and z = 0.
  const float w = 2 * sqrtf((1 - u) * u);
  const float s = rnd.srand() * speedVar + speed;
  return Point3(cosf(angle) * w, sinf(angle) * w, 1 - 2 * u) * s;
}

void InsectsPs::newSegment(Insect &in, const Point3 &p, const Point3 &v)
{
  // A target on the insect itself gives a curve of no duration: another target is drawn, and
  // an emitter with no extent keeps the insect still for a moment instead.
  for (int attempt = 0; attempt < 4; attempt++)
  {
    const Point3 q = randomTarget();
    const Point3 v1 = randomVelocity();
    // The arrival speed sets the duration: 6 units at speed 2 take 3 seconds. The floor of 0.001
    // avoids a division by zero.
    const float t = (q - p).length() / fmaxf(v1.length(), 0.001f);
    if (!(t > 0) || !isfinite(t))
      continue;
    in.d = p;
    in.c = v;
    // With c = v and d = p, these two coefficients make the curve reach q with velocity v1 at time
    // t, so the next segment joins without a jump.
    in.b = (q - p) * (3 / (t * t)) - (v * 2 + v1) * (1 / t);
    in.a = (v + v1) * (1 / (t * t)) + (p - q) * (2 / (t * t * t));
    in.time = 0;
    in.duration = t;
    return;
  }
  in.a = in.b = in.c = Point3();
  in.d = p;
  in.time = 0;
  in.duration = 1;
}

void InsectsPs::update(float dt)
{
  for (Insect &in : insects)
  {
    // Time past the end of a segment is dropped, so an insect starts at most one segment per
    // update.
    if (in.time + dt >= in.duration)
      newSegment(in, in.at(in.duration), in.velocityAt(in.duration));
    else
      in.time += dt;
  }
}

void InsectsPs::buildQuads()
{
  TMatrix cam;
  FxInterface::get_view_itm(cam);
  Matrix44 vp;
  FxInterface::get_view_proj_tm(vp);
  if (sorted)
    fx_keep_order(order, quads.size());
  for (size_t i = 0; i < insects.size(); i++)
  {
    const Insect &in = insects[i];
    FxQuad &q = quads[i];
    q.pos = tm * in.at(in.time);
    q.axisA = cam.col[0] * (in.size * fxScale);
    q.axisB = cam.col[1] * (-in.size * fxScale);
    q.color = drawColor;
    q.tcStepA = Point2(1, 0);
    q.tcStepB = Point2(0, 1);
    q.tcOrigin = Point2(0, 0);
    q.sortKey = sorted ? fx_depth_key(q.pos, vp) : 1.f;
  }
}

void InsectsPs::render(int stage)
{
  if (stage != FX_STAGE_TRANSPARENT)
    return;
  buildQuads();
  fx_draw_quads(shader, texture, quads, sorted, order);
}
