/*
 * Simulates drops and the splashes they leave, and turns both into quads. update converts elapsed
 * time into spawns, ages the drops and hands each finished one to land, which starts a splash;
 * render then rebuilds the quads for the current view. Both pools keep their size between loads,
 * and a life of zero or less marks a free slot. Drops are stored in the effect's frame and move
 * with tm, while splashes are stored in world space and stay where they landed. Both draw from one
 * random sequence, so the number and order of draws matter.
 */
#include "rainPs.h"

#include "fxBlob.h"
#include "fxColor.h"
#include "stdEmitter.h"

#include <float.h>
#include <math.h>
#include <string.h>

namespace
{
constexpr float PI = 3.14159265f;
const char *const DECL = "prog/commonFx/commonFxGame/RainPs_decl";

Point3 rotate(const TMatrix &m, const Point3 &v) { return m.col[0] * v.x + m.col[1] * v.y + m.col[2] * v.z; }

// At least 2^-64 in magnitude, judged by the exponent alone.
bool significant(float v)
{
  // Shifting out the mantissa and masking off the sign leaves the biased exponent, so zero and
  // denormals fail the test and negative values pass like positive ones.
  uint32_t bits;
  memcpy(&bits, &v, 4);
  return (bits >> 23 & 0xFF) >= 127 - 64;
}
} // namespace

// freeDrops and freeSplashes are not copied: update marks each of them before anything takes a
// slot. The ray tracer pointer is shared with the source.
RainPs::RainPs(const RainPs &o) :
  EmitterEffect(o), framesX(o.framesX), framesY(o.framesY), dropColor(o.dropColor), dropLength(o.dropLength),
  dropWidth(o.dropWidth), splashSize(o.splashSize), gravity(o.gravity), velocity(o.velocity), velocityVar(o.velocityVar),
  fallDist(o.fallDist), splashColor(o.splashColor), splashOffset(o.splashOffset), splashLife(o.splashLife),
  splashLifeVar(o.splashLifeVar), maxDrops(o.maxDrops), maxSplashes(o.maxSplashes), rnd(o.rnd), shader(o.shader),
  rayTracer(o.rayTracer), fxScale(o.fxScale), drops(o.drops), splashes(o.splashes), quads(o.quads),
  order(o.order), spawnAcc(o.spawnAcc), baseRate(o.baseRate), rateMult(o.rateMult)
{
}

void RainPs::loadParamsData(const void *data, int size, EffectRefResolver *resolver)
{
  // Taken before the blob overwrites the fields, to tell below whether the pools must be rebuilt.
  const float oldT = fallTime();
  const int oldDrops = maxDrops, oldSplashes = maxSplashes;
  const FxLoader sizeLoader = {DECL, 54, "RainPsSize::load"};
  FxBlobReader blob(data, size, resolver);
  const FxLoaderScope effectScope = blob.version(1, {"prog/commonFx/commonFxGame/RainPs", 118, "RainPsEffect::loadParamsData"});
  {
    const FxLoaderScope paramsScope = blob.version(1, {DECL, 133, "RainPsParams::load"});
    framesX = blob.i32();
    framesY = blob.i32();
    {
      const FxLoaderScope rainScope = blob.version(1, {DECL, 78, "RainPsRain::load"});
      dropColor = blob.color();
      dropLength.load(blob, sizeLoader);
      dropWidth.load(blob, sizeLoader);
      gravity = blob.f32();
      // The order of this list is the order of the floats in the blob.
      for (float *f : {&velocity.x, &velocity.y, &velocity.z, &velocityVar.x, &velocityVar.y, &velocityVar.z, &fallDist})
        *f = blob.f32();
    }
    {
      const FxLoaderScope splashScope = blob.version(1, {DECL, 105, "RainPsSplash::load"});
      splashColor.load(blob, {DECL, 32, "RainPsColor::load"});
      splashSize.load(blob, sizeLoader);
      splashOffset = blob.f32();
      splashLife = blob.f32();
      splashLifeVar = blob.f32();
    }
    maxDrops = blob.pool();
    maxSplashes = blob.pool();
    rnd.seed = blob.i32();
    shader.load(blob);
  }
  fx_load_std_emitter(emitter, blob);
  // buildQuads divides by framesX, so a count below 1 from the blob becomes 1.
  framesX = framesX < 1 ? 1 : framesX;
  framesY = framesY < 1 ? 1 : framesY;
  const float t = fallTime();
  // With the same pool sizes and fall time the live drops go on undisturbed and baseRate still
  // holds; colours, sizes and the like take effect without a restart.
  if (maxDrops == oldDrops && maxSplashes == oldSplashes && t == oldT && drops.size() == size_t(maxDrops))
    return;
  drops.assign(size_t(maxDrops), FxDrop());
  splashes.assign(size_t(maxSplashes), BloodSplash());
  quads.assign(size_t(maxDrops + maxSplashes), FxQuad());
  order.clear();
  // 200 drops with a 2 second fall give 100 a second. A zero fall time gives no drops instead of a
  // division by zero.
  baseRate = t != 0 ? float(maxDrops) / t : 0.f;
  spawnAcc = 0;
}

