/*
 * Drops leaves from emitter points and carries each through a chain of swings until it lands or
 * its life ends. Update marks the free slots, spawns what the rate has accumulated, then advances
 * the living leaves; both spawn and update hand each new swing to startSwing, which traces it and
 * stores its path. Motion runs in the effect's local space, and only the ray trace and the quads
 * go through tm. A leaf's tilt is a pair of quaternions, q0 at the start of a swing and q1 at its
 * end, which buildQuads blends.
 */
#include "leavesPs.h"

#include "fxBlob.h"
#include "fxColor.h"
#include "stdEmitter.h"

#include <float.h>
#include <math.h>
#include <string.h>

namespace
{
// The cross product with dot plus lengths as w is the half-angle quaternion before scaling: x to y
// gives (0, 0, 1, 1), normalised to a quarter turn about z. Opposite or zero vectors leave nothing
// to normalise and give the zero quaternion, which rotation_of turns into the identity.
FxQuat shortest_rotation(const Point3 &a, const Point3 &b)
{
  const Point3 c = a % b;
  FxQuat q{c.x, c.y, c.z, a * b + a.length() * b.length()};
  const float len = sqrtf(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!(len > 0))
    return {0, 0, 0, 0};
  return {q.x / len, q.y / len, q.z / len, q.w / len};
}

// The normal a swing of this delta wants the leaf to have.
Point3 desired_normal(const Point3 &d) { return Point3(d.x * d.y, d.x * d.x + d.z * d.z, d.y * d.z); }

// Expects a unit quaternion. The columns are the turned x, y and z axes, so column 2 is the leaf's
// normal.
TMatrix rotation_of(const FxQuat &q)
{
  TMatrix m = TMatrix::IDENT;
  m.col[0] = {1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.w * q.z), 2 * (q.x * q.z - q.w * q.y)};
  m.col[1] = {2 * (q.x * q.y - q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z), 2 * (q.y * q.z + q.w * q.x)};
  m.col[2] = {2 * (q.x * q.z + q.w * q.y), 2 * (q.y * q.z - q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y)};
  return m;
}
} // namespace

Point3 FxQuat::rotate(const Point3 &v) const { return rotation_of(*this) * v; }

// freeLeaves is not copied, because update marks it afresh before it spawns. The ray tracer
// pointer is shared with the clone.
LeavesPs::LeavesPs(const LeavesPs &o) :
  EmitterEffect(o), framesX(o.framesX), framesY(o.framesY), size(o.size), sizeVar(o.sizeVar), lift(o.lift),
  lifeTime(o.lifeTime), fadeIn(o.fadeIn), fadeOut(o.fadeOut), swingDist(o.swingDist), swingDistVar(o.swingDistVar),
  drop(o.drop), dropVar(o.dropVar), swingTime(o.swingTime), swingTimeVar(o.swingTimeVar), turn(o.turn),
  minHitTimeFactor(o.minHitTimeFactor), count(o.count), rnd(o.rnd), swingCurve(o.swingCurve), texture(o.texture),
  shader(o.shader), sorted(o.sorted), rayTracer(o.rayTracer), fxScale(o.fxScale), colorMult(o.colorMult),
  leaves(o.leaves), quads(o.quads), order(o.order), spawnAccum(o.spawnAccum), spawnRate(o.spawnRate)
{
}

void LeavesPs::loadParamsData(const void *data, int blobSize, EffectRefResolver *resolver)
{
  const int oldCount = count;
  const float oldLife = lifeTime;
  FxBlobReader blob(data, blobSize, resolver);
  const FxLoaderScope effectScope = blob.version(1, {"prog/commonFx/commonFxGame/LeavesPs", 171, "LeavesPsEffect::loadParamsData"});
  {
    const FxLoaderScope paramsScope = blob.version(1, {"prog/commonFx/commonFxGame/LeavesPs_decl", 48, "LeavesPsParams::load"});
    framesX = blob.i32();
    framesY = blob.i32();
    for (float *f : {&size, &sizeVar, &lift, &lifeTime, &fadeIn, &fadeOut, &swingDist, &swingDistVar, &drop, &dropVar,
           &swingTime, &swingTimeVar, &turn, &minHitTimeFactor})
      *f = blob.f32();
    count = blob.pool();
    rnd.seed = blob.i32();
    blob.cubic(swingCurve.c);
    texture = blob.texture();
    shader = blob.i32();
    sorted = blob.flag();
  }
  // At least one frame each way, since buildQuads divides by both and takes a remainder by
  // framesX.
  framesX = framesX < 1 ? 1 : framesX;
  framesY = framesY < 1 ? 1 : framesY;
  // Life counts down, so the fade-in length becomes the remaining life at which the fade-in ends:
  // a life of 10 with a fade of 2 gives 8.
  fadeIn = lifeTime - fadeIn;
  fx_load_std_emitter(emitter, blob);
  if (count == oldCount && lifeTime == oldLife && leaves.size() == size_t(count))
    return;
  leaves.assign(size_t(count), LeafParticle());
  quads.assign(size_t(count), FxQuad());
  order.clear();
  spawnAccum = 0;
  // At this rate as many leaves appear in one lifetime as the pool holds: 100 leaves living 5
  // seconds make 20 a second. A zero lifetime spawns none.
  spawnRate = lifeTime != 0 ? float(count) / lifeTime : 0.f;
}

