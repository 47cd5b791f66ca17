/*
 * Each config entry owns a fixed set of effect clones, and playing one only flips its active flag:
 * startFx hands out an idle clone, act updates the active ones and render draws them. Rain runs
 * beside the entries while rainRate is not 0. actRain places the rain emitters by game_camera_tm,
 * then trackCar picks the car on view and has its surface sampled into car-space points. The
 * splash effect emits from those points through CarSurfaceEmitter, so the car's matrix and upward
 * points are renewed before it is updated.
 */
#include "fxPool.h"
#include "gameFx_local.h"

#include <dataBlock/mvu_dataBlock.h>
#include <sqplus/mvu_sqplus.h>
#include <fx/mvu_gameView.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResSystem.h>
#include <mathExt/mvu_bezierLattice.h>
#include <shaders/mvu_shaderMesh.h>
#include <vehiclePhys/mvu_carInterfaces.h>
#include <vehiclePhys/mvu_modelDeformer.h>

#include <math.h>
#include <string.h>

FxPoolHooks fx_pool_hooks;
FxPool *fx_pool = nullptr;

namespace
{
class GameFxRayTracer final : public FxRayTracer
{
public:
  bool traceRay(const Point3 &origin, const Point3 &dir, float &t, Point3 *normal) override
  {
    const float len = dir.length();
    if (!(len > 0) || !fx_pool_hooks.traceRay)
      return false;
    // The hook wants a unit direction and a true distance, while t counts lengths of dir. With dir
    // of length 2 and t = 50 the ray reaches 100, and a hit at 30 returns t = 15.
    float dist = t * len;
    if (!fx_pool_hooks.traceRay(origin, dir * (1 / len), dist, normal))
      return false;
    t = dist / len;
    return true;
  }
};
GameFxRayTracer fx_ray_tracer;

TMatrix translation(const Point3 &p)
{
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = p;
  return tm;
}

bool burst_effect(BaseEffectObject *fx)
{
  const void *p = fx->getParam(HUID_BURST, nullptr);
  return p && *static_cast<const uint8_t *>(p);
}

// The surface sampler's own generator (the engine's recurrence on a separate state).
struct SampleRandom
{
  uint32_t s = 0x221BE61D;
  float frnd()
  {
    s = s * 1103515245u + 12345u;
    return float((s >> 16) & 0x7fff) / 32768.f;
  }
};
} // namespace

FxRayTracer *get_fx_ray_tracer() { return &fx_ray_tracer; }

bool CarRayTracer::traceRay(const Point3 &origin, const Point3 &dir, float &t, Point3 *normal)
{
  if (!car)
    return false;
  const int32_t state = car->getPhysState();
  return state != 2 && state != 3 && car->traceRay(origin, dir, t, normal);
}

void CarSurfaceEmitter::getEmitData(Point3 &pos, Point3 &normal, Point3 &velocity, float r1, float, float)
{
  getEmitPoint(pos, normal, velocity, r1);
}

void CarSurfaceEmitter::getEmitPoint(Point3 &pos, Point3 &normal, Point3 &velocity, float pick)
{
  normal = Point3(0, 1, 0);
  velocity = Point3();
  if (!pool || !pool->trackedCar || pool->upwardPoints.empty())
  {
    pos = pool ? pool->carTm.col[3] : Point3();
    return;
  }
  // The cap keeps a pick of 1 inside the array: with 8 points, 0.5 takes entry 4, and 1 would give
  // 8, which becomes 7. The entry is an index into surfacePoints.
  const size_t n = pool->upwardPoints.size();
  const Point3 &p = pool->surfacePoints[pool->upwardPoints[std::min(n - 1, size_t(pick * float(n)))]];
  Point3 local = p;
  if (ModelDeformer *d = pool->trackedCar->getDeformer())
    d->lattice.deformPoint(local, p, false);
  pos = pool->carTm * local;
  // The stored point is an offset from the car's origin, so the velocity leads away from there and
  // grows with the distance, by 0.05 per unit.
  velocity = pool->carTm.transformDir(p) * 0.05f;
}

