// Effect: effect classes found by name in the registry; each game resource is a new effect that
// reads its packed parameters, naming other game resources by their position in its references.
// An effect that reaches itself through its references, directly or in a cycle, is fatal.
#include <gameRes/mvu_animEffectGameRes.h>
#include <fx/mvu_baseEffectObject.h>
#include <fx/mvu_effectFactory.h>
#include <paramBlock/mvu_namedFactoryList.h>
#include <ioSys/mvu_genIo.h>
#include <util/mvu_string.h>
#include <debug/mvu_fatal.h>
#include "countedResources.h"

namespace
{
struct EffectData
{
  int dataId;
  EffectFactory *effectClass;
  uint8_t *params; // data_allocator
  int paramsSize;
};

// The effects being made, innermost last: reaching one of them again is a reference cycle.
class MakingStack
{
public:
  bool holds(int resId) const
  {
    for (int id : ids)
      if (id == resId)
        return true;
    return false;
  }
  // Pops on every way out, a fatal error thrown in tests included.
  struct Entry
  {
    Entry(MakingStack &stack, int resId) : stack(stack) { stack.ids.append(resId); }
    ~Entry() { stack.ids.erase(stack.ids.size() - 1); }
    MakingStack &stack;
  };

private:
  Tab<int, 8> ids{data_allocator};
};

[[noreturn]] void reference_cycle(int resId, int refId)
{
  DynString name, refName;
  get_game_resource_name(resId, name);
  get_game_resource_name(refId, refName);
  if (resId == refId)
    MVU_FATAL("effect resource '%s' references itself", name.str());
  MVU_FATAL("effect resource '%s' references '%s', which is still being made: a reference cycle", name.str(),
    refName.str());
}

class RefResolver final : public EffectRefResolver
{
public:
  RefResolver(const MakingStack &making, int resId, const int *refIds, int refCount) :
    making(making), resId(resId), refIds(refIds), refCount(refCount)
  {
    get_game_resource_name(resId, name);
  }
  GameResource *getReference(int index) override
  {
    if (index < 0 || index >= refCount)
      return nullptr;
    if (making.holds(refIds[index]))
      reference_cycle(resId, refIds[index]);
    return get_game_resource_by_id(refIds[index]);
  }
  uint32_t getReferenceClassId(int index) override
  {
    return index >= 0 && index < refCount ? get_game_resource_class_id(refIds[index]) : 0;
  }
  const char *resourceName() override { return name.str(); }

private:
  const MakingStack &making;
  int resId;
  const int *refIds;
  int refCount;
  DynString name;
};

class EffectGameResFactory final : public GameResourceFactory
{
public:
  EffectGameResFactory() : datas(data_allocator) {}
  uint32_t classId() override { return EFFECT_GAMERES_CLASS; }
  const char *className() override { return "Effect"; }
  GameResource *getResource(int resId) override { return effects.get(resId); }
  void addRef(GameResource *resource) override { effects.addRef(resource); }
  void release(GameResource *resource) override { effects.release(resource); }
  void releaseById(int resId) override { effects.releaseById(resId); }
  // Every data record goes too, also of effects still in use: a later request reads the pack again.
  bool freeUnused() override
  {
    bool freed = false;
    for (int i = effects.size() - 1; i >= 0; i--)
      if (effects[i].refCount == 0)
      {
        delete effects[i].object;
        effects.erase(i);
        freed = true;
      }
    clearData();
    return freed;
  }
  void loadData(int dataId, IGenLoad &stream) override
  {
    if (findData(dataId))
      return;
    int index = datas.append({dataId, nullptr, nullptr, 0});
    DynString name;
    int n = stream.readUInt16();
    if (n)
    {
      name.appendChars(nullptr, n);
      stream.read(const_cast<char *>(name.str()), n);
    }
    EffectFactory *cls = classes.find(name.str());
    if (!cls || !cls->isSubOf(BaseEffectObject::classId))
      return;
    EffectData &d = datas[index];
    d.effectClass = cls;
    d.paramsSize = stream.beginBlock();
    d.params = static_cast<uint8_t *>(data_allocator->alloc(1)); // an empty block is a block too
    if (!read_in_pieces(stream, d.paramsSize, data_allocator, d.params))
      d.paramsSize = 0;
    stream.endBlock();
  }
  void createResource(int resId, int dataId, const int *refIds, int refCount) override
  {
    EffectData *d = findData(dataId);
    if (effects.find(resId) || !d)
      return;
    int index = effects.append({resId, nullptr, 0});
    if (!d->effectClass)
      return;
    // Copied: the data list may grow while the effect resolves its references.
    const EffectData data = *d;
    BaseEffectObject *effect = data.effectClass->create();
    if (!effect)
      return;
    effects[index].object = effect;
    for (int k = 0; k < refCount; k++)
      if (refIds[k] == resId)
        reference_cycle(resId, resId);
    RefResolver resolver(making, resId, refIds, refCount);
    MakingStack::Entry entry(making, resId);
    effect->loadParamsData(data.params, data.paramsSize, &resolver);
  }
  void reset() override
  {
    clearData();
    for (CountedResource<BaseEffectObject> &r : effects)
      delete r.object;
    effects.clear();
  }

  NamedFactoryList classes;

private:
  EffectData *findData(int dataId)
  {
    for (EffectData &d : datas)
      if (d.dataId == dataId)
        return &d;
    return nullptr;
  }
  void clearData()
  {
    for (EffectData &d : datas)
      data_allocator->free(d.params);
    datas.clear();
  }
  Tab<EffectData, 50> datas;
  CountedResources<BaseEffectObject> effects;
  MakingStack making;
};
} // namespace

void register_effect_factory(EffectFactory *effectClass) { gameres_singleton<EffectGameResFactory>()->classes.add(effectClass); }
void register_effect_gameres_factory() { register_game_resource_factory(gameres_singleton<EffectGameResFactory>()); }
