// Fuzz target of model resource pieces: a shared block of texture names, materials and vertex data
// over the mesh test classes, then mesh records (a kind byte: 0 rigid, 1 morph, 2 skinned, then the
// record) kept as stored meshes and cloned, skin variants chosen for 256 constants. Every kept
// element names the block's own vertex data and draws indices of its own vertices; every reference
// taken is given back. Fatal errors are the expected end of a bad input.
#include "meshTestSource.h"
#include "shaderTestDump.h"

#include <ioSys/mvu_memIo.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shaderSkinnedMesh.h>
#include <shaders/mvu_shadersRes.h>

#include <3d/mvu_driverDesc.h>
#include <3d/mvu_drv3d.h>
#include <testing/mvu_testing.h>

#include <stddef.h>
#include <stdint.h>
#include <vector>

namespace
{
uint32_t index_at(const GlobalVertexDataSrc &b, int i) { return b.iData.size() ? b.iData[i] : b.iData32[i]; }

void check(const ShaderMeshData &data, ShaderMaterialsLoader &loader)
{
  for (const Tab<ShaderMeshData::Elem> *list : {&data.elems, &data.transElems})
    for (const ShaderMeshData::Elem &e : *list)
    {
      if (e.vertexData != loader.getGlobVData(e.vertexDataIndex))
        __builtin_trap();
      for (int i = e.startIndex; i < e.startIndex + e.numFace * 3; i++)
        if (index_at(*e.vertexData, i) < uint32_t(e.startVertex) ||
            index_at(*e.vertexData, i) >= uint32_t(e.startVertex + e.numVertex))
          __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const bool loaded = load_dump_bytes(compile_shader_dump(mesh_test_source()));
  if (!loaded)
    __builtin_trap();
  Driver3d::get_driver_desc()->maxVsConsts = 256;
  mvu::FatalThrowScope fatalThrows;
  MemoryLoadStream stream(data, int(size));
  std::vector<DObjectRef<ShaderMaterial>> held;
  {
    ShaderTexturesLoader textures;
    ShaderMaterialsLoader loader;
    try
    {
      textures.load(stream, false);
      loader.load(stream, textures);
      for (int i = 0; i < loader.materialCount(); i++)
        held.emplace_back(loader.getMaterial(i));
      for (int n = 0; n < 4; n++)
      {
        const int kind = stream.readUInt8() % 3;
        if (kind == 0)
        {
          DObjectRef<ShaderMeshResource> res = ShaderMeshResource::makeFromStream(stream, loader, 1, nullptr);
          DObjectRef<ShaderMeshResource> copy = res->clone();
          check(*res->getSource(), loader);
          check(*copy->getSource(), loader);
        }
        else if (kind == 1)
        {
          DObjectRef<ShaderMorphMeshResource> res = ShaderMorphMeshResource::makeFromStream(stream, loader, 1, nullptr);
          DObjectRef<ShaderMorphMeshResource> copy = res->clone();
          check(res->getSource()->mesh, loader);
          check(copy->getSource()->mesh, loader);
        }
        else
        {
          DObjectRef<ShaderSkinnedMeshResource> res =
            ShaderSkinnedMeshResource::makeFromStream(stream, loader, 1, nullptr);
          const ShaderSkinnedMeshData &d = *res->getSource();
          for (const ShaderSkinnedMeshData::Part &p : d.parts)
            for (uint8_t k : p.boneIndices)
              if (k >= d.bones.size())
                __builtin_trap();
          DObjectRef<ShaderSkinnedMeshResource> copy = res->clone();
          check(d.mesh, loader);
          check(copy->getSource()->mesh, loader);
        }
      }
    }
    catch (const mvu::FatalError &)
    {
    }
  }
  for (const DObjectRef<ShaderMaterial> &m : held)
    if (m->getRefCount() != 1)
      __builtin_trap();
  return 0;
}