void LeavesPs::setParam(unsigned id, void *value)
{
  if (setPlacement(id, value, fxScale) || fx_set_color_or_seed(id, value, colorMult, rnd))
    return;
  if (id == HUID_RAYTRACER)
    rayTracer = static_cast<FxRayTracer *>(value);
}

void *LeavesPs::getParam(unsigned id, void *value)
{
  void *result = nullptr;
  if (getPlacement(id, value, result))
    return result;
  switch (id)
  {
    case HUID_COLOR_MULT:
      if (value)
        memcpy(value, &colorMult, sizeof(colorMult));
      return value;
    case HUID_RAYTRACER: return rayTracer;
    default: return nullptr;
  }
}

bool LeavesPs::startSwing(LeafParticle &l, const Point3 &p, Point3 target, float d, Point3 &hitNormal)
{
  bool lands = false;
  if (rayTracer)
  {
    // The direction is the whole swing in world space, not normalised, so t is a fraction of the
    // swing. The ray follows the straight line to the target, not the sagging path.
    const Point3 dir = tm.col[0] * (target.x - p.x) + tm.col[1] * (target.y - p.y) + tm.col[2] * (target.z - p.z);
    float t = 1;
    Point3 n;
    if (rayTracer->traceRay(tm * p, dir, t, &n))
    {
      TMatrix rot = tm;
      // Without its translation, the inverse takes the world normal back to local space.
      rot.col[3] = Point3();
      hitNormal = inverse(rot) * n;
      target = p + (target - p) * t + hitNormal * lift;
      // A shortened swing takes less time, but not below the minimum factor: a hit at t = 0.25
      // with factor 0.4 turns 2 seconds into 0.8.
      d *= fmaxf(t, minHitTimeFactor);
      lands = true;
    }
  }
  // A swing of no duration would end the fall in a division by zero: the leaf stops where it is.
  if (!(d > 0))
  {
    target = p;
    d = 1;
    lands = true;
    hitNormal = Point3(); // keeps the leaf's tilt
  }
  l.pos0 = p;
  const Point3 delta = target - p;
  // The doubled y and the sag make the leaf drop fast at first and end level: for a fall of 1, it
  // is 0.75 down at half way and 1 down at the end.
  l.delta = Point3(delta.x, 2 * delta.y, delta.z);
  l.sag = -delta.y;
  l.segTime = 0;
  l.segDuration = d;
  l.landed = lands;
  return lands;
}

bool LeavesPs::spawn(const Point3 &e)
{
  LeafParticle *l = fx_take_slot(leaves, freeLeaves);
  if (!l)
    return false;
  l->life = lifeTime;
  l->landed = false;
  l->size = rnd.srand() * sizeVar + size;
  l->frame = int16_t(rnd.next() % fx_atlas_frames(framesX, framesY));
  const float a = rnd.urand() * 6.2831855f;
  const float r = rnd.srand() * swingDistVar + swingDist, h = rnd.srand() * dropVar + drop;
  const float d = rnd.srand() * swingTimeVar + swingTime;
  Point3 n;
  const bool lands = startSwing(*l, e, e + Point3(cosf(a) * r, -h, sinf(a) * r), d, n);
  // The mirrored normal is perpendicular to the path's first direction: delta (1, -2, 0) wants
  // (-2, 1, 0), and its mirror (2, 1, 0) stands square to delta.
  const Point3 want = desired_normal(l->delta), mirror(-want.x, want.y, -want.z);
  const float spin = rnd.urand() * 3.1415927f;
  // The right factor acts first: a spin about the leaf's own normal, then the tilt. spin is a half
  // angle, so its range up to pi covers the full turn.
  l->q0 = shortest_rotation(Point3(0, 0, 1), mirror) * FxQuat{0, 0, sinf(spin), cosf(spin)};
  l->q1 = shortest_rotation(mirror, !lands ? want : n == Point3() ? mirror : n) * l->q0;
  return true;
}

