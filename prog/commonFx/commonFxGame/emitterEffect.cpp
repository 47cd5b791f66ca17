/*
 * Handles parameters that several effects have in common: the functions return true when they took
 * the id, so that on false a caller can go on to its own ids.
 */
#include "emitterEffect.h"

#include "stdEmitter.h"

#include <string.h>

EmitterEffect::EmitterEffect(const EmitterEffect &o) : BaseEffectObject(o), tm(o.tm)
{
  if (o.emitter)
    setEmitter(o.emitter->clone());
}

void EmitterEffect::setEmitter(BaseParticleEmitter *e) { fx_hold_emitter(emitter, e); }

bool EmitterEffect::setPlacement(unsigned id, void *value, float &scale)
{
  switch (id)
  {
    case HUID_TM:
      tm = *static_cast<const TMatrix *>(value);
      // An X axis of (0, 2, 0) gives scale 2; the other axes are not looked at.
      scale = tm.col[0].length();
      return true;
    case HUID_EMITTER: setEmitter(static_cast<BaseParticleEmitter *>(value)); return true;
    case HUID_EMITTER_TM:
      if (emitter)
        emitter->setParam(HUID_TM, value);
      // True even with no emitter: the id is handled and the matrix dropped.
      return true;
    default: return false;
  }
}

bool EmitterEffect::getPlacement(unsigned id, void *value, void *&result)
{
  switch (id)
  {
    // The matrix goes out through value, which must not be null; with result null, the return
    // value tells that the id was known.
    case HUID_TM: *static_cast<TMatrix *>(value) = tm; result = nullptr; return true;
    case HUID_EMITTER: result = emitter; return true;
    case HUID_EMITTER_TM: result = emitter ? emitter->getParam(HUID_TM, value) : nullptr; return true;
    default: return false;
  }
}

bool fx_set_color_or_seed(unsigned id, const void *value, Point3 &colorMult, FxRandom &rnd)
{
  if (id == HUID_COLOR_MULT)
    memcpy(&colorMult, value, sizeof(colorMult));
  else if (id == HUID_SEED)
    rnd.seed = *static_cast<const int32_t *>(value);
  else
    return false;
  return true;
}
