/*
 * Keeps drops and splashes in two fixed pools and turns them into quads. HUID_SPAWN runs burst at
 * once, so ray tracer, position and direction have to be set before it. burst settles a drop's
 * whole flight: velocity, life, landing normal and splash time. update ages the drops, which may
 * take splash slots through makeSplash, then the splashes. render rebuilds the quads, drops first
 * and splashes behind them. loadParamsData sizes the pools, so it has to come first.
 */
#include "bloodPs.h"

#include "emitterEffect.h"
#include "fxBlob.h"
#include "fxColor.h"
#include "stdEmitter.h"

#include <algorithm>
#include <float.h>
#include <stdint.h>
#include <math.h>
#include <string.h>

namespace
{
constexpr float PI = 3.14159265f;
} // namespace

void BloodFx::loadParamsData(const void *data, int size, EffectRefResolver *resolver)
{
  const int oldDrops = maxDrops, oldSplashes = maxSplashes;
  const char *src = walls ? "prog/commonFx/commonFxGame/Blood2Ps" : "prog/commonFx/commonFxGame/BloodPs";
  const char *decl = walls ? "prog/commonFx/commonFxGame/Blood2Ps_decl" : "prog/commonFx/commonFxGame/BloodPs_decl";
  const FxLoader sizeLoader = {decl, 54, walls ? "Blood2PsSize::load" : "BloodPsSize::load"};
  FxBlobReader blob(data, size, resolver);
  const FxLoaderScope effectScope =
    blob.version(1, {src, walls ? 99 : 97, walls ? "Blood2PsEffect::loadParamsData" : "BloodPsEffect::loadParamsData"});
  const FxLoaderScope paramsScope =
    blob.version(walls ? 1 : 2, {decl, walls ? 140 : 138, walls ? "Blood2PsParams::load" : "BloodPsParams::load"});
  framesX = blob.i32();
  framesY = blob.i32();
  if (walls)
  {
    floorFrames = blob.i32();
    wallFrames = blob.i32();
    maxSlope = blob.f32();
  }
  {
    const FxLoaderScope rainScope = blob.version(1, {decl, 79, walls ? "Blood2PsRain::load" : "BloodPsRain::load"});
    dropColor = blob.color();
    dropLength.load(blob, sizeLoader);
    dropWidth.load(blob, sizeLoader);
    for (float *f : {&gravity, &speed, &speedVar, &spread, &fallDist, &splashLead})
      *f = blob.f32();
  }
  {
    const FxLoaderScope splashScope = blob.version(1, {decl, 107, walls ? "Blood2PsSplash::load" : "BloodPsSplash::load"});
    splashColor.load(blob, {decl, 32, walls ? "Blood2PsColor::load" : "BloodPsColor::load"});
    splashSize.load(blob, sizeLoader);
    splashOffset = blob.f32();
    splashLife = blob.f32();
    splashLifeVar = blob.f32();
  }
  density = blob.f32();
  if (!walls)
    maxSlope = blob.f32();
  maxDrops = blob.pool();
  maxSplashes = blob.pool();
  rnd.seed = blob.i32();
  shader.load(blob);
  // Frame counts serve as divisors further on, so a 0 from the data is raised to 1.
  for (int *f : {&framesX, &framesY, &floorFrames, &wallFrames})
    *f = *f < 1 ? 1 : *f;
  // Degrees become the cosine that a unit normal's y is compared with: a maxSlope of 60 gives 0.5.
  cosMaxSlope = cosf(maxSlope * 0.017453292f);
  // A reload with the same pool sizes keeps the drops and splashes in flight; other sizes start
  // with empty pools.
  if (maxDrops == oldDrops && maxSplashes == oldSplashes && drops.size() == size_t(maxDrops))
    return;
  drops.assign(size_t(maxDrops), FxDrop());
  splashes.assign(size_t(maxSplashes), BloodSplash());
  quads.assign(size_t(maxDrops + maxSplashes), FxQuad());
  order.clear();
}

void BloodFx::setParam(unsigned id, void *value)
{
  if (fx_set_color_or_seed(id, value, colorMult, rnd))
    return;
  switch (id)
  {
    case HUID_RAYTRACER: rayTracer = static_cast<FxRayTracer *>(value); break;
    case HUID_DECAL_CALLBACK: decalCallback = static_cast<BloodDecalCallback *>(value); break;
    case HUID_SPAWN_POS: spawnPos = *static_cast<const Point3 *>(value); break;
    case HUID_SPAWN_DIR: spawnDir = *static_cast<const Point3 *>(value); break;
    case HUID_SPAWN: burst(*static_cast<const float *>(value)); break;
    default: break;
  }
}

