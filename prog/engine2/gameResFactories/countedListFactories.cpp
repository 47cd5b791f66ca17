// GeomNodeTree and FastPhys: one list whose records count their users themselves.
#include <gameRes/mvu_gameResFactories.h>
#include <nodeTree/mvu_geomNodeTree.h>
#include <phys/mvu_fastPhys.h>
#include "oneListFactory.h"

namespace
{
template <class T>
struct CountedRecord
{
  int dataId;
  T *object;
  int refCount;
};

// Base:: and this-> are needed in the methods, since names from a base that depends on T are not
// found without them.
template <class T>
class CountedListFactory : public OneListFactory<CountedRecord<T>, 20>
{
  using Base = OneListFactory<CountedRecord<T>, 20>;

public:
  GameResource *getResource(int resId) override
  {
    CountedRecord<T> *r = Base::findResource(resId);
    if (!r)
      return nullptr;
    r->refCount++;
    return as_handle(r->object);
  }
  void addRef(GameResource *resource) override
  {
    // A null handle belongs to no record here, so it is turned away before the search.
    if (CountedRecord<T> *r = resource ? Base::findObject(resource) : nullptr)
      r->refCount++;
  }
  void release(GameResource *resource) override
  {
    if (CountedRecord<T> *r = resource ? Base::findObject(resource) : nullptr)
      if (r->refCount > 0)
        r->refCount--;
  }
  void releaseById(int resId) override
  {
    // Records are kept per data, not per resource, so the resource id is turned into its data id
    // first. Two resources made from data 7 share one record: a request for each gives 2, and a
    // release by either id leaves 1.
    if (CountedRecord<T> *r = Base::findData(get_game_resource_data_id(resId)))
      if (r->refCount > 0)
        r->refCount--;
  }
  bool freeUnused() override
  {
    bool freed = false;
    // Runs from the end, so that erasing record i moves just records already checked.
    for (int i = this->records.size() - 1; i >= 0; i--)
      if (this->records[i].refCount == 0)
      {
        delete this->records[i].object;
        this->records.erase(i);
        freed = true;
      }
    return freed;
  }
  void loadData(int dataId, IGenLoad &stream) override
  {
    if (Base::findData(dataId))
      return;
    T *object = new T;
    // Recorded before reading, so a second loadData for this id returns above even when the load
    // fails.
    this->records.append({dataId, object, 0});
    object->load(stream); // the result is not checked: a failed load keeps an empty object
  }
  void reset() override
  {
    for (CountedRecord<T> &r : this->records)
      delete r.object;
    this->records.clear();
  }
};

class GeomNodeTreeFactory final : public CountedListFactory<GeomNodeTree>
{
public:
  uint32_t classId() override { return GEOM_NODE_TREE_GAMERES_CLASS; }
  const char *className() override { return "GeomNodeTree"; }
};

class FastPhysFactory final : public CountedListFactory<FastPhysSystem>
{
public:
  uint32_t classId() override { return FAST_PHYS_GAMERES_CLASS; }
  const char *className() override { return "FastPhys"; }
};
} // namespace

void register_geom_node_tree_gameres_factory() { register_game_resource_factory(gameres_singleton<GeomNodeTreeFactory>()); }
void register_fast_phys_gameres_factory() { register_game_resource_factory(gameres_singleton<FastPhysFactory>()); }