void LeavesPs::update(float dt)
{
  spawnAccum += spawnRate * dt;
  freeLeaves.mark(leaves, FxLifeOver());
  while (spawnAccum >= 1)
  {
    // Without an emitter the passes only drain; with a full pool each takes its three emitter draws
    // and spawns nothing: either way the rest is drained at once.
    if (!emitter || freeLeaves.full())
    {
      const float passes = floorf(spawnAccum);
      spawnAccum -= passes;
      // Skipping the draws leaves the generator where running the passes would have: 5.3
      // accumulated gives 5 passes, 15 draws skipped and 0.3 kept.
      if (emitter)
        rnd.skipPasses(passes, 3);
      break;
    }
    spawnAccum -= 1;
    Point3 pos, normal, vel;
    const float r1 = rnd.urand(), r2 = rnd.urand(), r3 = rnd.urand();
    emitter->getEmitData(pos, normal, vel, r1, r2, r3);
    spawn(pos);
  }
  for (LeafParticle &l : leaves)
  {
    if (!(l.life > 0))
      continue;
    l.life -= dt;
    // A leaf that dies here frees its slot at the next update's marking.
    if (l.life <= 0)
      continue;
    if (l.segTime + dt < l.segDuration)
    {
      l.segTime += dt;
      continue;
    }
    l.segTime = l.segDuration;
    if (l.landed)
      continue;
    // The end of the old swing has to be read before startSwing overwrites the path.
    const Point3 p = l.at(1);
    const Point3 b = fx_fast_normalize(Point3(-l.delta.x, 0, -l.delta.z));
    const float k = rnd.srand() * turn;
    // The new swing heads back the way the leaf came, turned sideways by k: a turn of 1 allows up
    // to 45 degrees either way.
    const Point3 w = fx_fast_normalize(Point3(b.x - b.z * k, 0, b.z + b.x * k));
    l.q0 = l.q1;
    const float len = rnd.srand() * swingDistVar + swingDist, h = rnd.srand() * dropVar + drop;
    const float d = rnd.srand() * swingTimeVar + swingTime;
    Point3 n;
    const bool lands = startSwing(l, p, p + w * len - Point3(0, h, 0), d, n);
    const Point3 from = l.q0.rotate(Point3(0, 0, 1));
    l.q1 = shortest_rotation(from, !lands ? desired_normal(l.delta) : n == Point3() ? from : n) * l.q0;
  }
}

void LeavesPs::buildQuads()
{
  Matrix44 vp;
  FxInterface::get_view_proj_tm(vp);
  if (sorted)
    fx_keep_order(order, quads.size());
  const float k = FxInterface::get_fx_scale();
  const uint32_t rgb = fx_byte(colorMult.x * k) << 16 | fx_byte(colorMult.y * k) << 8 | fx_byte(colorMult.z * k);
  for (size_t i = 0; i < leaves.size(); i++)
  {
    const LeafParticle &l = leaves[i];
    FxQuad &q = quads[i];
    if (!(l.life > 0))
    {
      // The lowest sort key marks a dead leaf's quad; its other fields keep their old values.
      q.sortKey = -FLT_MAX;
      continue;
    }
    const float f = swingCurve.value(l.segTime / l.segDuration);
    q.pos = tm * l.at(f);
    const float dot = l.q0.x * l.q1.x + l.q0.y * l.q1.y + l.q0.z * l.q1.z + l.q0.w * l.q1.w;
    // q and -q are the same rotation, so a negative dot flips the sign of q0's weight and the
    // blend takes the shorter arc.
    const float w0 = dot < 0 ? f - 1 : 1 - f;
    FxQuat o{l.q0.x * w0 + l.q1.x * f, l.q0.y * w0 + l.q1.y * f, l.q0.z * w0 + l.q1.z * f, l.q0.w * w0 + l.q1.w * f};
    const float len = sqrtf(o.x * o.x + o.y * o.y + o.z * o.z + o.w * o.w);
    o = len > 0 ? FxQuat{o.x / len, o.y / len, o.z / len, o.w / len} : FxQuat();
    float x = 1;
    // With lifeTime 10 and fadeIn 8, a life of 9 gives x = 0.5. The fade-in wins where the two
    // fades overlap. The colour line below smooths x, so 0.25 becomes about 0.16.
    if (l.life > fadeIn)
      x = 1 - (l.life - fadeIn) / (lifeTime - fadeIn);
    else if (l.life < fadeOut)
      x = l.life / fadeOut;
    const TMatrix r = rotation_of(o);
    q.axisA = r.col[0] * (l.size * fxScale);
    q.axisB = r.col[1] * (l.size * fxScale);
    q.color = E3DCOLOR(fx_byte((3 - 2 * x) * x * x) << 24 | rgb);
    q.tcStepA = Point2(1.f / float(framesX), 0);
    q.tcStepB = Point2(0, 1.f / float(framesY));
    // Frames run row by row: frame 5 of a 4 by 2 atlas starts at (0.25, 0.5).
    q.tcOrigin = Point2(float(l.frame % framesX) / float(framesX), float(l.frame / framesX) / float(framesY));
    q.sortKey = sorted ? fx_depth_key(q.pos, vp) : 1.f;
  }
}

void LeavesPs::render(int stage)
{
  if (stage != FX_STAGE_TRANSPARENT)
    return;
  buildQuads();
  fx_draw_quads(shader, texture, quads, sorted, order);
}
