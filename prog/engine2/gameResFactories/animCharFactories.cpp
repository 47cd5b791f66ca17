// AnimChar (a blend-graph description with an optional graph plug-in carried in the pack) and
// Character (an animated character initialised from its references).
#include <anim/mvu_animData.h>
#include <animChar/mvu_animCharacter2.h>
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_genIo.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphPlugins.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResSystem.h>
#include "animBundle.h"
#include "countedResources.h"

#include <memory>

namespace
{
struct DestroyCharacter
{
  void operator()(IAnimCharacter2 *character) const { character->destroy(); }
};

struct AnimCharData
{
  explicit AnimCharData(int id) : dataId(id) {}
  int dataId;
  DataBlock description;
  int pluginIndex = -1;
};


// Separately allocated, so that the payload's address (the handle) stays while the record exists.
struct AnimCharRes
{
  int resId;
  int refCount;
  AnimCharGraphRecord payload; // the graph: one reference held, it outlives the record
};

// A text of n bytes from the stream, read in pieces so that a false length ends at the stream's end.
void read_text(IGenLoad &stream, int n, DynString &out)
{
  char piece[256];
  for (int done = 0; done < n;)
  {
    int k = n - done < int(sizeof piece) ? n - done : int(sizeof piece);
    stream.read(piece, k);
    out.appendChars(piece, k);
    done += k;
  }
}

void skip_padding(IGenLoad &stream, int n)
{
  if (n % 4)
    stream.seekRelative(4 - n % 4);
}

template <class T>
T *find_by(Tab<T *, 50> &list, int id)
{
  for (T *r : list)
    if (r->dataId == id)
      return r;
  return nullptr;
}

class AnimCharFactory final : public GameResourceFactory
{
public:
  AnimCharFactory() : datas(data_allocator), records(data_allocator) {}
  uint32_t classId() override { return ANIM_CHAR_GAMERES_CLASS; }
  const char *className() override { return "AnimChar"; }
  GameResource *getResource(int resId) override
  {
    AnimCharRes *r = find(resId);
    if (!r)
    {
      load_game_resource_packs(resId);
      r = find(resId);
    }
    if (!r)
      return nullptr;
    r->refCount++;
    return as_handle(&r->payload);
  }
  // Counts move without a floor here.
  void addRef(GameResource *h) override
  {
    if (AnimCharRes *r = byHandle(h))
      r->refCount++;
  }
  void release(GameResource *h) override
  {
    if (AnimCharRes *r = byHandle(h))
      r->refCount--;
  }
  void releaseById(int resId) override
  {
    if (AnimCharRes *r = find(resId))
      r->refCount--;
  }
  bool freeUnused() override
  {
    bool freed = false;
    for (int i = records.size() - 1; i >= 0; i--)
      if (records[i]->refCount <= 1)
      {
        if (records[i]->payload.pluginSlot > 0)
          AnimGraphPlugins::release(records[i]->payload.pluginSlot - 1);
        delete records[i]; // the graph stays
        records.erase(i);
        freed = true;
      }
    return freed;
  }
  void loadData(int dataId, IGenLoad &stream) override
  {
    if (find_by(datas, dataId))
      return;
    AnimCharData *d = new AnimCharData(dataId);
    datas.append(d);
    if (!d->description.loadFromStream(stream))
      return;
    int n = stream.readInt();
    if (n < 0)
      return;
    DynString name;
    read_text(stream, n, name);
    skip_padding(stream, n);
    int size = stream.readInt();
    d->pluginIndex = AnimGraphPlugins::loadFromStream(name.str(), stream, size);
  }
  void createResource(int resId, int dataId, const int *refIds, int refCount) override
  {
    AnimCharData *d = find_by(datas, dataId);
    if (find(resId) || !d)
      return;
    AnimCharRes *r = new AnimCharRes{resId, 0, {nullptr, 0}};
    records.append(r);
    const DataBlock *description = &d->description; // records are not moved by nested loads
    int plugin = d->pluginIndex;
    // The first reference is the bundle of the graph's clips; without one, or when it is no
    // bundle, the graph has no clips.
    GameResource *g = refCount > 0 ? get_game_resource_by_id(refIds[0]) : nullptr;
    const DynArray *clips = g && get_game_resource_class_id(refIds[0]) == ANIM_BNL_GAMERES_CLASS ? anim_bundle_clips(g) : nullptr;
    static const Tab<AnimData *, 8> no_clips;
    r->payload.pluginSlot = plugin + 1;
    r->payload.graph = create_anim_graph(*description, clips ? clips : &no_clips);
    r->payload.graph->addRef();
  }
  void reset() override
  {
    for (AnimCharData *d : datas)
      delete d;
    datas.clear();
    for (AnimCharRes *r : records)
      delete r;
    records.clear();
  }

private:
  AnimCharRes *find(int resId)
  {
    for (AnimCharRes *r : records)
      if (r->resId == resId)
        return r;
    return nullptr;
  }
  AnimCharRes *byHandle(GameResource *h)
  {
    for (AnimCharRes *r : records)
      if (as_handle(&r->payload) == h)
        return r;
    return nullptr;
  }
  Tab<AnimCharData *, 50> datas;
  Tab<AnimCharRes *, 50> records;
};

struct CharacterData
{
  explicit CharacterData(int id) : dataId(id) {}
  int dataId;
  float params[3] = {150.0f, 300.0f, 10.0f};
  DynString rootNode{"Pelvis"};
};

class CharacterFactory final : public GameResourceFactory
{
public:
  CharacterFactory() : datas(data_allocator) {}
  uint32_t classId() override { return CHARACTER_GAMERES_CLASS; }
  const char *className() override { return "Character"; }
  GameResource *getResource(int resId) override { return characters.get(resId); }
  void addRef(GameResource *resource) override { characters.addRef(resource); }
  void release(GameResource *resource) override { characters.release(resource); }
  void releaseById(int resId) override { characters.releaseById(resId); }
  bool freeUnused() override { return false; }
  void loadData(int dataId, IGenLoad &stream) override
  {
    if (find_by(datas, dataId))
      return;
    CharacterData *d = new CharacterData(dataId);
    datas.append(d);
    int tag = stream.readInt();
    if (tag == 0x31726863) // "chr1"
    {
      int n = stream.readInt();
      if (n < 0)
        return;
      d->rootNode = "";
      read_text(stream, n, d->rootNode);
      skip_padding(stream, n);
    }
    else if (tag != 0x30726863) // "chr0"
      return;
    for (float &p : d->params)
      p = stream.readReal();
  }
  void createResource(int resId, int dataId, const int *refIds, int refCount) override
  {
    CharacterData *d = find_by(datas, dataId);
    if (characters.find(resId) || !d)
      return;
    characters.append({resId, nullptr, 0});
    if (refCount < 2)
      return;
    // Also gone when the set-up raises a fatal error that a caller catches.
    std::unique_ptr<IAnimCharacter2, DestroyCharacter> character(create_anim_char(false));
    if (!character)
      return;
    const CharacterData data = *d; // nested loads may move the records
    // Without a model (or with a reference of another class) there is no character to hand out.
    if (!character->setupByIds(data.params[0], data.params[1], data.params[2], data.rootNode.str(), refIds[0], refIds[1],
          refCount > 2 ? refIds[2] : -1, refCount > 3 ? refIds[3] : -1, true))
      return;
    get_game_resource_name(resId, character->getNames()->resourceName);
    characters.find(resId)->object = character.release(); // the list may have moved during the set-up
  }
  void reset() override
  {
    for (CharacterData *d : datas)
      delete d;
    datas.clear();
    for (CountedResource<IAnimCharacter2> &r : characters)
      if (r.object)
        r.object->destroy();
    characters.clear();
  }

private:
  Tab<CharacterData *, 50> datas;
  CountedResources<IAnimCharacter2> characters;
};
} // namespace

void register_anim_char_gameres_factory() { register_game_resource_factory(gameres_singleton<AnimCharFactory>()); }
void register_character_gameres_factory() { register_game_resource_factory(gameres_singleton<CharacterFactory>()); }