FxPool::FxPool(FxRayTracer *tracer) : rayTracer(tracer)
{
  // The old pool goes first: its destructor clears fx_pool only while that still points to it, and
  // the new pool then takes the pointer.
  delete fx_pool;
  fx_pool = this;
  splashEmitter.pool = this;
  splashEmitter.addRef(); // embedded: effects holding it never delete it
  DataBlock blk("config/fxPool.blk");
  entries.reserve(size_t(blk.blockCount()));
  for (int i = 0; i < blk.blockCount(); i++)
  {
    const DataBlock &b = *blk.getBlock(i);
    // The entry is added before its resource is checked, so its index equals its block's index. A
    // missing resource leaves an entry without instances, for which startFx returns null.
    FxPoolEntry &e = entries.emplace_back();
    e.name = block_name_text(b);
    e.matrix = b.getTm("matrix", TMatrix::IDENT);
    e.emitterTransform = b.getBool("emmiterTransform", false);
    const float d = b.getReal("minDistance", 0);
    e.minDistance2 = d * d;
    const char *res = b.getStr("resource", "");
    if (!*res || get_game_resource_class_id_by_name(res) != EFFECT_GAMERES_CLASS)
      continue;
    GameResource *r = get_game_resource(res);
    if (!r)
      continue;
    BaseEffectObject *proto = reinterpret_cast<BaseEffectObject *>(r);
    e.burst = burst_effect(proto);
    const int count = std::max(0, b.getInt("effectsCount", 0));
    for (int k = 0; k < count; k++)
      if (BaseEffectObject *fx = proto->clone())
      {
        if (rayTracer)
          fx->setParam(HUID_RAYTRACER, rayTracer);
        e.instances.push_back(new FxPoolInstance{fx, false, Point3()});
      }
    release_game_resource(r);
  }
}

FxPool::~FxPool()
{
  for (FxPoolEntry &e : entries)
    for (FxPoolInstance *i : e.instances)
    {
      SqPlus::forget_native_refs(i);
      delete i->effect;
      delete i;
    }
  entries.clear();
  for (BaseEffectObject *fx : {sunFlare, splashes, rain, farRain})
    delete fx;
  if (fx_pool == this)
    fx_pool = nullptr;
}

int FxPool::findEntry(const char *name) const
{
  const char *n = name ? name : "";
  for (size_t i = 0; i < entries.size(); i++)
    if (entries[i].name == n)
      return int(i);
  return -1;
}

FxPoolInstance *FxPool::startFx(int index, const TMatrix &tm)
{
  if (index < 0 || index >= int(entries.size()))
    return nullptr;
  FxPoolEntry &e = entries[size_t(index)];
  const Point3 &at = tm.col[3];
  // An active instance nearer than the minimum is shared instead of starting another, so two
  // callers can hold one pointer and a stop by either ends it for both. With minDistance 3 the
  // square is 9: starts 2 apart share, starts exactly 3 apart do not.
  if (e.minDistance2 > 0)
    for (FxPoolInstance *i : e.instances)
      if (i->active && (i->position - at) * (i->position - at) < e.minDistance2)
        return i;
  FxPoolInstance *inst = nullptr;
  for (FxPoolInstance *i : e.instances)
    if (!i->active)
    {
      inst = i;
      break;
    }
  if (!inst)
    return nullptr;
  inst->active = true;
  inst->position = at;
  TMatrix world = tm * e.matrix;
  if (!e.emitterTransform)
  {
    inst->effect->setParam(HUID_TM, &world);
    TMatrix ident = TMatrix::IDENT;
    inst->effect->setParam(HUID_EMITTER_TM, &ident);
    return inst;
  }
  // Only the axis lengths and the position are passed on; the rotation is dropped. A col[0] of (0,
  // 0, 2) becomes (2, 0, 0).
  TMatrix s = TMatrix::ZERO;
  s.col[0].x = world.col[0].length();
  s.col[1].y = world.col[1].length();
  s.col[2].z = world.col[2].length();
  s.col[3] = world.col[3];
  inst->effect->setParam(HUID_TM, &s);
  if (e.burst)
  {
    bool on = true;
    inst->effect->setParam(HUID_BURST, &on);
  }
  return inst;
}

void FxPool::setSunFlare(const char *resource, float azimuthDeg, float elevationDeg)
{
  delete sunFlare;
  sunFlare = gamefx::clone_effect(resource);
  sunAzimuth = azimuthDeg * (3.1415927f / 180);
  sunElevation = elevationDeg * (3.1415927f / 180);
}

void FxPool::initRain(const char *resource, float ahead, float height, float lead)
{
  if (rain)
    return;
  if ((rain = gamefx::clone_effect(resource)) != nullptr)
    rain->setParam(HUID_RAYTRACER, rayTracer);
  rainAhead = ahead;
  rainHeight = height;
  rainLead = lead;
}

