// Private to the effects library: what flow particles and trail flows share: the emitter they own
// a reference to, the effect transform, the colour multiplier, the emission rate and burst state,
// the parameter ids of both and the colour of a particle or trail point from its curves.
#pragma once
#include "animPlaneCurves.h"
#include "fxRandom.h"

#include <fx/mvu_particleFx.h>

class FxBlobReader;
struct FxLoader;

struct FlowColor
{
  E3DCOLOR color = E3DCOLOR(0xFFFFFFFF);
  float brightness = 1, intensity = 1;
  CubicCurve red, green, blue, alpha;

  void load(FxBlobReader &blob, int version, const FxLoader &loader);
};

class FlowEffectBase : public BaseParticleEffect
{
public:
  FlowEffectBase &operator=(const FlowEffectBase &) = delete;
  ~FlowEffectBase() override { setEmitter(nullptr); }

  bool isSubOf(unsigned id) override { return id == FX_CLASS_PARTICLE_SYSTEM || id == FX_CLASS_EFFECT; }
  void spawnParticles(BaseParticleEmitter *e, float amount) override { emitParticles(e, amount * spawnScale); }
  void setEmitter(BaseParticleEmitter *e);

  FxRandom rnd;
  FlowColor color;
  BaseParticleEmitter *emitter = nullptr;
  TMatrix tm = TMatrix::IDENT;
  float fxScale = 1;
  float colorMult[4] = {1, 1, 1, 1};
  float spawnAcc = 0, spawnRate = 0, baseRate = 0, spawnScale = 1;
  int shader = 0;
  bool useColorMult = false, burst = false, burstDone = false;

protected:
  FlowEffectBase() = default;
  FlowEffectBase(const FlowEffectBase &o);

  // The ids both classes handle alike; false for another id.
  bool setCommonParam(unsigned id, void *value);
  bool getCommonParam(unsigned id, void *value, void *&result);
  // The answer to HUID_FINISHED: whether nothing is alive, written to value when given; value.
  static void *finishedParam(void *value, bool alive);
  // A new standard emitter reading the rest of the blob.
  void loadEmitter(FxBlobReader &blob);
  // The colour at normalised age t, k the brightness of the frame.
  E3DCOLOR colorAt(float t, float k) const;
};
