// Effect: effect classes found by name in the registry; each game resource is a new effect that
// reads its packed parameters, naming other game resources by their position in its references.
#include <gameRes/mvu_animEffectGameRes.h>
#include <fx/mvu_baseEffectObject.h>
#include <fx/mvu_effectFactory.h>
#include <paramBlock/mvu_namedFactoryList.h>
#include <ioSys/mvu_genIo.h>
#include <util/mvu_string.h>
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

class RefResolver final : public GameResRefResolver
{
public:
  RefResolver(const int *refIds, int refCount) : refIds(refIds), refCount(refCount) {}
  GameResource *getReference(int index) override
  {
    return index >= 0 && index < refCount ? get_game_resource_by_id(refIds[index]) : nullptr;
  }

private:
  const int *refIds;
  int refCount;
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
    RefResolver resolver(refIds, refCount);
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
};
} // namespace

void register_effect_factory(EffectFactory *effectClass) { gameres_singleton<EffectGameResFactory>()->classes.add(effectClass); }
void register_effect_gameres_factory() { register_game_resource_factory(gameres_singleton<EffectGameResFactory>()); }