void FxPool::initFarRain(const char *resource, float ahead, float height, float scale)
{
  if (farRain)
    return;
  if ((farRain = gamefx::clone_effect(resource)) != nullptr)
    farRain->setParam(HUID_RAYTRACER, rayTracer);
  farAhead = ahead;
  farHeight = height;
  farScale = scale;
}

void FxPool::initRainSplashes(const char *resource, float count)
{
  if (splashes)
    return;
  if ((splashes = gamefx::clone_effect(resource)) != nullptr)
  {
    // These travel as untyped pointers, so each object is first cast to the base class through
    // which the effect uses it.
    splashes->setParam(HUID_RAYTRACER, static_cast<FxRayTracer *>(&carTracer));
    splashes->setParam(HUID_EMITTER, static_cast<BaseParticleEmitter *>(&splashEmitter));
  }
  // A negative count (or no number) samples no points.
  const size_t n = count > 0 ? size_t(int(std::min(count, 1e6f))) : 0;
  surfacePoints.assign(n, Point3());
  surfaceNormals.assign(n, Point3());
  upwardPoints.clear();
  // Forgetting the car makes the next trackCar sample its surface into the newly sized arrays.
  trackedCar = nullptr;
  carTracer.car = nullptr;
}

void FxPool::setRainRate(float rate)
{
  for (BaseEffectObject *fx : {rain, farRain})
    if (fx)
      fx->setParam(HUID_SPAWN_RATE, &rate);
  rainRate = rate;
}

void FxPool::resetEffects()
{
  for (FxPoolEntry &e : entries)
    for (FxPoolInstance *i : e.instances)
      i->effect->beforeDeviceReset();
  for (BaseEffectObject *fx : {sunFlare, splashes, rain, farRain})
    if (fx)
      fx->beforeDeviceReset();
}

void FxPool::unload()
{
  for (FxPoolEntry &e : entries)
    for (FxPoolInstance *i : e.instances)
      i->active = false;
}

void FxPool::act(float dt)
{
  for (FxPoolEntry &e : entries)
    for (FxPoolInstance *i : e.instances)
    {
      if (!i->active)
        continue;
      i->effect->update(dt);
      uint8_t finished = 0;
      // Only burst entries end by themselves; the others stay active until stopFx or unload clears
      // the flag.
      if (e.burst)
      {
        i->effect->getParam(HUID_FINISHED, &finished);
        if (finished)
          i->active = false;
      }
    }
  if (rainRate != 0)
    actRain(dt);
  if (sunFlare)
    sunFlare->update(dt);
}

void FxPool::actRain(float dt)
{
  const Point3 P = game_camera_tm.col[3], F = game_camera_tm.col[2];
  if (rain)
  {
    // lastRainCamera still holds the previous rain step's place here, so the last term pushes the
    // emitter along the camera's movement: a move of 2 with rainLead 3 shifts it by 6.
    TMatrix em = translation(P + F * rainAhead + Point3(0, rainHeight, 0) + (P - lastRainCamera) * rainLead);
    rain->setParam(HUID_EMITTER_TM, &em);
    rain->update(dt);
  }
  if (farRain)
  {
    // Runs from 1 at rate 0 to farScale at rate 1. With farScale 3 and rate 0.5, s is 2 and k
    // below is 1.5, so the two scales still multiply to 3. Dividing the emitter's position by s
    // cancels the outer scale in the same way.
    const float s = (farScale - 1) * rainRate + 1;
    TMatrix scaled = TMatrix::IDENT;
    scaled.col[0].x = scaled.col[1].y = scaled.col[2].z = s;
    farRain->setParam(HUID_TM, &scaled);
    // Horizontal axes taken from the view direction: F = (0, 0, 1) gives side (1, 0, 0) and back
    // (0, 0, -1).
    const Point3 side = Point3(F.z, 0, -F.x).normalized(), back = Point3(side.z, 0, -side.x).normalized();
    const float k = farScale / s;
    TMatrix em;
    em.col[0] = side * k;
    em.col[1] = Point3(0, k, 0);
    em.col[2] = back * k;
    em.col[3] = (P + Point3(0, farHeight, 0) + F * farAhead) * (1 / s);
    farRain->setParam(HUID_EMITTER_TM, &em);
    farRain->update(dt);
  }
  trackCar();
  if (trackedCar && splashes)
  {
    carTm = trackedCar->getTm();
    carItm = inverse(carTm);
    // The sampled normals are in car space, so which of them face up changes as the car turns and
    // must be found again each step.
    renewUpwardPoints();
    float dist = 100;
    Point3 n;
    const bool roofed = get_fx_ray_tracer()->traceRay(carTm.col[3], Point3(0, 1, 0), dist, &n);
    // No upward point: nothing to splash on (the car may lie on its roof).
    float rate = roofed || upwardPoints.empty() ? 0 : rainRate;
    splashes->setParam(HUID_SPAWN_RATE, &rate);
    splashes->update(dt);
  }
  lastRainCamera = P;
}

