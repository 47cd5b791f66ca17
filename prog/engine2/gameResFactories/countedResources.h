// Private to the factories: game-resource records {resId, object, refCount} whose handle is the
// object; the reference operations shared by IslLight, PhysObj, Character and Effect.
#pragma once
#include <gameRes/mvu_gameResSystem.h>
#include <generic/mvu_dynArray.h>
#include "factoryUtil.h"

template <class T>
struct CountedResource
{
  int resId;
  T *object;
  int refCount;
};

template <class T, int Step = 50>
class CountedResources : public Tab<CountedResource<T>, Step>
{
public:
  CountedResources() : Tab<CountedResource<T>, Step>(data_allocator) {}

  CountedResource<T> *find(int resId)
  {
    for (CountedResource<T> &r : *this)
      if (r.resId == resId)
        return &r;
    return nullptr;
  }
  GameResource *get(int resId)
  {
    CountedResource<T> *r = find(resId);
    if (!r)
    {
      // Loading reaches the factory's createResource, which appends here and may move the records,
      // so the record is looked up afresh afterwards.
      load_game_resource_packs(resId);
      r = find(resId);
    }
    if (!r)
      return nullptr;
    // A record with a null object is counted too. Its null handle cannot lead back to it through
    // release, while releaseById still lowers it.
    r->refCount++;
    return as_handle(r->object);
  }
  void addRef(GameResource *handle)
  {
    if (CountedResource<T> *r = byHandle(handle))
      r->refCount++;
  }
  void release(GameResource *handle) { lower(byHandle(handle)); }
  void releaseById(int resId) { lower(find(resId)); }

private:
  CountedResource<T> *byHandle(GameResource *handle)
  {
    // Records without an object are passed over, so a null handle matches none.
    for (CountedResource<T> &r : *this)
      if (r.object && as_handle(r.object) == handle)
        return &r;
    return nullptr;
  }
  static void lower(CountedResource<T> *r)
  {
    // Surplus releases stop at 0.
    if (r && r->refCount > 0)
      r->refCount--;
  }
};
