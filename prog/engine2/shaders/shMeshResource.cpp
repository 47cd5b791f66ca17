// The rigid mesh resource of a model node, and copies of stored and drawable meshes for its clones.
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shadersRes.h>

#include <debug/mvu_fatal.h>

#include <memory>

namespace
{
// Builds, copies and reloads a rigid mesh that may exist in two forms, stored and drawable, either
// of which can be null. A load reads the stored form and either keeps it as the source or merges
// it at once into the drawable mesh. Copies duplicate the element records but share materials,
// shader elements and vertex data through reference counts. The resource owns both forms and
// deletes them with itself.
template <class T>
void copy_list(const Tab<T> &from, Tab<T> &to)
{
  for (const T &e : from)
    if (to.append(e) < 0)
      MVU_FATAL("not enough memory for %d mesh elements", from.size());
}
} // namespace

void copy_shader_mesh_data(const ShaderMeshData &from, ShaderMeshData &to)
{
  ShaderMeshData::clearList(to.elems);
  ShaderMeshData::clearList(to.transElems);
  copy_list(from.elems, to.elems);
  copy_list(from.transElems, to.transElems);
  // The lists were copied with bare pointers, so each copied element takes references of its own
  // here; clearList later drops one per element.
  for (Tab<ShaderMeshData::Elem> *list : {&to.elems, &to.transElems})
    for (ShaderMeshData::Elem &e : *list)
    {
      if (e.mat)
        e.mat->addRef();
      if (e.vertexData)
        e.vertexData->addRef();
    }
}

void copy_shader_mesh(const ShaderMesh &from, ShaderMesh &to)
{
  // The target must be empty, because elements already in it would keep their references while new
  // ones were appended behind them.
  if (to.elems.size() || to.transElems.size())
    MVU_FATAL("copy into a shader mesh of %d elements", to.elems.size() + to.transElems.size());
  copy_list(from.elems, to.elems);
  copy_list(from.transElems, to.transElems);
  for (Tab<ShaderMesh::RElem> *list : {&to.elems, &to.transElems})
    for (ShaderMesh::RElem &r : *list)
    {
      if (r.e)
        r.e->addRef();
      if (r.mat)
        r.mat->addRef();
      if (r.vertexData)
        r.vertexData->addRef();
    }
  to.numFaces = from.numFaces;
  to.maxPasses = from.maxPasses;
}

ShaderMeshResource::~ShaderMeshResource() noexcept(false)
{
  delete mesh;
  mesh = nullptr;
  delete source;
  source = nullptr;
}

ShaderMeshResource *ShaderMeshResource::clone()
{
  auto copy = std::make_unique<ShaderMeshResource>();
  if (mesh)
  {
    copy->mesh = new ShaderMesh;
    copy_shader_mesh(*mesh, *copy->mesh);
  }
  if (source)
  {
    copy->source = new ShaderMeshData;
    copy_shader_mesh_data(*source, *copy->source);
  }
  return copy.release();
}

void ShaderMeshResource::buildMesh(ShaderMeshData *data, GlobalVertexDataCache *cache)
{
  delete mesh;
  mesh = new ShaderMesh;
  // Data handed in stays with the caller and leaves a kept source alone; the source is deleted
  // just when it is what the mesh was built from.
  if (data)
  {
    mesh->mergeSameFormatElements(*data, nullptr, cache, nullptr);
    return;
  }
  if (!source)
  {
    set_fatal_location("engine2/shaders/ShadersRes", 53);
    fatal_error("no mesh data in ShaderMeshResource::buildMesh!");
  }
  mesh->mergeSameFormatElements(*source, nullptr, cache, nullptr);
  delete source;
  source = nullptr;
}

void ShaderMeshResource::load(IGenLoad &stream, ShaderMaterialsLoader &loader, int flags, GlobalVertexDataCache *cache)
{
  if (flags & KEEP_SOURCE)
  {
    delete source;
    source = nullptr;
    // If reading throws, the half-read data is freed here and source stays null.
    auto data = std::make_unique<ShaderMeshData>();
    data->load(stream, loader);
    source = data.release();
    return;
  }
  ShaderMeshData data;
  data.load(stream, loader);
  buildMesh(&data, cache);
}

ShaderMeshResource *ShaderMeshResource::makeFromStream(
  IGenLoad &stream, ShaderMaterialsLoader &loader, int flags, GlobalVertexDataCache *cache)
{
  auto res = std::make_unique<ShaderMeshResource>();
  res->load(stream, loader, flags, cache);
  return res.release();
}

bool ShaderMeshResource::replaceTexture(TextureId oldId, TextureId newId)
{
  // Both forms are asked before the results are combined, since a hit in the source would
  // otherwise short-circuit the mesh's turn.
  const bool inSource = source && source->replaceTexture(oldId, newId);
  const bool inMesh = mesh && mesh->replaceTexture(oldId, newId);
  return inSource || inMesh;
}
