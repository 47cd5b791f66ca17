// Morph meshes of model nodes: stored form, built form with its channel vectors, and the resource.
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMorphMesh.h>
#include <shaders/mvu_shadersRes.h>

#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>

#include <memory>

namespace
{
// Loads, builds and clones meshes that carry one four-component vector for each channel. A load
// reads channels, two reals and the stored mesh, then keeps that form or builds the drawable one
// from it. The built mesh owns the vectors; handVectors lends them to the materials through a
// pointer and update rewrites them in place. Channels and vectors must keep equal lengths, since
// one index runs over both.
void copy_ints(const Tab<int32_t> &from, Tab<int32_t> &to)
{
  to.clear();
  for (int32_t v : from)
    if (to.append(v) < 0)
      MVU_FATAL("not enough memory for %d morph channels", from.size());
}
} // namespace

void ShaderMorphMeshData::load(IGenLoad &stream, IShaderMeshLoadContext &ctx)
{
  const int n = stream.readInt();
  if (n < 0)
    MVU_FATAL("invalid morph mesh: %d channels", n);
  channels.clear();
  // One by one, so that a false count runs into the stream's end before it costs memory.
  for (int i = 0; i < n; i++)
    if (channels.append(stream.readInt()) < 0)
      MVU_FATAL("not enough memory for %d morph channels", n);
  // The stream holds the two reals between the channel list and the mesh, so these reads must keep
  // their order.
  first = stream.readReal();
  second = stream.readReal();
  mesh.load(stream, ctx);
}

void ShaderMorphMesh::build(ShaderMorphMeshData &data, GlobalVertexDataCache *cache)
{
  // The channels are copied rather than referred to, because the stored data may be deleted right
  // after the build.
  copy_ints(data.channels, channels);
  first = data.first;
  second = data.second;
  vectors.clear();
  for (int i = 0; i < channels.size(); i++)
    if (vectors.append(Point4(0, 0, 0, 0)) < 0)
      MVU_FATAL("not enough memory for %d morph channels", channels.size());
  mesh.mergeSameFormatElements(data.mesh, nullptr, cache, nullptr);
}

ShaderMorphMesh::~ShaderMorphMesh() noexcept(false)
{
  // Materials are reference-counted and can outlive this mesh, so a pointer to its array must be
  // withdrawn before the array goes. The comparison leaves alone an array that another mesh has
  // since set on a shared material.
  for (Tab<ShaderMesh::RElem> *list : {&mesh.elems, &mesh.transElems})
    for (ShaderMesh::RElem &r : *list)
      if (r.mat && r.mat->vprArray() == &vpr)
        r.mat->setVprArray(nullptr);
}

void ShaderMorphMesh::update(IShaderMeshInstance &instance)
{
  for (int i = 0; i < vectors.size(); i++)
  {
    vectors[i] = Point4(first, 0, second, 0);
    (void)instance.getMorphWeight(channels[i]);
  }
}

void ShaderMorphMesh::handVectors(Tab<ShaderMesh::RElem> &list)
{
  // The view is taken afresh on each call, as it holds the address and length of the vectors;
  // later updates in place show through it. Clones share materials with their original, so the
  // mesh that handed its vectors last is the one in force.
  vpr = {vectors.begin(), vectors.size()};
  for (ShaderMesh::RElem &r : list)
    if (r.mat)
      r.mat->setVprArray(&vpr);
}

ShaderMorphMeshResource::~ShaderMorphMeshResource() noexcept(false)
{
  delete mesh;
  mesh = nullptr;
  delete source;
  source = nullptr;
}

ShaderMorphMeshResource *ShaderMorphMeshResource::clone()
{
  auto copy = std::make_unique<ShaderMorphMeshResource>();
  if (mesh)
  {
    copy->mesh = new ShaderMorphMesh;
    // The new mesh is still empty, as copy_shader_mesh demands. The clone's array is not handed to
    // the shared materials here, which keep the one they had.
    copy_shader_mesh(mesh->mesh, copy->mesh->mesh);
    copy_ints(mesh->channels, copy->mesh->channels);
    copy->mesh->first = mesh->first;
    copy->mesh->second = mesh->second;
    for (const Point4 &v : mesh->vectors)
      if (copy->mesh->vectors.append(v) < 0)
        MVU_FATAL("not enough memory for %d morph channels", mesh->vectors.size());
  }
  if (source)
  {
    copy->source = new ShaderMorphMeshData;
    copy_shader_mesh_data(source->mesh, copy->source->mesh);
    copy_ints(source->channels, copy->source->channels);
    copy->source->first = source->first;
    copy->source->second = source->second;
  }
  return copy.release();
}

void ShaderMorphMeshResource::buildMesh(ShaderMorphMeshData *data, GlobalVertexDataCache *cache)
{
  // Unlike the rigid resource, this one does not fall back on its kept source: the caller has to
  // pass it. The check comes before the old mesh is deleted.
  if (!data)
    MVU_FATAL("no mesh data in ShaderMorphMeshResource::buildMesh!");
  delete mesh;
  // Cleared before the build, so that an exception on the way leaves a null mesh instead of a
  // pointer to a deleted one.
  mesh = nullptr;
  auto built = std::make_unique<ShaderMorphMesh>();
  built->build(*data, cache);
  mesh = built.release();
  delete source; // also when it was the data built from: the mesh holds copies of what it needs
  source = nullptr;
}

void ShaderMorphMeshResource::load(IGenLoad &stream, ShaderMaterialsLoader &loader, int flags, GlobalVertexDataCache *cache)
{
  auto data = std::make_unique<ShaderMorphMeshData>();
  data->load(stream, loader);
  if (flags & KEEP_SOURCE)
  {
    // The old source goes only after the new data has been read in full, and a mesh built earlier
    // stays as it is.
    delete source;
    source = data.release();
    return;
  }
  // The data is lent, not given: buildMesh deletes the member source, while this local data is
  // freed on return.
  buildMesh(data.get(), cache);
}

ShaderMorphMeshResource *ShaderMorphMeshResource::makeFromStream(
  IGenLoad &stream, ShaderMaterialsLoader &loader, int flags, GlobalVertexDataCache *cache)
{
  auto res = std::make_unique<ShaderMorphMeshResource>();
  res->load(stream, loader, flags, cache);
  return res.release();
}

bool ShaderMorphMeshResource::replaceTexture(TextureId oldId, TextureId newId)
{
  // Evaluated apart so that the built mesh is updated even when the source already reported a
  // replacement.
  const bool inSource = source && source->mesh.replaceTexture(oldId, newId);
  const bool inMesh = mesh && mesh->mesh.replaceTexture(oldId, newId);
  return inSource || inMesh;
}
