// DynModel: models read by the "dynobj" resource-file reader; each game resource shares its data's
// model and fills the model's texture slots "#%d" with the textures of its references.
#include <gameRes/mvu_gameResFactories.h>
#include <shaders/mvu_dynSceneRes.h>
#include <resFile/mvu_resFile.h>
#include <util/mvu_string.h>
#include "factoryUtil.h"

namespace
{
using Model = DynamicRenderableSceneLodsResource;

struct Record
{
  // A data id in datas, a game resource id in resources.
  int id;
  Model *model; // one reference held, or null
};

void drop(Record &r)
{
  if (r.model)
    r.model->delRef();
}

class DynModelFactory final : public GameResourceFactory
{
public:
  DynModelFactory() : datas(data_allocator), resources(data_allocator) {}
  uint32_t classId() override { return DYNMODEL_GAMERES_CLASS; }
  const char *className() override { return "DynModel"; }

  GameResource *getResource(int resId) override
  {
    Record *r = find(resources, resId);
    if (!r)
    {
      load_game_resource_packs(resId);
      r = find(resources, resId);
    }
    if (!r || !r->model)
      return nullptr;
    r->model->addRef();
    return as_handle(r->model);
  }
  void addRef(GameResource *resource) override
  {
    if (Record *r = byModel(resource))
      r->model->addRef();
  }
  void release(GameResource *resource) override
  {
    if (Record *r = byModel(resource))
      r->model->delRef();
  }
  void releaseById(int resId) override
  {
    if (Record *r = find(resources, resId))
      if (r->model)
        r->model->delRef();
  }
  // The factory itself holds two references of a used model (data and game resource).
  bool freeUnused() override
  {
    // Resources go first: with one resource and no user the model has 2 references, the resource
    // record drops one, and datas then sees 1 and drops the last. One user makes it 3, and both
    // records stay. freeList(datas) stands left of || so that it runs even when the first pass has
    // freed something.
    bool freed = freeList(resources);
    return freeList(datas) || freed;
  }
  void loadData(int dataId, IGenLoad &stream) override
  {
    if (find(datas, dataId))
      return;
    DObject *object = load_resource_from_stream(stream, "<grp-file>", int(Model::classId), 2, false);
    Model *model = static_cast<Model *>(object);
    if (model)
      model->addRef();
    // A failed read is recorded with null, so this data is not read again and resources made from
    // it give null.
    datas.append({dataId, model});
  }
  void createResource(int resId, int dataId, const int *refIds, int refCount) override
  {
    Record *d = find(datas, dataId);
    if (find(resources, resId) || !d)
      return;
    // Taken out of the record now: the textures requested in fillSlot may load further packs,
    // which can grow datas and move what d points to.
    Model *model = d->model;
    if (model)
      model->addRef();
    resources.append({resId, model});
    if (!model)
      return;
    for (int i = 0; i < refCount; i++)
      fillSlot(*model, i, refIds[i]);
  }
  void reset() override
  {
    for (Record &r : datas)
      drop(r);
    for (Record &r : resources)
      drop(r);
    datas.clear();
    resources.clear();
  }

private:
  static void fillSlot(Model &model, int slot, int refId)
  {
    DynString name;
    // Reference 2 fills the slot named "#2".
    name.printf(8, "#%d", slot);
    TextureId placeholder = texmgr_add_with_factory(name.str(), get_stub_texture_factory());
    // No reference sets the slot to BAD_TEXTUREID. A texture's handle is its id as a number and is
    // used directly; for other classes the model is given the resource id instead.
    if (refId == -1)
      model.replaceTexture(placeholder, BAD_TEXTUREID);
    else if (get_game_resource_class_id(refId) == TEXTURE_GAMERES_CLASS)
      model.replaceTexture(placeholder, TextureId(intptr_t(get_game_resource_by_id(refId))));
    else
      model.setTextureByResource(placeholder, refId);
  }
  static Record *find(Tab<Record, 50> &list, int id)
  {
    for (Record &r : list)
      if (r.id == id)
        return &r;
    return nullptr;
  }
  Record *byModel(GameResource *resource)
  {
    // Resources made from the same data share one model, so several records can match; the first
    // will do, as the count lives in the model.
    for (Record &r : resources)
      if (r.model && as_handle(r.model) == resource)
        return &r;
    return nullptr;
  }
  static bool freeList(Tab<Record, 50> &list)
  {
    bool freed = false;
    for (int i = list.size() - 1; i >= 0; i--)
      if (!list[i].model || list[i].model->getRefCount() <= 2)
      {
        drop(list[i]);
        list.erase(i);
        freed = true;
      }
    return freed;
  }

  Tab<Record, 50> datas, resources;
};
} // namespace

void register_dynmodel_gameres_factory() { register_game_resource_factory(gameres_singleton<DynModelFactory>()); }
