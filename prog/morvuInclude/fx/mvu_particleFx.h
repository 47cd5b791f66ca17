// The two effect interfaces beyond BaseEffectObject: particle systems that emit on request (flow
// particles, trail flows and the compounds of them) and the trail effect that game script feeds
// point by point. An effect answering FX_CLASS_PARTICLE_SYSTEM derives from BaseParticleEffect;
// one answering FX_CLASS_TRAIL from BaseTrailEffect.
#pragma once
#include <fx/mvu_commonFx.h>

class BaseParticleEffect : public BaseEffectObject
{
public:
  // amount particles, scaled by the class's own factor, from the emitter (none for a null one).
  virtual void spawnParticles(BaseParticleEmitter *emitter, float amount) = 0;
  // count particles without scaling; nothing in classes that do not split their spawning so.
  virtual void emitParticles(BaseParticleEmitter * /*emitter*/, float /*count*/) {}
};

class BaseTrailEffect : public BaseEffectObject
{
public:
  // A free trail for this frame with its colour (red, green, blue, alpha) and texture row; -1 when
  // every trail is busy.
  virtual int getNewTrailId(const float color[4], int frame) = 0;
  // Ids out of range are ignored.
  virtual void addTrailPoint(int trailId, const Point3 &pos, const Point3 &velocity, const Point3 &halfWidth) = 0;
};