void *BloodFx::getParam(unsigned id, void *value)
{
  if (id == HUID_RAYTRACER)
    return rayTracer;
  if (id != HUID_COLOR_MULT)
    return nullptr;
  if (value)
    memcpy(value, &colorMult, sizeof(colorMult));
  return value;
}

void BloodFx::burst(float amount)
{
  freeDrops.mark(drops, FxLifeOver());
  // A pool's worth of drops is all one burst can place (a drop that ends at once keeps its slot free).
  int placed = 0;
  // The fraction is dropped: an amount of 2.5 at density 1 throws two drops, and a product below 1
  // throws none.
  for (float n = amount * density; n >= 1 && placed < maxDrops; n -= 1, placed++)
  {
    FxDrop *d = fx_take_slot(drops, freeDrops);
    // A full pool takes no more drops in this burst (and makes no draws).
    if (!d)
      return;
    // Drawn one by one here because C++ leaves the evaluation order of function arguments open;
    // this way a seed repeats its burst.
    const float s1 = rnd.srand(), s2 = rnd.srand(), s3 = rnd.srand(), s4 = rnd.srand();
    d->vel = spawnDir * (speed + s1 * speedVar) + Point3(s2, s3, s4) * spread;
    d->pos0 = spawnPos;
    d->halfAccel = Point3(0, -gravity * 0.5f, 0);
    d->age = 0;
    d->life = fx_fall_time(d->vel.y, fallDist, gravity);
    const float l = d->life;
    // The trace follows the straight chord of the arc: velocity (5, 0, 0), gravity 10 and l = 1
    // aim along (5, -5, 0).
    const Point3 aim = fx_fast_normalize(Point3(d->vel.x * l, d->vel.y * l - gravity * l * l / 2, d->vel.z * l));
    // A zero normal stands for no surface hit, and update makes no splash for such a drop.
    d->normal = Point3();
    float dist = 2 * fallDist;
    if (rayTracer && rayTracer->traceRay(spawnPos, aim, dist, &d->normal))
    {
      // Life is timed anew from the hit distance, then the velocity is solved so that the arc ends
      // on the hit point. With life 2, gravity 10 and a hit at (4, -2, 0) from the start it is (2,
      // -1, 0) + (0, 10, 0) = (2, 9, 0).
      d->life = fx_fall_time(d->vel.y, dist, gravity);
      if (d->life > 0.001f)
        d->vel = (spawnPos + aim * dist - d->pos0) * (1 / d->life) - d->halfAccel * d->life;
    }
    else
      d->normal = Point3();
    d->splashTime = d->life - splashLead;
    if (FxLifeOver()(*d))
      freeDrops.giveBack(size_t(d - drops.data()));
  }
}

void BloodFx::makeSplash(const FxDrop &d)
{
  const Point3 n = d.normal;
  const bool flat = fabsf(n.y) >= cosMaxSlope;
  if (!walls && !flat)
    return;
  BloodSplash *s = fx_take_slot(splashes, freeSplashes);
  if (!s)
    return;
  // The landing point, not the drop's present position, as the splash starts before the drop's
  // life ends.
  s->pos = d.at(d.life) + n * splashOffset;
  s->age = 0;
  s->life = splashLife + rnd.srand() * splashLifeVar;
  const float scale = splashSize.scale;
  if (flat)
  {
    fx_floor_axes(n, rnd.urand() * PI, scale, s->axisU, s->axisV);
    // Floor frames come first, wall frames after them: with floorFrames 4, a remainder of 2 gives
    // frame 3 on a floor and 7 on a wall.
    if (walls)
      s->frame = rnd.next() % floorFrames + 1;
  }
  else
  {
    // The first axis is horizontal and lies in the wall, the second is square to it and the
    // normal: n = (1, 0, 0) gives (0, 0, -1) and (0, -1, 0) before scaling.
    s->axisU = fx_fast_normalize(Point3(n.z, 0, -n.x)) * scale;
    s->axisV = fx_fast_normalize(s->axisU % n) * scale;
    s->frame = int(std::min<int64_t>(int64_t(rnd.next() % wallFrames) + floorFrames + 1, INT32_MAX));
  }
  if (FxLifeOver()(*s))
    freeSplashes.giveBack(size_t(s - splashes.data()));
}

