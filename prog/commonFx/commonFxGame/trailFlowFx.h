// Private to the effects library: the trail flow, a particle system whose particles are trail
// heads: each sits on a point of the emitter, leaves a ribbon of drifting points behind it while
// it lives, its direction wandering smoothly; the ribbons are drawn as camera-facing strips.
#pragma once
#include "flowEffectBase.h"
#include "fxFreeSlots.h"
#include "trailPointRing.h"

#include <fx/mvu_fxInterface.h>

#include <cstddef>
#include <vector>

struct FlowTrail
{
  TrailPointRing ring;
  float stripeV0 = 0, stripeV1 = 1, scroll = 0;
  float emitU[3] = {};
  float timeLeft = -1, lifeTime = 0;
  Point3 wanderFrom, wanderTo;
  float wanderPhase = 0;
};

class TrailFlowFx final : public FlowEffectBase
{
public:
  TrailFlowFx() = default;
  BaseEffectObject *clone() override { return new TrailFlowFx(*this); }
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override;
  void setParam(unsigned id, void *value) override;
  void *getParam(unsigned id, void *value) override;
  void update(float dt) override;
  void render(int stage) override;
  void emitParticles(BaseParticleEmitter *e, float count) override;
  // The strip of a trail into the class's scratch vertices; its point count.
  int buildStrip(const FlowTrail &t, const Point3 &camPos) const;

  int maxTrails = 0, segments = 2, stripes = 1;
  float duration = 0, texRepeat = 1, scrollSpeed = 0;
  float scale = 1;
  CubicCurve width;
  float headLife = 0, headLifeVar = 0, emitterVelScale = 0, wanderSpeed = 0, wanderFreq = 0, normalVel = 0;
  Point3 velocity;
  float gravity = 0, drag = 0;
  TextureId texture = BAD_TEXTUREID;

  std::vector<FlowTrail> trails;
  FxFreeSlots freeTrails; // marked before each emission

private:
  TrailFlowFx(const TrailFlowFx &) = default;
  void startTrail(FlowTrail &t, BaseParticleEmitter *e, float u0, float u1, float u2);
  void addHead(FlowTrail &t, BaseParticleEmitter *e);
};