void FxPool::trackCar()
{
  IPhysCar *car = fx_pool_hooks.camViewCar ? fx_pool_hooks.camViewCar() : nullptr;
  if (car == trackedCar)
    return;
  trackedCar = car;
  // Must be set before sampleCarSurface, whose rays go through carTracer.
  carTracer.car = car;
  if (!car)
    return;
  carTm = car->getTm();
  carItm = inverse(carTm);
  sampleCarSurface();
}

void FxPool::sampleCarSurface()
{
  SampleRandom rnd;
  const size_t n = surfacePoints.size();
  const Point3 C = carTm.col[3];
  int misses = 0;
  for (size_t j = 0; j < n;)
  {
    // Even points are sought from 10 below the car's origin, odd ones from 10 above. A miss leaves
    // j unchanged, so the same side is tried again.
    const float h = j & 1 ? 10.f : -10.f;
    // Rays start in a 200 by 200 square and aim within 1 unit of the car's origin on each axis.
    // Separate declarators keep the draws in a fixed order.
    const float ox = rnd.frnd() * 200 - 100, oz = rnd.frnd() * 200 - 100;
    const float dx = 2 * rnd.frnd() - 1 - ox, dy = 2 * rnd.frnd() - 1 - h, dz = 2 * rnd.frnd() - 1 - oz;
    const Point3 d = Point3(dx, dy, dz).normalized(), from = C + Point3(ox, h, oz);
    float dist = 100;
    Point3 normal;
    if (carTracer.traceRay(from, d, dist, &normal))
    {
      surfacePoints[j] = carItm * (from + d * dist);
      surfaceNormals[j] = carItm.transformDir(normal);
      misses = 0;
      j++;
    }
    else if (++misses > 1000)
    {
      // More than 1000 misses in a row end a search that could otherwise run forever, as for a car
      // whose state refuses rays. With both arrays empty there is no upward point, and the splash
      // rate stays 0.
      surfacePoints.clear();
      surfaceNormals.clear();
      break;
    }
  }
  renewUpwardPoints();
}

void FxPool::renewUpwardPoints()
{
  upwardPoints.clear();
  // For a unit normal, 0.8 allows a tilt of about 37 degrees from straight up.
  for (size_t j = 0; j < surfaceNormals.size(); j++)
    if (carTm.transformDir(surfaceNormals[j]).y >= 0.8f)
      upwardPoints.push_back(int(j));
}

void FxPool::render(int stage)
{
  const bool batch = stage == 1 || stage == 2;
  if (batch)
    shadermesh_reset_state();
  for (FxPoolEntry &e : entries)
    for (FxPoolInstance *i : e.instances)
      if (i->active)
        i->effect->render(stage);
  if (rainRate != 0)
  {
    for (BaseEffectObject *fx : {rain, farRain})
      if (fx)
        fx->render(stage);
    if (splashes && trackedCar)
      splashes->render(stage);
  }
  if (sunFlare)
  {
    // Stage 0 settles the flare's place and visibility, and the later stages reuse the answer, so
    // it has to come first in a frame.
    if (stage == 0 && fx_pool_hooks.hasCamera && fx_pool_hooks.hasCamera())
    {
      const Point3 P = game_camera_tm.col[3];
      // Unit vector toward the sun: azimuth 0 with elevation 0 gives +x, and elevation 90 degrees
      // gives +y.
      const Point3 D(cosf(sunAzimuth) * cosf(sunElevation), sinf(sunElevation), sinf(sunAzimuth) * cosf(sunElevation));
      TMatrix tm = translation(P + D * 1000);
      sunFlare->setParam(HUID_TM, &tm);
      float dist = 1000;
      Point3 n;
      sunVisible = !get_fx_ray_tracer()->traceRay(P, D, dist, &n);
    }
    if (sunVisible)
      sunFlare->render(stage);
  }
  if (batch)
    shadermesh_end_render();
}