void BloodFx::update(float dt)
{
  // Splashes end only after the drops' pass, so the marks hold through it.
  freeSplashes.mark(splashes, FxLifeOver());
  for (FxDrop &d : drops)
  {
    if (!(d.life > 0))
      continue;
    const float newAge = d.age + dt;
    // The half-open test fires once: with splashTime 0.9, a step from 0.75 to 1.0 splashes and a
    // later one does not. It must come before life is set to -1, since makeSplash still reads it.
    if (d.age <= d.splashTime && d.splashTime < newAge && !(d.normal == Point3()))
      makeSplash(d);
    d.age = newAge;
    if (newAge >= d.life)
      d.life = -1;
  }
  for (BloodSplash &s : splashes)
  {
    if (!(s.life > 0))
      continue;
    s.age += dt;
    if (s.age >= s.life)
    {
      // Cleared for the slot's next splash, which would otherwise count as reported and give no
      // decal.
      s.reported = 0;
      s.life = -1;
    }
  }
}

void BloodFx::buildQuads()
{
  const FxDropView view(framesX, framesY);
  if (shader.sorted)
    fx_keep_order(order, quads.size());
  const float k = view.k;
  const float mult[3] = {shader.useColorMult ? colorMult.x * k : k, shader.useColorMult ? colorMult.y * k : k,
    shader.useColorMult ? colorMult.z * k : k};
  const E3DCOLOR dropArgb = fx_argb(fx_clamp01(float(dropColor.r()) / 255.f * mult[0]),
    fx_clamp01(float(dropColor.g()) / 255.f * mult[1]), fx_clamp01(float(dropColor.b()) / 255.f * mult[2]),
    float(dropColor.a()) / 255.f);
  for (size_t i = 0; i < drops.size(); i++)
  {
    const FxDrop &d = drops[i];
    FxQuad &q = quads[i];
    if (!(d.life > 0))
    {
      q.sortKey = -FLT_MAX;
      continue;
    }
    const Point3 p = d.at(d.age), w = d.velocityAt(d.age);
    const float t = d.age / d.life;
    q.color = dropArgb;
    q.axisB = w * dropLength.at(t);
    q.axisA = fx_fast_normalize((p - view.camPos) % w) * dropWidth.at(t);
    q.pos = p + q.axisB;
    q.tcStepA = view.stepA;
    q.tcStepB = view.stepB;
    q.tcOrigin = Point2(0, 0);
    q.sortKey = shader.sorted ? fx_depth_key(q.pos, view.vp) : 1.f;
  }
  for (size_t j = 0; j < splashes.size(); j++)
  {
    BloodSplash &s = splashes[j];
    FxQuad &q = quads[drops.size() + j];
    if (!(s.life > 0))
    {
      q.sortKey = -FLT_MAX;
      continue;
    }
    const float t = s.age / s.life;
    float c[4];
    splashColor.channels(t, c);
    q.color = fx_argb(fx_clamp01(c[0] * mult[0]), fx_clamp01(c[1] * mult[1]), fx_clamp01(c[2] * mult[2]), c[3]);
    q.pos = s.pos;
    // Takes the curve's value alone, because makeSplash already put splashSize.scale into the
    // axes.
    const float f = splashSize.func.value(t);
    q.axisA = s.axisU * f;
    q.axisB = s.axisV * f;
    q.tcStepA = view.stepA;
    q.tcStepB = view.stepB;
    q.tcOrigin = Point2(0, 0);
    if (view.frames > 1)
    {
      const int frame = walls ? s.frame : fx_splash_frame(t, view.frames);
      q.tcOrigin = Point2(float(frame % framesX) * view.du, float(frame / framesX) * view.dv);
    }
    q.sortKey = shader.sorted ? fx_depth_key(q.pos, view.vp) : 1.f;
    // Reported here rather than in update because the decal needs the finished quad; calling
    // buildQuads therefore changes splash state.
    if (decalCallback && !s.reported && s.age > 0.5f * s.life)
    {
      s.reported = 1;
      decalCallback->addDecal(s, q.axisA, q.axisB, q.tcOrigin, q.tcOrigin + q.tcStepA + q.tcStepB, q.color, shader.texture);
    }
  }
}

void BloodFx::render(int stage)
{
  if (stage != FX_STAGE_TRANSPARENT)
    return;
  buildQuads();
  fx_draw_quads(shader.shader, shader.texture, quads, shader.sorted, order);
}
