// Fuzz target of model meshes built for the device: the input of fuzz_shaderMeshResource (a shared
// block of textures, materials and vertex data, then records of a kind byte: 0 rigid, 1 morph, 2
// skinned) is read without keeping the source, so rigid, morph and skinned meshes are built into
// device buffers; morph channels and skin bones are updated from an instance, drawn once and cloned.
// Fatal errors are the expected end of a bad input.
#include "meshTestSource.h"
#include "shaderTestDump.h"

#include <3d/mvu_driverDesc.h>
#include <3d/mvu_drv3d.h>
#include <ioSys/mvu_memIo.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_rElemCache.h>
#include <shaders/mvu_shaderMorphMesh.h>
#include <shaders/mvu_shaderSkinnedMesh.h>
#include <shaders/mvu_shadersRes.h>
#include <shaders/mvu_shMaterial.h>
#include <testing/mvu_headlessDriver.h>
#include <testing/mvu_testing.h>

#include <stdlib.h>
#include <vector>

// Vertex declarations and shader state blocks are process-wide caches that the first inputs fill:
// they live for the run and are no input's leak.
extern "C" const char *__lsan_default_suppressions() { return "leak:find_or_add_vdecl\nleak:get_shader_state_block\n"; }

namespace
{
// Every node sits a little apart; every channel is half on.
struct Instance final : IShaderMeshInstance
{
  TMatrix getNodeTm(int node) override
  {
    TMatrix tm = TMatrix::IDENT;
    tm.col[3] = Point3(float(node & 7), 0, 0);
    return tm;
  }
  float getMorphWeight(int) override { return 0.5f; }
} instance;

// One bracket per mesh, closed while the mesh lives: the element cache draws what it queued at the end.
template <class F>
void draw(F render)
{
  shadermesh_reset_state();
  render();
  shadermesh_end_render();
}

bool set_up()
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!open_headless_driver("fuzz built meshes"))
    abort();
  if (!load_dump_bytes(compile_shader_dump(mesh_test_source())))
    abort();
  stcode_reserve_registers(shader_dump.registerCount);
  Driver3d::get_driver_desc()->maxVsConsts = 256;
  return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return set_up() ? 0 : 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size > (1 << 20))
    return 0;
  mvu::FatalThrowScope fatalThrows;
  MemoryLoadStream stream(data, int(size));
  ShaderTexturesLoader textures;
  ShaderMaterialsLoader loader;
  if (!Driver3d::beginscene())
    abort();
  try
  {
    textures.load(stream, false);
    loader.load(stream, textures);
    for (int n = 0; n < 4; n++)
    {
      const int kind = stream.readUInt8() % 3;
      if (kind == 0)
      {
        DObjectRef<ShaderMeshResource> res = ShaderMeshResource::makeFromStream(stream, loader, 0, nullptr);
        DObjectRef<ShaderMeshResource> copy = res->clone();
        if (ShaderMesh *m = res->getMesh())
          draw([&] { m->render(), m->renderTrans(); });
      }
      else if (kind == 1)
      {
        DObjectRef<ShaderMorphMeshResource> res = ShaderMorphMeshResource::makeFromStream(stream, loader, 0, nullptr);
        if (ShaderMorphMesh *m = res->getMesh())
        {
          m->update(instance);
          draw([&] { m->render(), m->renderTrans(); });
        }
        DObjectRef<ShaderMorphMeshResource> copy = res->clone();
      }
      else
      {
        DObjectRef<ShaderSkinnedMeshResource> res = ShaderSkinnedMeshResource::makeFromStream(stream, loader, 0, nullptr);
        if (ShaderSkinnedMesh *m = res->getMesh())
        {
          m->updateBones(instance);
          draw([&] { m->render(), m->renderTrans(); });
        }
        DObjectRef<ShaderSkinnedMeshResource> copy = res->clone();
      }
    }
  }
  catch (const mvu::FatalError &)
  {
    // A fatal error mid-draw ends the game; here the next input goes on, so the draws its meshes left
    // in the cache (the meshes are gone) are dropped unflushed.
    RElemCache::reset();
  }
  Driver3d::endscene();
  return 0;
}
