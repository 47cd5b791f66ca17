/*
 * Passes calls on to as many as four child effects and keeps one emitter beside them. The children
 * are owned: cloned from their resources at load, cloned again with the compound and deleted with
 * it. While shareEmitter is set they are handed the compound's emitter, so a new emitter has to be
 * passed on to them.
 */
#include "compoundPs.h"

#include "fxBlob.h"
#include "stdEmitter.h"

#include <gameRes/mvu_animEffectGameRes.h>

CompoundPs::CompoundPs(const CompoundPs &o) : BaseParticleEffect(o), shareEmitter(o.shareEmitter)
{
  if (o.emitter)
    setEmitter(o.emitter->clone());
  // When sharing, the child clones are given the emitter copied above, which is why the emitter
  // comes first.
  for (int i = 0; i < 4; i++)
    if (o.children[i] && (children[i] = o.children[i]->clone()) != nullptr && shareEmitter)
      children[i]->setParam(HUID_EMITTER, emitter);
}

CompoundPs::~CompoundPs()
{
  for (BaseEffectObject *c : children)
    delete c;
  setEmitter(nullptr);
}

void CompoundPs::setEmitter(BaseParticleEmitter *e) { fx_hold_emitter(emitter, e); }

void CompoundPs::toChildren(unsigned id, void *value)
{
  for (BaseEffectObject *c : children)
    if (c)
      c->setParam(id, value);
}

void CompoundPs::loadParamsData(const void *data, int size, EffectRefResolver *resolver)
{
  FxBlobReader blob(data, size, resolver);
  const FxLoaderScope effectScope = blob.version(1, {"prog/commonFx/commonFxGame/CompoundPs", 56, "CompoundPsEffect::loadParamsData"});
  int refs[4];
  bool share;
  {
    const FxLoaderScope paramsScope = blob.version(1, {"prog/commonFx/commonFxGame/CompoundPs_decl", 31, "CompoundPsParams::load"});
    for (int &r : refs)
      r = blob.i32();
    share = blob.flag();
  }
  for (int i = 0; i < 4; i++)
  {
    // Only effect resources give prototypes; any other reference is no child.
    BaseEffectObject *proto = resolver && resolver->getReferenceClassId(refs[i]) == EFFECT_GAMERES_CLASS
                                ? reinterpret_cast<BaseEffectObject *>(resolver->getReference(refs[i]))
                                : nullptr;
    delete children[i];
    children[i] = proto ? proto->clone() : nullptr;
  }
  // Loaded before the sharing below, so the children receive the emitter that belongs to the new
  // parameters.
  fx_load_std_emitter(emitter, blob);
  shareEmitter = share;
  if (shareEmitter)
    toChildren(HUID_EMITTER, emitter);
}

void CompoundPs::setParam(unsigned id, void *value)
{
  // Without an emitter the matrix falls through to the children at the end, shared or not.
  if (id == HUID_EMITTER_TM && emitter)
  {
    emitter->setParam(HUID_TM, value);
    // Children that share the emitter see the move through it; the others need the matrix
    // themselves.
    if (!shareEmitter)
      toChildren(id, value);
    return;
  }
  if (id == HUID_EMITTER)
  {
    setEmitter(static_cast<BaseParticleEmitter *>(value));
    if (shareEmitter)
      toChildren(id, value);
    return;
  }
  toChildren(id, value);
}

void *CompoundPs::getParam(unsigned id, void *value)
{
  if (id == HUID_EMITTER)
    return emitter;
  if (id == HUID_EMITTER_TM && emitter)
    return emitter->getParam(HUID_TM, value);
  // The first child present answers alone, even when its answer is null.
  for (BaseEffectObject *c : children)
    if (c)
      return c->getParam(id, value);
  return nullptr;
}

void CompoundPs::spawnParticles(BaseParticleEmitter *e, float amount)
{
  if (!e || !(amount > 0))
    return;
  // A particle child gets the full amount, not a share: 10 with three such children asks for 30 in
  // total.
  for (BaseEffectObject *c : children)
    if (c && c->isSubOf(FX_CLASS_PARTICLE_SYSTEM))
      if (auto *ps = dynamic_cast<BaseParticleEffect *>(c))
        ps->spawnParticles(e, amount);
}

void CompoundPs::update(float dt)
{
  for (BaseEffectObject *c : children)
    if (c)
      c->update(dt);
}

void CompoundPs::render(int stage)
{
  for (BaseEffectObject *c : children)
    if (c)
      c->render(stage);
}
