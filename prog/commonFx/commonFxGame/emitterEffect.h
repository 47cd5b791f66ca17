// Private to the effects library: the base of the effects placed from an emitter of their own,
// which holds one reference to it, copies it when cloned and answers the placement parameters;
// and the colour and seed parameters most effects answer alike.
#pragma once
#include "fxRandom.h"

#include <fx/mvu_commonFx.h>

class EmitterEffect : public BaseEffectObject
{
public:
  EmitterEffect &operator=(const EmitterEffect &) = delete;
  ~EmitterEffect() override { setEmitter(nullptr); }

  BaseParticleEmitter *emitter = nullptr;
  TMatrix tm = TMatrix::IDENT;

protected:
  EmitterEffect() = default;
  // The copy gets its own clone of the emitter.
  EmitterEffect(const EmitterEffect &o);

  void setEmitter(BaseParticleEmitter *e);
  // HUID_TM (tm, and scale the length of its X axis), HUID_EMITTER, HUID_EMITTER_TM; false for
  // any other id.
  bool setPlacement(unsigned id, void *value, float &scale);
  // The same ids for getParam, the answer in result; false for any other id.
  bool getPlacement(unsigned id, void *value, void *&result);
};

// HUID_COLOR_MULT (three floats into colorMult) and HUID_SEED; false for any other id.
bool fx_set_color_or_seed(unsigned id, const void *value, Point3 &colorMult, FxRandom &rnd);
