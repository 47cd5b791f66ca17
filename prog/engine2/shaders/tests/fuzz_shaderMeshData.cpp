// Fuzz target of the shader-mesh stream: a vertex-data stream, then a mesh stream naming it as
// block 0. Every element that loads draws indices of its own vertices. Fatal errors are the expected
// end of a bad input.
#include <ioSys/mvu_memIo.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shaderMesh.h>
#include <testing/mvu_testing.h>

#include <stddef.h>
#include <stdint.h>

namespace
{
class OneBlock final : public IShaderMeshLoadContext
{
public:
  explicit OneBlock(GlobalVertexDataSrc *b) : block(b) {}
  ShaderMaterial *getMaterial(int) override { return nullptr; }
  GlobalVertexDataSrc *getGlobVData(int i) override { return i == 0 ? block : nullptr; }
  GlobalVertexDataSrc *block;
};

uint32_t index_at(const GlobalVertexDataSrc &b, int i) { return b.iData.size() ? b.iData[i] : b.iData32[i]; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope fatalThrows;
  MemoryLoadStream stream(data, int(size));
  GlobalVertexDataSrc *src = new GlobalVertexDataSrc;
  src->addRef();
  {
    ShaderMeshData mesh;
    try
    {
      src->load(stream);
      OneBlock ctx(src);
      mesh.load(stream, ctx);
    }
    catch (const mvu::FatalError &)
    {
    }
    for (const Tab<ShaderMeshData::Elem> *list : {&mesh.elems, &mesh.transElems})
      for (const ShaderMeshData::Elem &e : *list)
        for (int i = e.startIndex; i < e.startIndex + e.numFace * 3; i++)
          if (index_at(*src, i) < uint32_t(e.startVertex) || index_at(*src, i) >= uint32_t(e.startVertex + e.numVertex))
            __builtin_trap();
  }
  src->delRef();
  return 0;
}
