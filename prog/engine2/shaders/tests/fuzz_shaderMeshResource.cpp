// Fuzz target of model resource pieces: a shared block of texture names, materials and vertex data
// over the mesh test classes, then rigid mesh records kept as stored meshes and cloned. Every kept
// element names the block's own vertex data and draws indices of its own vertices; every reference
// taken is given back. Fatal errors are the expected end of a bad input.
#include "meshTestSource.h"
#include "shaderTestDump.h"

#include <ioSys/mvu_memIo.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shadersRes.h>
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
        DObjectRef<ShaderMeshResource> res =
          ShaderMeshResource::makeFromStream(stream, loader, ShaderMeshResource::KEEP_SOURCE, nullptr);
        check(*res->getSource(), loader);
        DObjectRef<ShaderMeshResource> copy = res->clone();
        check(*copy->getSource(), loader);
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