void RainPs::setParam(unsigned id, void *value)
{
  if (setPlacement(id, value, fxScale))
    return;
  switch (id)
  {
    case HUID_SEED: rnd.seed = *static_cast<const int32_t *>(value); break;
    case HUID_RAYTRACER: rayTracer = static_cast<FxRayTracer *>(value); break;
    case HUID_SPAWN_RATE: rateMult = *static_cast<const float *>(value); break;
    default: break;
  }
}

void *RainPs::getParam(unsigned id, void *value)
{
  void *result = nullptr;
  if (getPlacement(id, value, result))
    return result;
  return id == HUID_RAYTRACER ? rayTracer : nullptr;
}

bool RainPs::spawn()
{
  Point3 e, normal, ev;
  // Drawn into named values because the evaluation order of function arguments is unspecified.
  // They are taken before the slot, so a failed spawn still uses three draws, the number update
  // skips per pass.
  const float u0 = rnd.urand(), u1 = rnd.urand(), u2 = rnd.urand();
  emitter->getEmitData(e, normal, ev, u0, u1, u2);
  FxDrop *d = fx_take_slot(drops, freeDrops);
  if (!d)
    return false;
  const float s1 = rnd.srand(), s2 = rnd.srand(), s3 = rnd.srand();
  d->vel = velocity + Point3(s1 * velocityVar.x, s2 * velocityVar.y, s3 * velocityVar.z);
  d->pos0 = e;
  d->halfAccel = Point3(0, -gravity * 0.5f, 0);
  d->age = 0;
  d->life = fallTime();
  const float l = d->life;
  // The displacement over the whole fall, turned to world space: a velocity of (0, -5, 0) with
  // gravity 10 and life 1 gives (0, -10, 0), so the ray points straight down.
  const Point3 aim = fx_fast_normalize(rotate(tm, Point3(d->vel.x * l, d->vel.y * l - gravity * l * l / 2, d->vel.z * l)));
  const Point3 origin = tm * d->pos0;
  // In: the reach of the ray. Out, on a hit: the distance to the ground.
  float dist = 2 * fallDist;
  if (rayTracer && rayTracer->traceRay(origin, aim, dist, &d->normal))
  {
    d->life = fx_fall_time(velocity.y, dist, gravity);
    if (d->life > 0.001f)
    {
      const Point3 hit = inverse(tm) * (origin + aim * dist);
      // Solves pos0 + vel * life + halfAccel * life * life = hit for vel, so the arc ends exactly
      // on the traced point when the new life runs out. The test above keeps a tiny life out of
      // the division.
      d->vel = (hit - d->pos0) * (1 / d->life) - d->halfAccel * d->life;
    }
  }
  else
    d->normal = Point3(0, 1, 0);
  // A drop with no life left gives its slot back at once, so a later spawn of the same update can
  // use it; it still counts as spawned.
  if (FxLifeOver()(*d))
    freeDrops.giveBack(size_t(d - drops.data()));
  return true;
}

void RainPs::land(const FxDrop &d)
{
  // Uses the position at the end of life, not at the current age, so a long frame cannot push the
  // splash past the ground.
  const Point3 p = tm * d.at(d.life);
  BloodSplash *s = fx_take_slot(splashes, freeSplashes);
  if (!s)
    return;
  s->pos = p + d.normal * splashOffset;
  s->age = 0;
  s->life = splashLife + rnd.srand() * splashLifeVar;
  // The size and effect scale are baked into the axes here; buildQuads later multiplies them only
  // by the curve's value.
  fx_floor_axes(d.normal, rnd.urand() * PI, splashSize.scale * fxScale, s->axisU, s->axisV);
  if (FxLifeOver()(*s))
    freeSplashes.giveBack(size_t(s - splashes.data()));
}

