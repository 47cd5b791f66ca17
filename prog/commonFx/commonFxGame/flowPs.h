// Private to the effects library: flow particles, the general particle system (smoke, dust,
// sparks): emitted at a rate or in one burst, moved by velocity, gravity and drag, drawn as
// camera-facing sprites with colour and size curves, stretched along their motion, animated
// through a texture atlas.
#pragma once
#include "flowEffectBase.h"
#include "fxFreeSlots.h"

#include <fx/mvu_fxInterface.h>

#include <cstddef>
#include <vector>

struct FlowParticle
{
  Point3 pos, vel;
  float timeLeft = -1, lifeTime = 0, angle = 0, spinRate = 0, phase = 0;
};
static_assert(sizeof(FlowParticle) == 44);

class FlowPs final : public FlowEffectBase
{
public:
  FlowPs() = default;
  BaseEffectObject *clone() override { return new FlowPs(*this); }
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override;
  void setParam(unsigned id, void *value) override;
  void *getParam(unsigned id, void *value) override;
  void update(float dt) override;
  void render(int stage) override;
  void emitParticles(BaseParticleEmitter *e, float count) override;
  void buildQuads();

  int framesX = 1, framesY = 1;
  float scale = 1, stretch = 0;
  CubicCurve size;
  float particleLife = 0, particleLifeVar = 0, randomVel = 0, normalVel = 0;
  Point3 velocity;
  float gravity = 0, drag = 0, rotation = 0, spin = 0, spinDrag = 0, randomPhase = 0, animSpeed = 1;
  int maxParticles = 0;
  TextureId texture = BAD_TEXTUREID;
  bool sorted = false;
  float startPhase = 0;

  std::vector<FlowParticle> particles;
  FxFreeSlots freeParticles; // marked before each emission
  std::vector<FxQuad> quads;
  std::vector<int> order;

private:
  FlowPs(const FlowPs &) = default;
  void startParticle(FlowParticle &p, BaseParticleEmitter *e, float u0, float u1, float u2);
};
