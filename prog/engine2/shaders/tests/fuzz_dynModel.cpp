// Fuzz target of the model loaders: an int32 load flags word (kept-source meshes always, so no
// device is needed), a kind byte (even: "dynobj" data, odd: "DynScene" data), then the data. A
// loaded LOD set has at least one level and every level a scene; its copies, level choice, hidden
// meshes, texture replacement and an instance over it run; every reference taken is given back.
// Fatal errors are the expected end of a bad input.
#include "dynSceneTestSource.h"
#include "shaderTestDump.h"

#include <3d/mvu_driverDesc.h>
#include <3d/mvu_drv3d.h>
#include <ioSys/mvu_memIo.h>
#include <shaders/mvu_dynSceneRes.h>
#include <testing/mvu_testing.h>

#include <stddef.h>
#include <stdint.h>

namespace
{
void check(DynamicRenderableSceneLodsResource &lods)
{
  if (lods.lods.empty())
    __builtin_trap();
  for (const DynSceneLod &l : lods.lods)
    if (!l.scene || l.scene->nodeNames.get() != lods.nodeNames.get())
      __builtin_trap();
  DObjectRef<DynamicRenderableSceneLodsResource> copy = lods.clone();
  copy->setMeshHidden(0, true);
  copy->replaceTexture(copy->textureCount() ? copy->texture(0) : BAD_TEXTUREID, BAD_TEXTUREID);
  for (const DynSceneLod &l : copy->lods)
  {
    Tab<ShaderMeshResource *> meshes;
    Tab<int> nodes;
    l.scene->collectMeshes(meshes, nodes, true);
  }
  DynamicRenderableSceneInstance inst(copy.get());
  inst.lodRefNode = 0;
  inst.update();
  if (inst.nodeCount() && inst.getCurrentScene() != copy->getLod(0))
    __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool loaded = [] {
    if (!load_dump_bytes(compile_shader_dump(dynscene_test_source())))
      return false;
    register_dynobj_resource_factory();
    register_dynscene_resource_factory();
    return true;
  }();
  if (!loaded)
    __builtin_trap();
  if (size < 5)
    return 0;
  Driver3d::get_driver_desc()->maxVsConsts = 256;
  int32_t flags;
  memcpy(&flags, data, 4);
  flags |= ShaderMeshResource::KEEP_SOURCE;
  mvu::FatalThrowScope fatalThrows;
  MemoryLoadStream stream(data + 5, int(size - 5));
  try
  {
    if (data[4] % 2 == 0)
    {
      DObjectRef<DynamicRenderableSceneLodsResource> lods = new DynamicRenderableSceneLodsResource;
      lods->load(stream, flags);
      check(*lods);
    }
    else
    {
      DObjectRef<DynamicSceneWithTreeResource> scene = new DynamicSceneWithTreeResource;
      scene->load(stream, flags);
      check(*scene->model);
    }
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
