// Private to the effects library: a particle system made of up to four other effects, each a
// clone of a referenced effect resource; updates, drawing and parameters go to the children, and
// the compound's emitter can be shared by all of them.
#pragma once
#include <fx/mvu_particleFx.h>

class CompoundPs final : public BaseParticleEffect
{
public:
  CompoundPs() = default;
  CompoundPs &operator=(const CompoundPs &) = delete;
  ~CompoundPs() override;

  BaseEffectObject *clone() override { return new CompoundPs(*this); }
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override;
  void setParam(unsigned id, void *value) override;
  void *getParam(unsigned id, void *value) override;
  bool isSubOf(unsigned id) override { return id == FX_CLASS_PARTICLE_SYSTEM || id == FX_CLASS_EFFECT; }
  void update(float dt) override;
  void render(int stage) override;
  void spawnParticles(BaseParticleEmitter *e, float amount) override;

  BaseEffectObject *children[4] = {};
  BaseParticleEmitter *emitter = nullptr;
  bool shareEmitter = true;

private:
  CompoundPs(const CompoundPs &o);
  void setEmitter(BaseParticleEmitter *e);
  void toChildren(unsigned id, void *value);
};
