// AnimBnl (a list of other game resources, handed out as the list's address) and AnimGraph
// (records handed out as their position in the list).
#include <anim/mvu_animData.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include "animBundle.h"
#include "countedResources.h"

namespace
{
// The data of both classes is only its id: nothing is read.
class DataIds
{
public:
  DataIds() : ids(data_allocator) {}
  void add(int dataId)
  {
    // The same data can be offered again when its pack is read again; the id is kept once.
    if (!has(dataId))
      ids.append(dataId);
  }
  bool has(int dataId) const
  {
    for (int id : ids)
      if (id == dataId)
        return true;
    return false;
  }
  void clear() { ids.clear(); }

private:
  Tab<int, 50> ids;
};

// Separately allocated, so that the list's address (the handle) stays while the record exists.
struct Bundle
{
  int resId;
  int refCount;
  // Entry i belongs to reference i of the resource, nulls included, so both lists have the same
  // length.
  Tab<GameResource *, 8> list{main_allocator};
  Tab<AnimData *, 8> clips{main_allocator}; // the list's Anim2Data entries in place, null for the others
};

class AnimBnlFactory final : public GameResourceFactory
{
public:
  AnimBnlFactory() : bundles(data_allocator) {}
  uint32_t classId() override { return ANIM_BNL_GAMERES_CLASS; }
  const char *className() override { return "AnimBnl"; }
  GameResource *getResource(int resId) override
  {
    Bundle *b = find(resId);
    if (!b)
    {
      load_game_resource_packs(resId);
      // Looked up again, because loading makes the resource through createResource, which appends
      // the bundle.
      b = find(resId);
    }
    if (!b)
      return nullptr;
    b->refCount++;
    return handle(b);
  }
  void addRef(GameResource *h) override
  {
    if (Bundle *b = byHandle(h))
      b->refCount++;
  }
  void release(GameResource *h) override { lower(byHandle(h)); }
  void releaseById(int resId) override { lower(find(resId)); }
  // Bundles stay until reset, whatever their count.
  bool freeUnused() override { return false; }
  void loadData(int dataId, IGenLoad &) override { datas.add(dataId); }
  void createResource(int resId, int dataId, const int *refIds, int refCount) override
  {
    if (find(resId) || !datas.has(dataId))
      return;
    // The bundle is listed before its references are requested: a nested load that reaches this
    // resource again stops at the find above instead of making a second one. Nested creations may
    // grow bundles, but b points at the bundle itself and not at a place in that list.
    Bundle *b = new Bundle{resId, 0};
    bundles.append(b);
    for (int i = 0; i < refCount; i++)
    {
      GameResource *r = refIds[i] == -1 ? nullptr : get_game_resource_by_id(refIds[i]);
      b->list.append(r);
      // The class is checked before the cast, as handles of other classes are no AnimData.
      // References {clip, -1, other} give list {clip, null, other} and clips {clip, null, null}.
      const bool clip = r && get_game_resource_class_id(refIds[i]) == ANIM2DATA_GAMERES_CLASS;
      b->clips.append(clip ? reinterpret_cast<AnimData *>(r) : nullptr);
    }
  }
  // Turns a bundle's handle back into its clips; a handle that matches no bundle gives null.
  const DynArray *clipsOf(GameResource *h)
  {
    Bundle *b = byHandle(h);
    return b ? &b->clips : nullptr;
  }
  // The listed resources are not released.
  void reset() override
  {
    datas.clear();
    for (Bundle *b : bundles)
      delete b;
    bundles.clear();
  }

private:
  // The handle is the DynArray base of list, so a holder can read it as a plain DynArray. byHandle
  // compares through this same cast.
  static GameResource *handle(Bundle *b) { return as_handle(static_cast<DynArray *>(&b->list)); }
  static void lower(Bundle *b)
  {
    if (b && b->refCount > 0)
      b->refCount--;
  }
  Bundle *find(int resId)
  {
    for (Bundle *b : bundles)
      if (b->resId == resId)
        return b;
    return nullptr;
  }
  Bundle *byHandle(GameResource *h)
  {
    for (Bundle *b : bundles)
      if (handle(b) == h)
        return b;
    return nullptr;
  }
  DataIds datas;
  Tab<Bundle *, 50> bundles;
};

struct GraphRecord
{
  int resId;
  int refCount;
};

class AnimGraphFactory final : public GameResourceFactory
{
public:
  AnimGraphFactory() : graphs(data_allocator) {}
  uint32_t classId() override { return ANIM_GRAPH_GAMERES_CLASS; }
  const char *className() override { return "AnimGraph"; }
  // A missing resource gives 0, the same value as the first record's handle.
  GameResource *getResource(int resId) override
  {
    int i = find(resId);
    if (i < 0)
    {
      load_game_resource_packs(resId);
      i = find(resId);
    }
    if (i < 0)
      return nullptr;
    graphs[i].refCount++;
    // The first graph gives 0 and the second 1; addRef and release use the number as an index
    // again.
    return reinterpret_cast<GameResource *>(intptr_t(i));
  }
  void addRef(GameResource *h) override
  {
    intptr_t i = intptr_t(h);
    // With two graphs, 0 and 1 are accepted; 2, a negative number or a large value such as an
    // address falls outside and is ignored.
    if (i >= 0 && i < graphs.size())
      graphs[int(i)].refCount++;
  }
  void release(GameResource *h) override
  {
    intptr_t i = intptr_t(h);
    if (i >= 0 && i < graphs.size())
      lower(graphs[int(i)]);
  }
  void releaseById(int resId) override
  {
    int i = find(resId);
    if (i >= 0)
      lower(graphs[i]);
  }
  bool freeUnused() override
  {
    bool freed = false;
    for (int i = graphs.size() - 1; i >= 0; i--)
      if (graphs[i].refCount == 0)
      {
        graphs.erase(i);
        freed = true;
      }
    return freed;
  }
  void loadData(int dataId, IGenLoad &) override { datas.add(dataId); }
  void createResource(int resId, int dataId, const int *, int) override
  {
    // The references are not used. The record starts with 0 users, and getResource adds the first.
    if (find(resId) < 0 && datas.has(dataId))
      graphs.append({resId, 0});
  }
  void reset() override
  {
    datas.clear();
    graphs.clear();
  }

private:
  static void lower(GraphRecord &r)
  {
    // Stops at 0: a negative count would never meet the == 0 test in freeUnused.
    if (r.refCount > 0)
      r.refCount--;
  }
  int find(int resId)
  {
    for (int i = 0; i < graphs.size(); i++)
      if (graphs[i].resId == resId)
        return i;
    return -1;
  }
  DataIds datas;
  Tab<GraphRecord, 50> graphs;
};
} // namespace

// This is the same singleton that is registered below, so it sees the bundles made during loading.
const DynArray *anim_bundle_clips(GameResource *bundle) { return gameres_singleton<AnimBnlFactory>()->clipsOf(bundle); }

void register_anim_gameres_factories()
{
  register_game_resource_factory(gameres_singleton<AnimBnlFactory>());
  register_game_resource_factory(gameres_singleton<AnimGraphFactory>());
  register_anim_char_gameres_factory();
}
