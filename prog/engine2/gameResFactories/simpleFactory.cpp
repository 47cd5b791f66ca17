/*
 * Keeps two lists: data records read from packs, and resource records that each point at the data
 * they were made from. loadData fills the first and must come before createResource, which fills
 * the second and raises the data's useCount. Users' references are counted per resource record,
 * and freeUnused drops unreferenced resources, then data whose last resource has gone.
 */
#include <gameRes/mvu_simpleFactory.h>
#include <debug/mvu_fatal.h>

SimpleGameResFactory::SimpleGameResFactory() : dataRecords(data_allocator), resRecords(data_allocator) {}
SimpleGameResFactory::~SimpleGameResFactory() = default;

SimpleGameResFactory::DataRecord::~DataRecord()
{
  if (object)
    object->delRef();
}

SimpleGameResFactory::DataRecord *SimpleGameResFactory::findData(int dataId) const
{
  for (DataRecord *d : dataRecords)
    if (d->dataId == dataId)
      return d;
  return nullptr;
}

SimpleGameResFactory::ResRecord *SimpleGameResFactory::findRes(int resId) const
{
  for (ResRecord *r : resRecords)
    if (r->resId == resId)
      return r;
  return nullptr;
}

GameResource *SimpleGameResFactory::getResource(int resId)
{
  ResRecord *r = findRes(resId);
  if (!r)
  {
    // Loading the packs can add the record, hence the second search.
    load_game_resource_packs(resId);
    r = findRes(resId);
  }
  if (!r)
    return nullptr;
  GameResource *h = r->handle();
  addRef(h);
  return h;
}

void SimpleGameResFactory::addRef(GameResource *resource)
{
  for (ResRecord *r : resRecords)
    if (r->handle() == resource)
    {
      r->refCount++;
      return;
    }
}

void SimpleGameResFactory::release(GameResource *resource)
{
  for (ResRecord *r : resRecords)
    if (r->handle() == resource)
    {
      // The count stops at zero, so a surplus release can't make it negative and hide the record
      // from freeUnused.
      if (r->refCount > 0)
        r->refCount--;
      return;
    }
}

void SimpleGameResFactory::releaseById(int resId)
{
  if (ResRecord *r = findRes(resId))
    if (r->refCount > 0)
      r->refCount--;
}

bool SimpleGameResFactory::freeUnused()
{
  bool freed = false;
  for (int i = resRecords.size() - 1; i >= 0; i--)
  {
    ResRecord *r = resRecords[i];
    if (r->refCount != 0)
      continue;
    for (int j = 0; j < dataRecords.size(); j++)
      if (dataRecords[j]->dataId == r->dataId)
      {
        // With two resources on one data, useCount is 2: freeing the first leaves 1 and the data
        // stays, freeing the second gives 0 and deletes it. The resource record is deleted after
        // its data, so its destructor must not touch the data.
        if (--dataRecords[j]->useCount <= 0)
        {
          delete dataRecords[j];
          dataRecords.erase(j);
        }
        break;
      }
    delete r;
    resRecords.erase(i);
    freed = true;
  }
  return freed;
}

void SimpleGameResFactory::loadData(int dataId, IGenLoad &stream)
{
  if (findData(dataId))
    return;
  DataRecord *d = newDataRecord();
  dataRecords.append(d);
  d->dataId = dataId;
  if (!d->load(stream))
  {
    set_fatal_location("gameRes/simple_factory", 158);
    fatal_error("error while reading resource %s in stream", className());
  }
  // The class id follows the payload as a closing mark. A load that reads too little or too much
  // would normally miss it and end here.
  if (uint32_t(stream.readInt()) != classId())
  {
    set_fatal_location("gameRes/simple_factory", 161);
    fatal_error("invalid resource %s ", className());
  }
}

void SimpleGameResFactory::createResource(int resId, int dataId, const int *refIds, int refCount)
{
  if (findRes(resId))
    return;
  DataRecord *d = findData(dataId);
  if (!d)
    return;
  d->useCount++;
  ResRecord *r = newResRecord();
  r->resId = resId;
  r->dataId = dataId;
  r->data = d;
  resRecords.append(r);
  // Comes last, so that init finds the ids and data set and the record already in the list.
  r->init(refIds, refCount);
}

void SimpleGameResFactory::reset()
{
  dataRecords.clear();
  resRecords.clear();
}
