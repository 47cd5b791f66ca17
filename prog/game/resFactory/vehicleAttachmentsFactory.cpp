/*
 * Turns packed attachment descriptions into prototypes and hands one prototype to every resource
 * id bound to the same data id. The calls build on one another: loadData stores the prototype,
 * createResource ties a resource id to it, and getResource then counts a user. Two counts are kept
 * apart: a resource record counts its users, while a data record counts the resource records that
 * point at it. Dropping the last user frees nothing by itself; the records and the prototype go
 * when freeUnused runs.
 */
#include "vehicleAttachmentsFactory.h"
#include <vehicleAttachments.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <gameRes/mvu_gameResSystem.h>
#include <ioSys/mvu_genIo.h>
#include <vector>

namespace
{
const char *const SOURCE = "resFactory/Car_Generic_gameres";

struct DataRecord
{
  int dataId = -1;
  int refs = 0;
  VehicleAttachments *prototype = nullptr;
};

struct ResRecord
{
  int resId, dataId;
  // Borrowed from the factory's data list; the count this record adds there keeps the target
  // alive.
  DataRecord *data;
  int refs = 0;
};

// The class id as the pack stores it, byte by byte.
bool is_class_trailer(const uint8_t b[4])
{
  // Put together low byte first, so the result does not depend on the host's byte order:
  // 0x56674DF9 is stored as F9 4D 67 56.
  uint32_t v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return v == VEHICLE_ATTACHMENTS_GAMERES_CLASS;
}

// The handle is the address of the ICarPart base, which need not equal the address of the whole
// set. Code that turns a handle back must go through ICarPart too.
GameResource *handle_of(VehicleAttachments *set) { return reinterpret_cast<GameResource *>(static_cast<ICarPart *>(set)); }

class VehicleAttachmentsFactory final : public GameResourceFactory
{
public:
  uint32_t classId() override { return VEHICLE_ATTACHMENTS_GAMERES_CLASS; }
  const char *className() override { return "VehicleAttachments"; }

  GameResource *getResource(int resId) override
  {
    ResRecord *r = findRes(resId);
    if (!r)
    {
      // Loading may add the record, hence the second lookup; the id is given up only if that fails
      // as well.
      load_game_resource_packs(resId);
      r = findRes(resId);
    }
    if (!r)
      return nullptr;
    r->refs++;
    return handle_of(r->data->prototype);
  }
  void addRef(GameResource *resource) override
  {
    if (ResRecord *r = findByHandle(resource))
      r->refs++;
  }
  void release(GameResource *resource) override { drop(findByHandle(resource)); }
  void releaseById(int resId) override { drop(findRes(resId)); }

  bool freeUnused() override
  {
    bool any = false;
    // Runs backwards so that erasing slot i does not shift records still to be visited.
    for (int i = int(res.size()) - 1; i >= 0; i--)
    {
      if (res[i].refs > 0)
        continue;
      DataRecord *d = res[i].data;
      res.erase(res.begin() + i);
      any = true;
      // With two unused resource ids on one data record the count goes 2, 1, 0, and the prototype
      // is destroyed at the second.
      if (--d->refs <= 0)
        destroyData(d);
    }
    return any;
  }

  void loadData(int dataId, IGenLoad &stream) override
  {
    if (findData(dataId))
      return;
    DataBlock desc;
    if (!desc.loadFromStream(stream))
    {
      set_fatal_location(SOURCE, 242);
      fatal_error("error while reading resource %s in stream", className());
    }
    uint8_t trailer[4] = {};
    if (stream.readUpTo(trailer, 4) != 4 || !is_class_trailer(trailer))
    {
      set_fatal_location(SOURCE, 245);
      fatal_error("invalid resource %s ", className());
    }
    // Built once the data is known to be whole: a rejected stream leaves no record behind.
    DataRecord *d = new DataRecord;
    d->dataId = dataId;
    d->prototype = new VehicleAttachments(desc);
    for (int i = 0; i < desc.blockCount(); i++)
      VehicleAttachments::createItem(*d->prototype, *desc.getBlock(i));
    data.push_back(d);
  }

  void createResource(int resId, int dataId, const int *, int) override
  {
    if (findRes(resId))
      return;
    DataRecord *d = findData(dataId);
    if (!d)
      return;
    d->refs++;
    // Starts with no users, so a freeUnused before the first getResource removes it again.
    res.push_back({resId, dataId, d, 0});
  }

  void reset() override { freeUnused(); }

  int prototypes() const { return int(data.size()); }

private:
  std::vector<DataRecord *> data;
  std::vector<ResRecord> res;

  DataRecord *findData(int dataId)
  {
    for (DataRecord *d : data)
      if (d->dataId == dataId)
        return d;
    return nullptr;
  }
  // The pointer leads into the vector, so it is valid only until a record is added or erased.
  ResRecord *findRes(int resId)
  {
    for (ResRecord &r : res)
      if (r.resId == resId)
        return &r;
    return nullptr;
  }
  ResRecord *findByHandle(GameResource *h)
  {
    for (ResRecord &r : res)
      if (handle_of(r.data->prototype) == h)
        return &r;
    return nullptr;
  }
  void drop(ResRecord *r)
  {
    if (r && r->refs > 0)
      r->refs--;
  }
  void destroyData(DataRecord *d)
  {
    for (size_t i = 0; i < data.size(); i++)
      if (data[i] == d)
        data.erase(data.begin() + long(i));
    d->prototype->destroy();
    delete d;
  }
};

VehicleAttachmentsFactory *factory = nullptr;
} // namespace

void register_vehicle_attachments_factory()
{
  if (!factory)
    factory = new VehicleAttachmentsFactory;
  register_game_resource_factory(factory);
}

int vehicle_attachments_prototype_count() { return factory ? factory->prototypes() : 0; }

GameResourceFactory *vehicle_attachments_factory() { return factory; }
