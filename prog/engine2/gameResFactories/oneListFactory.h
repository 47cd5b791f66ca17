// Private to the factories: the "one list" kind, whose records are keyed by data id, so that every
// game resource made from one data shares its object. createResource does nothing.
#pragma once
#include <gameRes/mvu_gameResSystem.h>
#include <generic/mvu_dynArray.h>
#include "factoryUtil.h"

template <class Record, int Step>
class OneListFactory : public GameResourceFactory
{
public:
  OneListFactory() : records(data_allocator) {}
  void createResource(int, int, const int *, int) override {}

protected:
  Record *findData(int dataId)
  {
    for (Record &r : records)
      if (r.dataId == dataId)
        return &r;
    return nullptr;
  }
  // The record of a game resource's data, loading its packs when missing; null when none.
  Record *findResource(int resId)
  {
    int dataId = get_game_resource_data_id(resId);
    if (dataId == -1)
      return nullptr;
    Record *r = findData(dataId);
    if (!r)
    {
      load_game_resource_packs(resId);
      r = findData(dataId);
    }
    return r;
  }
  Record *findObject(GameResource *handle)
  {
    for (Record &r : records)
      if (r.object && as_handle(r.object) == handle)
        return &r;
    return nullptr;
  }

  Tab<Record, Step> records;
};
