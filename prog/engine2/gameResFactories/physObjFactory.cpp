// PhysObj: a physical object made of modelCount models, a physics description and one further
// resource, named by its creation entry's references in that order. The handle is the description,
// a PhysObjSource that create_phys_system_instance builds physics objects from.
#include <gameRes/mvu_gameResFactories.h>
#include <generic/mvu_DObject.h>
#include <ioSys/mvu_genIo.h>
#include <initializer_list>
#include <phys/mvu_physResource.h>
#include "countedResources.h"

namespace
{
struct PhysObjData
{
  int dataId;
  int modelCount;
};

// Models and physics hold one reference each; the further resource is not counted, and is the node
// tree when it is one.
struct PhysObjDesc : PhysObjSource
{
  GameResource *extra = nullptr;
};

void destroy_desc(PhysObjDesc *desc)
{
  if (!desc)
    return;
  for (DObject *m : desc->models)
    if (m)
      m->delRef();
  if (desc->physics)
    desc->physics->delRef();
  desc->~PhysObjDesc();
  data_allocator->free(desc);
}

// Gets the resource (its id is noted for the release that returns the get's reference); handles of
// the listed classes are DObjects and get one more reference for the description.
DObject *take_object(int refId, std::initializer_list<uint32_t> classes, Tab<int> &got)
{
  GameResource *h = get_game_resource_by_id(refId);
  if (refId != -1)
    got.append(refId);
  uint32_t cls = get_game_resource_class_id(refId);
  for (uint32_t c : classes)
    if (c == cls && h)
    {
      DObject *o = reinterpret_cast<DObject *>(h);
      o->addRef();
      return o;
    }
  return nullptr;
}

class PhysObjFactory final : public GameResourceFactory
{
public:
  PhysObjFactory() : datas(data_allocator) {}
  uint32_t classId() override { return PHYS_OBJ_GAMERES_CLASS; }
  const char *className() override { return "PhysObj"; }
  GameResource *getResource(int resId) override { return objects.get(resId); }
  void addRef(GameResource *resource) override { objects.addRef(resource); }
  void release(GameResource *resource) override { objects.release(resource); }
  void releaseById(int resId) override { objects.releaseById(resId); }
  bool freeUnused() override
  {
    bool freed = false;
    for (int i = objects.size() - 1; i >= 0; i--)
      if (objects[i].refCount == 0)
      {
        destroy_desc(objects[i].object);
        objects.erase(i);
        freed = true;
      }
    return freed;
  }
  void loadData(int dataId, IGenLoad &stream) override
  {
    if (findData(dataId))
      return;
    int index = datas.append({dataId, 0});
    if (stream.readInt() != 0x306F6870) // "pho0"
      return;
    if (stream.readInt() == 1)
      datas[index].modelCount = stream.readInt();
  }
  void createResource(int resId, int dataId, const int *refIds, int refCount) override
  {
    PhysObjData *d = findData(dataId);
    if (objects.find(resId) || !d)
      return;
    int index = objects.append({resId, nullptr, 0});
    if (refCount < 2)
      return;
    // References beyond the entry's list stand for no resource.
    auto ref = [&](int i) { return i >= 0 && i < refCount ? refIds[i] : -1; };
    PhysObjDesc *desc = new (data_allocator->alloc(sizeof(PhysObjDesc))) PhysObjDesc;
    Tab<int> got;
    const int models = d->modelCount > 0 ? d->modelCount : 0;
    for (int i = 0; i < models; i++)
      desc->models.push_back(take_object(ref(i), {DYNMODEL_GAMERES_CLASS}, got));
    desc->physics = static_cast<PhysicsResource *>(take_object(ref(models), {PHYS_SYS_GAMERES_CLASS, RAGDOLL_GAMERES_CLASS}, got));
    desc->extra = get_game_resource_by_id(ref(models + 1));
    if (desc->extra && get_game_resource_class_id(ref(models + 1)) == GEOM_NODE_TREE_GAMERES_CLASS)
      desc->nodeTree = reinterpret_cast<GeomNodeTree *>(desc->extra);
    if (ref(models + 1) != -1)
      got.append(ref(models + 1));
    objects[index].object = desc;
    // Each get above added a reference; these give them back.
    for (int id : got)
      release_game_resource_by_id(id);
  }
  void reset() override
  {
    for (CountedResource<PhysObjDesc> &r : objects)
      destroy_desc(r.object);
    datas.clear();
    objects.clear();
  }

private:
  PhysObjData *findData(int dataId)
  {
    for (PhysObjData &d : datas)
      if (d.dataId == dataId)
        return &d;
    return nullptr;
  }
  Tab<PhysObjData, 50> datas;
  CountedResources<PhysObjDesc> objects;
};
} // namespace

void register_phys_obj_gameres_factory() { register_game_resource_factory(gameres_singleton<PhysObjFactory>()); }
