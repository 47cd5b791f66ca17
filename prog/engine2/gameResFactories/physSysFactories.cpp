// PhysSys and Ragdoll: one list of physics descriptions read by the "MorvuPhysics" reader, counted
// through the DObject; a description only the record holds is freed.
#include <gameRes/mvu_gameResFactories.h>
#include <phys/mvu_physResource.h>
#include <resFile/mvu_resFile.h>
#include "oneListFactory.h"

namespace
{
struct PhysRecord
{
  int dataId;
  PhysicsResource *object; // one reference held, or null
};

// Keeps no count of its own: users' references sit in the DObject on top of the record's one. The
// class id and name are parameters, so the same code serves both kinds.
class PhysFactory : public OneListFactory<PhysRecord, 20>
{
public:
  PhysFactory(uint32_t id, const char *name) : id(id), name(name) {}
  uint32_t classId() override { return id; }
  const char *className() override { return name; }
  GameResource *getResource(int resId) override
  {
    // May load the resource's packs. A record whose description couldn't be read gives null, with
    // no reference taken.
    PhysRecord *r = findResource(resId);
    if (!r || !r->object)
      return nullptr;
    r->object->addRef();
    return as_handle(r->object);
  }
  void addRef(GameResource *resource) override
  {
    if (PhysRecord *r = findObject(resource))
      r->object->addRef();
  }
  void release(GameResource *resource) override
  {
    if (PhysRecord *r = findObject(resource))
      r->object->delRef();
  }
  void releaseById(int resId) override
  {
    // Looks with findData and not findResource, so that a release never loads a pack.
    if (PhysRecord *r = findData(get_game_resource_data_id(resId)))
      if (r->object)
        r->object->delRef();
  }
  bool freeUnused() override
  {
    bool freed = false;
    // A count of 1 is the record's own reference. After one getResource it is 2 and the record
    // stays; after the matching release it is 1 again and the record goes. Records without an
    // object go too, which lets a later request try the packs again.
    for (int i = records.size() - 1; i >= 0; i--)
      if (!records[i].object || records[i].object->getRefCount() <= 1)
      {
        if (records[i].object)
          records[i].object->delRef();
        records.erase(i);
        freed = true;
      }
    return freed;
  }
  void loadData(int dataId, IGenLoad &stream) override
  {
    if (findData(dataId))
      return;
    DObject *object = load_resource_from_stream(stream, "<grp-file>", int(PhysicsResource::classId), 0, false);
    if (object)
      object->addRef();
    // Appended even when the object is null, so that findResource finds the record and doesn't
    // reload the packs on each request.
    records.append({dataId, static_cast<PhysicsResource *>(object)});
  }
  // Drops just the record's references; a description still held elsewhere lives on until its last
  // holder lets go.
  void reset() override
  {
    for (PhysRecord &r : records)
      if (r.object)
        r.object->delRef();
    records.clear();
  }

private:
  uint32_t id;
  const char *name;
};

PhysFactory *make(uint32_t id, const char *name)
{
  // gameres_singleton makes one object per type with no constructor arguments, while this type
  // needs two objects with different ones.
  return new (global_allocator->alloc(sizeof(PhysFactory))) PhysFactory(id, name);
}
} // namespace

void register_phys_sys_gameres_factory()
{
  register_physics_resource_factory();
  static PhysFactory *factory = make(PHYS_SYS_GAMERES_CLASS, "PhysSys");
  register_game_resource_factory(factory);
}

void register_ragdoll_gameres_factory()
{
  register_physics_resource_factory();
  static PhysFactory *factory = make(RAGDOLL_GAMERES_CLASS, "Ragdoll");
  register_game_resource_factory(factory);
}
