/*
 * Handles the parameters, copying and colouring that a concrete flow effect builds on. FlowPs
 * offers each parameter id here first and treats it itself only when the answer is false. The
 * transform, scale, colour multiplier and spawn rate set this way stay in the object and are read
 * later, when particles are emitted, placed and coloured.
 */
#include "flowEffectBase.h"

#include "fxBlob.h"
#include "fxColor.h"
#include "stdEmitter.h"

#include <string.h>

void FlowColor::load(FxBlobReader &blob, int version, const FxLoader &loader)
{
  const FxLoaderScope scope = blob.version(version, loader);
  color = blob.color();
  brightness = blob.f32();
  intensity = blob.f32();
  for (CubicCurve *c : {&red, &green, &blue, &alpha})
    blob.cubic(c->c);
}

FlowEffectBase::FlowEffectBase(const FlowEffectBase &o) :
  BaseParticleEffect(o), rnd(o.rnd), color(o.color), tm(o.tm), fxScale(o.fxScale), spawnAcc(o.spawnAcc),
  spawnRate(o.spawnRate), baseRate(o.baseRate), spawnScale(o.spawnScale), shader(o.shader),
  useColorMult(o.useColorMult), burst(o.burst), burstDone(o.burstDone)
{
  memcpy(colorMult, o.colorMult, sizeof(colorMult));
  // The emitter member is still null here; cloning gives the copy an emitter of its own instead of
  // sharing the source's.
  if (o.emitter)
    setEmitter(o.emitter->clone());
}

void FlowEffectBase::setEmitter(BaseParticleEmitter *e) { fx_hold_emitter(emitter, e); }

void FlowEffectBase::loadEmitter(FxBlobReader &blob)
{
  fx_load_std_emitter(emitter, blob);
}

bool FlowEffectBase::setCommonParam(unsigned id, void *value)
{
  switch (id)
  {
    case HUID_TM:
      tm = *static_cast<const TMatrix *>(value);
      // The scale comes from the X axis alone, so it holds for matrices that scale evenly; an axis
      // of length 2 gives 2.
      fxScale = tm.col[0].length();
      return true;
    case HUID_EMITTER_TM:
    case HUID_VELOCITY:
      if (emitter)
        emitter->setParam(id == HUID_EMITTER_TM ? HUID_TM : HUID_VELOCITY, value);
      return true;
    case HUID_EMITTER: setEmitter(static_cast<BaseParticleEmitter *>(value)); return true;
    case HUID_COLOR_MULT:
      memcpy(colorMult, value, 3 * sizeof(float));
      colorMult[3] = 1;
      return true;
    case HUID_COLOR4_MULT: memcpy(colorMult, value, sizeof(colorMult)); return true;
    case HUID_SEED: rnd.seed = *static_cast<const int32_t *>(value); return true;
    // Starting from baseRate keeps repeated calls from compounding: a base of 50 and a factor of
    // 0.5 give 25 however often it is set.
    case HUID_SPAWN_RATE: spawnRate = baseRate * *static_cast<const float *>(value); return true;
    default: return false;
  }
}

bool FlowEffectBase::getCommonParam(unsigned id, void *value, void *&result)
{
  result = nullptr;
  switch (id)
  {
    case HUID_TM: *static_cast<TMatrix *>(value) = tm; return true;
    case HUID_EMITTER_TM:
    case HUID_VELOCITY:
      result = emitter ? emitter->getParam(id == HUID_EMITTER_TM ? HUID_TM : HUID_VELOCITY, value) : nullptr;
      return true;
    case HUID_EMITTER: result = emitter; return true;
    // The answer points at the live member, and value is left unwritten.
    case HUID_BURST: result = &burst; return true;
    case HUID_COLOR_MULT:
      if (value)
        memcpy(value, colorMult, 3 * sizeof(float));
      result = value;
      return true;
    default: return false;
  }
}

void *FlowEffectBase::finishedParam(void *value, bool alive)
{
  if (value)
    *static_cast<uint8_t *>(value) = !alive;
  return value;
}

E3DCOLOR FlowEffectBase::colorAt(float t, float k) const
{
  const E3DCOLOR c = color.color;
  float ch[4] = {fx_clamp01(color.red.value(t) * float(c.r()) / 255.f), fx_clamp01(color.green.value(t) * float(c.g()) / 255.f),
    fx_clamp01(color.blue.value(t) * float(c.b()) / 255.f), fx_clamp01(color.alpha.value(t) * float(c.a()) / 255.f)};
  // The frame brightness k scales red, green and blue but not alpha; products may pass 1 until the
  // last clamp.
  for (int i = 0; i < 3; i++)
    ch[i] *= useColorMult ? colorMult[i] * k : k;
  if (useColorMult)
    ch[3] *= colorMult[3];
  // In these two modes an intensity of 4 leaves alpha unchanged and 2 halves it.
  if (shader == 1 || shader == 2)
    ch[3] *= color.intensity * 0.25f;
  return fx_argb(fx_clamp01(ch[0]), fx_clamp01(ch[1]), fx_clamp01(ch[2]), fx_clamp01(ch[3]));
}
