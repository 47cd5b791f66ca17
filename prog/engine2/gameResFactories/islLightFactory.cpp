// IslLight: each game resource gets its own copy of its data's light, with the texture of its
// first reference.
#include <gameRes/mvu_gameResFactories.h>
#include <fx/mvu_islLight.h>
#include "countedResources.h"

namespace
{
struct LightData
{
  int dataId;
  IslLight *light;
};

// With no source the light is default-constructed, else copied. Either way the memory comes from
// data_allocator, so it has to go back through delete_light and not a plain delete.
IslLight *new_light(const IslLight *from)
{
  void *p = data_allocator->alloc(sizeof(IslLight));
  return from ? new (p) IslLight(*from) : new (p) IslLight;
}

void delete_light(IslLight *light)
{
  if (!light)
    return;
  // Placement new made the object, so the destructor is run by hand before its memory is returned.
  light->~IslLight();
  data_allocator->free(light);
}

class IslLightFactory final : public GameResourceFactory
{
public:
  IslLightFactory() : datas(data_allocator) {}
  uint32_t classId() override { return ISL_LIGHT_GAMERES_CLASS; }
  const char *className() override { return "IslLight"; }
  GameResource *getResource(int resId) override { return lights.get(resId); }
  void addRef(GameResource *resource) override { lights.addRef(resource); }
  void release(GameResource *resource) override { lights.release(resource); }
  void releaseById(int resId) override { lights.releaseById(resId); }
  bool freeUnused() override
  {
    bool freed = false;
    // Walks backwards so that erasing an entry doesn't shift one still to be visited. The data's
    // light stays, ready to be copied again.
    for (int i = lights.size() - 1; i >= 0; i--)
      if (lights[i].refCount == 0)
      {
        delete_light(lights[i].object);
        lights.erase(i);
        freed = true;
      }
    return freed;
  }
  void loadData(int dataId, IGenLoad &stream) override
  {
    if (findData(dataId))
      return;
    IslLight *light = new_light(nullptr);
    datas.append({dataId, light});
    IslLight::load(light, stream);
  }
  // Does nothing when the resource already has a light or its data isn't loaded. The new light
  // starts with no references; getResource counts them.
  void createResource(int resId, int dataId, const int *refIds, int refCount) override
  {
    LightData *d = findData(dataId);
    if (lights.find(resId) || !d)
      return;
    IslLight *light = new_light(d->light);
    lights.append({resId, light, 0});
    if (refCount < 1)
      return;
    // Getting the texture may make other resources. The light is its own allocation, so the
    // pointer holds even if the list of lights grows meanwhile.
    if (GameResource *h = get_game_resource_by_id(refIds[0]))
    {
      light->projTex = TextureId(intptr_t(h));
      release_game_resource_by_id(refIds[0]);
    }
  }
  // Deletes the lights whatever their reference counts, so no handle may be used after this.
  void reset() override
  {
    for (LightData &d : datas)
      delete_light(d.light);
    for (CountedResource<IslLight> &r : lights)
      delete_light(r.object);
    datas.clear();
    lights.clear();
  }

private:
  LightData *findData(int dataId)
  {
    for (LightData &d : datas)
      if (d.dataId == dataId)
        return &d;
    return nullptr;
  }
  Tab<LightData, 50> datas;
  CountedResources<IslLight> lights;
};
} // namespace

void register_isl_light_gameres_factory() { register_game_resource_factory(gameres_singleton<IslLightFactory>()); }
