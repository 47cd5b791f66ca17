/*
 * Builds one effect instance for each distinct collision record found in the material pairs and
 * turns contacts into particles. A contact enters through spawn, which finds the instance by
 * record pointer, works out an amount from speed and slide, refills the shared emitter and emits
 * from it. Contacts with the same record therefore feed the same instance, which update advances
 * and render draws stage by stage.
 */
#include "collisionFxTable.h"
#include "gameFx_local.h"

#include <algorithm>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResSystem.h>
#include <scene/mvu_physMat.h>
#include <vehiclePhys/mvu_physCar.h>

namespace
{
uint32_t id(const char *four) { return SimplePBlock::makeId(four); }

// The record's effect resource cloned, or null when it names none or the resource is missing.
BaseEffectObject *make_instance(const CollisionFxEntry &fx)
{
  const char *res = fx.params.getStr(id("res "), nullptr);
  return gamefx::clone_effect(res);
}

// A frame number written as a real or as an integer.
float number(const SimplePBlock &p, const char *four) { return p.getReal(id(four), float(p.getInt(id(four), 0))); }

// Ramps linearly between the points of frcX and frcY and stays flat outside them. With frcX (0.5,
// 1) and frcY (0, 2), a multiplier of 0.75 gives 1; with the defaults the result is 1 throughout.
// The two early returns also keep the divisor above zero.
float friction_factor(const CollisionFxEntry &fx)
{
  const Point3 defX(0, 1, 0), defY(1, 1, 0);
  const Point3 &X = *fx.params.getPoint3(id("frcX"), &defX), &Y = *fx.params.getPoint3(id("frcY"), &defY);
  const float m = getGlobCarWheelFrictMul();
  if (m <= X.x)
    return Y.x;
  if (m >= X.y)
    return Y.y;
  return Y.x + (Y.y - Y.x) * (m - X.x) / (X.y - X.x);
}
} // namespace

BaseParticleEmitter *PointParticleEmitter::clone()
{
  auto *e = new PointParticleEmitter;
  e->pos = pos;
  e->vel = vel;
  e->normal = normal;
  return e;
}

void PointParticleEmitter::setParam(unsigned pid, void *value)
{
  if (pid == HUID_TM && value)
    pos = static_cast<const TMatrix *>(value)->col[3];
}

void *PointParticleEmitter::getParam(unsigned pid, void *value)
{
  if (pid != HUID_TM || !value)
    return nullptr;
  TMatrix &tm = *static_cast<TMatrix *>(value);
  tm = TMatrix::IDENT;
  tm.col[3] = pos;
  return value;
}

void PointParticleEmitter::getEmitData(Point3 &p, Point3 &n, Point3 &v, float, float, float)
{
  p = pos;
  n = normal;
  v = vel;
}

void PointParticleEmitter::getEmitterSphere(Point3 &centre, float &radius)
{
  centre = pos;
  radius = 0.1f;
}

CollisionFxTable::CollisionFxTable()
{
  entries.reserve(10);
  const int n = PhysMat::materialCount();
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      for (const CollisionFxEntry *fx : PhysMat::getInteractProps(i, j).fx)
      {
        // Several material pairs can share a record, and both orders of a pair are visited, so the
        // pointer check keeps it to one instance.
        if (std::any_of(entries.begin(), entries.end(), [fx](const Entry &e) { return e.fx == fx; }))
          continue;
        if (BaseEffectObject *effect = make_instance(*fx))
          entries.push_back({fx, effect});
      }
  for (Entry &e : entries)
    e.effect->setParam(HUID_EMITTER, nullptr);
  emitter = new PointParticleEmitter;
  // The table holds a reference of its own, which the destructor gives back with delRef instead of
  // deleting the emitter.
  emitter->addRef();
}

CollisionFxTable::~CollisionFxTable()
{
  for (Entry &e : entries)
    delete e.effect;
  entries.clear();
  emitter->delRef();
}

// Speed and slide each add a share that grows from 0 at their minimum to full weight at their
// maximum. With minv 2, maxv 10 and "pow " 0.5, a speed of 6 adds 0.5 * 4 / 8 = 0.25.
float CollisionFxTable::strength(const CollisionFxEntry &fx, const Point3 &vel, float slide)
{
  const SimplePBlock &p = fx.params;
  float s = 0;
  const float minv = p.getReal(id("minv"), 0), d = vel.length() - minv;
  if (d > 0)
    s = p.getReal(id("pow "), 0) * std::min(d / (p.getReal(id("maxv"), 1) - minv), 1.f);
  const float mins = p.getReal(id("mins"), 0), e = slide - mins;
  if (e > 0)
    s += p.getReal(id("spow"), 0) * std::min(e / (p.getReal(id("maxs"), 1) - mins), 1.f);
  return s * friction_factor(fx);
}

void CollisionFxTable::spawn(const CollisionFxEntry *fx, const Point3 &pos, const Point3 &normal, const Point3 &vel, float slide)
{
  auto it = std::find_if(entries.begin(), entries.end(), [fx](const Entry &e) { return e.fx == fx; });
  if (it == entries.end())
    return;
  const float amount = strength(*fx, vel, slide);
  // Written as a negation so that a NaN amount is rejected too.
  if (!(amount > 0.01f))
    return;
  BaseEffectObject *effect = it->effect;
  const SimplePBlock &p = fx->params;
  const int frames = p.getInt(id("frms"), 0);
  if (frames > 0)
  {
    const float sfrm = number(p, "sfrm"), efrm = number(p, "efrm");
    // For 8 frames, sfrm 2 and efrm 4, start is 1.51 / 8 and random 2.98 / 8, so together they
    // span 1.51 to 4.49 in frames, just under half a frame beyond either end.
    float start = (sfrm - 0.49f) / float(frames), random = (efrm - sfrm + 0.98f) / float(frames);
    effect->setParam(HUID_STARTPHASE, &start);
    effect->setParam(HUID_RANDOMPHASE, &random);
  }
  emitter->pos = pos + normal * p.getReal(id("nofs"), 0);
  emitter->vel = vel * p.getReal(id("velk"), 0);
  emitter->normal = normal;
  if (effect->isSubOf(FX_CLASS_PARTICLE_SYSTEM))
    static_cast<BaseParticleEffect *>(effect)->spawnParticles(emitter, amount);
}

void CollisionFxTable::update(float dt)
{
  for (Entry &e : entries)
    e.effect->update(dt);
}

void CollisionFxTable::render(int stage)
{
  for (Entry &e : entries)
    e.effect->render(stage);
}