void RainPs::update(float dt)
{
  // The fraction carries over: at 100 a second and dt 0.016 the sum is 1.6, which places one drop
  // and keeps 0.6 for the next update.
  spawnAcc += baseRate * rateMult * dt;
  freeDrops.mark(drops, FxLifeOver());
  for (int placed = 0; spawnAcc >= 1; placed++)
  {
    // Once the pool is full (or a pool's worth of drops that end at once is placed) every pass left
    // takes its three emitter draws and places nothing: the passes are drained at once.
    if (!emitter || placed >= maxDrops || freeDrops.full())
    {
      // Only whole passes are removed: 5.3 leaves 0.3. Without an emitter no numbers are skipped,
      // as none would have been drawn.
      const float passes = floorf(spawnAcc);
      spawnAcc -= passes;
      if (emitter)
        rnd.skipPasses(passes, 3);
      break;
    }
    spawnAcc -= 1;
    spawn();
  }
  // Must come before the loop below, since land takes splash slots. Drops spawned above are aged
  // by the full dt in that loop too.
  freeSplashes.mark(splashes, FxLifeOver());
  for (FxDrop &d : drops)
  {
    if (!(d.life > 0))
      continue;
    d.age += dt;
    if (d.age >= d.life)
    {
      land(d);
      d.life = -1;
    }
  }
  for (BloodSplash &s : splashes)
    if (s.life > 0 && (s.age += dt) >= s.life)
      s.life = -1;
}

void RainPs::buildQuads()
{
  const FxDropView view(framesX, framesY);
  if (shader.sorted)
    fx_keep_order(order, quads.size());
  const float k = view.k;
  const E3DCOLOR dropArgb(dropColor.a() << 24 | fx_byte(float(dropColor.r()) / 255.f * k) << 16 |
                          fx_byte(float(dropColor.g()) / 255.f * k) << 8 | fx_byte(float(dropColor.b()) / 255.f * k));
  for (size_t i = 0; i < drops.size(); i++)
  {
    const FxDrop &d = drops[i];
    FxQuad &q = quads[i];
    if (!(d.life > 0))
    {
      // Only the key is written for a free slot; the rest of the quad stays stale. Unsorted live
      // quads have key 1, so the two remain distinct.
      q.sortKey = -FLT_MAX;
      continue;
    }
    const Point3 p = tm * d.at(d.age), w = rotate(tm, d.velocityAt(d.age));
    const float yLand = (tm * d.at(d.life)).y;
    const float t = d.age / d.life;
    float len = 2 * dropLength.at(t);
    const Point3 u = fx_fast_normalize(w);
    // The streak never reaches past the landing height.
    if (significant(u.y) && (u.y > 0 ? p.y + u.y * len > yLand : p.y + u.y * len < yLand))
      len = (yLand - p.y) / u.y;
    q.axisB = u * (len / 2);
    // The cross product of view ray and velocity turns the streak's width towards the camera.
    q.axisA = fx_fast_normalize((p - view.camPos) % w) * (dropWidth.at(t) * fxScale);
    q.pos = p + q.axisB;
    q.color = dropArgb;
    q.tcStepA = view.stepA;
    q.tcStepB = view.stepB;
    q.tcOrigin = Point2(0, 0);
    q.sortKey = shader.sorted ? fx_depth_key(q.pos, view.vp) : 1.f;
  }
  for (size_t j = 0; j < splashes.size(); j++)
  {
    const BloodSplash &s = splashes[j];
    // Splash quads follow the whole drop pool, matching the size set in loadParamsData.
    FxQuad &q = quads[drops.size() + j];
    if (!(s.life > 0))
    {
      q.sortKey = -FLT_MAX;
      continue;
    }
    const float t = s.age / s.life;
    float c[4];
    splashColor.channels(t, c);
    q.color = fx_argb(c[0] * k, c[1] * k, c[2] * k, c[3]);
    q.pos = s.pos;
    const float f = splashSize.func.value(t);
    q.axisA = s.axisU * f;
    q.axisB = s.axisV * f;
    const int frame = fx_splash_frame(t, view.frames);
    // Frame 5 in a sheet 4 wide is column 1, row 1.
    q.tcOrigin = Point2(float(frame % framesX) * view.du, float(frame / framesX) * view.dv);
    q.tcStepA = view.stepA;
    q.tcStepB = view.stepB;
    q.sortKey = shader.sorted ? fx_depth_key(q.pos, view.vp) : 1.f;
  }
}

void RainPs::render(int stage)
{
  if (stage != FX_STAGE_TRANSPARENT)
    return;
  buildQuads();
  fx_draw_quads(shader.shader, shader.texture, quads, shader.sorted, order);
}
