// The stored form of shader meshes: element records that name materials and vertex-data blocks,
// read from streams. Every range comes from the file and is checked against the block it names.
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>

#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>

#include <vector>

#define BAD_SHADER_MESH(format, ...) MVU_FATAL("invalid shader mesh: " format, __VA_ARGS__)

namespace
{
struct StoredElem
{
  int32_t material, vertexData, ordinal, startVertex, numVertex, startIndex, numFace;
};
static_assert(sizeof(StoredElem) == 28, "stored element record");

template <class T, int Step>
void check_index_range(const Tab<T, Step> &indices, const StoredElem &r)
{
  for (int i = r.startIndex, end = r.startIndex + r.numFace * 3; i < end; i++)
    if (int64_t(indices[i]) < r.startVertex || int64_t(indices[i]) >= int64_t(r.startVertex) + r.numVertex)
      BAD_SHADER_MESH("index %u outside vertices %d..%d", unsigned(indices[i]), r.startVertex,
        r.startVertex + r.numVertex - 1);
}

// The element draws vertices and indices its block holds, and its indices stay in its vertex range.
void check_ranges(const StoredElem &r, const GlobalVertexDataSrc &vd)
{
  if (r.startVertex < 0 || r.numVertex < 0 || int64_t(r.startVertex) + r.numVertex > vd.numVerts)
    BAD_SHADER_MESH("vertices %d+%d of %d", r.startVertex, r.numVertex, vd.numVerts);
  const bool wide = vd.iData.size() == 0 && vd.iData32.size() > 0;
  const int indexCount = wide ? vd.iData32.size() : vd.iData.size();
  if (r.numFace < 0 || r.startIndex < -1 || (r.numFace > 0 && r.startIndex < 0) ||
      int64_t(r.startIndex) + int64_t(r.numFace) * 3 > indexCount)
    BAD_SHADER_MESH("faces %d from index %d of %d", r.numFace, r.startIndex, indexCount);
  if (r.ordinal < 0)
    BAD_SHADER_MESH("ordinal %d", r.ordinal);
  if (wide)
    check_index_range(vd.iData32, r);
  else
    check_index_range(vd.iData, r);
}

void release(ShaderMeshData::Elem &e)
{
  if (e.vertexData)
    e.vertexData->delRef();
  if (e.mat)
    e.mat->delRef();
  e = ShaderMeshData::Elem();
}

// Records are read one by one, so that a false count runs into the stream's end before it costs memory.
void load_list(IGenLoad &stream, IShaderMeshLoadContext &ctx, Tab<ShaderMeshData::Elem> &list)
{
  const int n = stream.readInt();
  if (n < 0)
    BAD_SHADER_MESH("element count %d", n);
  std::vector<StoredElem> stored;
  for (int i = 0; i < n; i++)
  {
    StoredElem r;
    stream.read(&r, sizeof(r));
    stored.push_back(r);
  }
  // Everything is resolved before the list changes, so a fatal error leaves it whole.
  std::vector<ShaderMeshData::Elem> made(stored.size());
  for (size_t i = 0; i < stored.size(); i++)
  {
    const StoredElem &r = stored[i];
    GlobalVertexDataSrc *vd = ctx.getGlobVData(r.vertexData);
    if (!vd)
      BAD_SHADER_MESH("no vertex data %d", r.vertexData);
    check_ranges(r, *vd);
    ShaderMeshData::Elem &e = made[i];
    e.mat = ctx.getMaterial(r.material);
    e.vertexData = vd;
    e.vertexDataIndex = r.vertexData;
    e.vdOrderIndex = r.ordinal;
    e.startVertex = r.startVertex;
    e.numVertex = r.numVertex;
    e.startIndex = r.startIndex;
    e.numFace = r.numFace;
  }
  ShaderMeshData::clearList(list);
  for (ShaderMeshData::Elem &e : made)
  {
    if (e.mat)
      e.mat->addRef();
    e.vertexData->addRef();
    list.append(e);
  }
}
} // namespace

ShaderMeshData::ShaderMeshData() = default;

ShaderMeshData::~ShaderMeshData() noexcept(false)
{
  clearList(transElems);
  clearList(elems);
  dyn_array_free(&transElems);
  dyn_array_free(&elems);
}

void ShaderMeshData::clearList(Tab<Elem> &list)
{
  for (Elem &e : list)
    release(e);
  list.clear();
}

void ShaderMeshData::load(IGenLoad &stream, IShaderMeshLoadContext &ctx)
{
  load_list(stream, ctx, elems);
  load_list(stream, ctx, transElems);
}

bool ShaderMeshData::replaceTexture(TextureId oldId, TextureId newId)
{
  bool any = false;
  for (Tab<Elem> *list : {&elems, &transElems})
    for (Elem &e : *list)
      if (e.mat && e.mat->replaceTexture(oldId, newId))
        any = true;
  return any;
}
