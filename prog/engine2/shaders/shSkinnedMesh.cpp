// Skinned meshes of model nodes: skin variant records, bone constants and the resource.
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_shaderSkinnedMesh.h>
#include <shaders/mvu_shadersRes.h>

#include <3d/mvu_driverDesc.h>
#include <3d/mvu_drv3d.h>
#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>

#include <memory>

// Loads skinned meshes and gets their bone matrices to the materials that draw them.
// ShaderSkinnedMeshResource::load picks one skin variant by the driver's vertex-constant limit and
// reads it into ShaderSkinnedMeshData, which is then either kept as the source or turned by
// buildMesh into a ShaderSkinnedMesh. For drawing, updateBones writes the matrices into the
// constants of the parts, and handConstants gives the materials a pointer to them. A material
// keeps that pointer, so the mesh takes it back before the part goes away.
#define BAD_SKINNED_MESH(format, ...) MVU_FATAL("invalid skinned mesh: " format, __VA_ARGS__)

namespace
{
int read_count(IGenLoad &stream, const char *what)
{
  const int n = stream.readInt();
  if (n < 0)
    BAD_SKINNED_MESH("%d %s", n, what);
  return n;
}

// Frees what read_in_pieces grew when the read ends in a fatal error.
struct PieceBuffer
{
  uint8_t *bytes = nullptr;
  ~PieceBuffer() { main_allocator->free(bytes); }
};

void copy_bones(const Tab<ShaderSkinnedMeshData::Bone> &from, Tab<ShaderSkinnedMeshData::Bone> &to)
{
  to.clear();
  for (const ShaderSkinnedMeshData::Bone &b : from)
    if (to.append(b) < 0)
      MVU_FATAL("not enough memory for %d bones", from.size());
}
} // namespace

void ShaderSkinnedMeshData::load(IGenLoad &stream, IShaderMeshLoadContext &ctx)
{
  const int boneCount = read_count(stream, "bones");
  bones.clear();
  // Bones and parts are read one by one, so that a false count runs into the stream's end first.
  for (int i = 0; i < boneCount; i++)
  {
    Bone b;
    for (Point3 &axis : b.bind.col)
      for (int k = 0; k < 3; k++)
        axis[k] = stream.readReal();
    b.node = stream.readInt();
    if (bones.append(b) < 0)
      MVU_FATAL("not enough memory for %d bones", boneCount);
  }
  const int partCount = read_count(stream, "parts");
  parts.clear();
  for (int i = 0; i < partCount; i++)
  {
    const int n = read_count(stream, "bone indices");
    PieceBuffer piece;
    if (!read_in_pieces(stream, n, main_allocator, piece.bytes))
      MVU_FATAL("not enough memory for %d bone indices", n);
    Part part;
    part.boneIndices.assign(piece.bytes, piece.bytes + n);
    // updateBones indexes bones by these bytes without a check, so each one is tested here. With 3
    // bones, 0 to 2 pass and 3 is fatal.
    for (uint8_t k : part.boneIndices)
      if (k >= boneCount)
        BAD_SKINNED_MESH("bone index %d of %d bones", k, boneCount);
    part.mat = ctx.getMaterial(stream.readInt());
    parts.push_back(std::move(part));
  }
  keptValue = stream.readInt();
  mesh.load(stream, ctx);
}

// A material can be handed another array after this mesh's, so it is cleared only while it still
// points at this part's vpr. Left in place, that pointer would outlive the part.
ShaderSkinnedMesh::~ShaderSkinnedMesh() noexcept(false)
{
  for (Part &p : parts)
    if (p.mat && p.mat->vprArray() == &p.vpr)
      p.mat->setVprArray(nullptr);
}

void ShaderSkinnedMesh::build(ShaderSkinnedMeshData &data, GlobalVertexDataCache *cache)
{
  while (bones.size() > data.bones.size())
    bones.erase(bones.size() - 1);
  for (int i = 0; i < data.bones.size(); i++)
  {
    if (i >= bones.size() && bones.append({TMatrix::IDENT, TMatrix::IDENT, 0}) < 0)
      MVU_FATAL("not enough memory for %d bones", data.bones.size());
    bones[i].bind = data.bones[i].bind;
    bones[i].node = data.bones[i].node;
  }
  // Must come before resize, which destroys the surplus parts and with them the vpr their
  // materials may still point at.
  for (size_t i = data.parts.size(); i < parts.size(); i++)
    if (parts[i].mat && parts[i].mat->vprArray() == &parts[i].vpr)
      parts[i].mat->setVprArray(nullptr);
  parts.resize(data.parts.size());
  for (size_t i = 0; i < parts.size(); i++)
  {
    parts[i].mat = data.parts[i].mat.get();
    parts[i].boneIndices = data.parts[i].boneIndices;
    // Three vectors per bone index, zero until updateBones runs: 4 indices give 12 constants. The
    // assignment may move the storage, so handConstants has to run after a build.
    parts[i].constants.assign(parts[i].boneIndices.size() * 3, Point4(0, 0, 0, 0));
  }
  mesh.mergeSameFormatElements(data.mesh, nullptr, cache, nullptr);
}

void ShaderSkinnedMesh::updateBones(IShaderMeshInstance &instance)
{
  for (Bone &b : bones)
    b.skin = instance.getNodeTm(b.node) * b.bind;
  for (Part &p : parts)
    for (size_t j = 0; j < p.boneIndices.size(); j++)
    {
      const TMatrix &s = bones[p.boneIndices[j]].skin;
      // Stores row r of the matrix with the translation in w, so that one dot product with
      // (position, 1) yields one coordinate. Index j = 2 fills constants 6 to 8.
      for (int r = 0; r < 3; r++)
        p.constants[j * 3 + size_t(r)] = Point4(s.col[0][r], s.col[1][r], s.col[2][r], s.col[3][r]);
    }
}

// The material gets the address of p.vpr, which in turn points into p.constants. Later updateBones
// calls overwrite those vectors in place, so nothing need be handed over again until the storage
// changes.
void ShaderSkinnedMesh::handConstants()
{
  for (Part &p : parts)
  {
    p.vpr = {p.constants.data(), int(p.constants.size())};
    if (p.mat)
      p.mat->setVprArray(&p.vpr);
  }
}

ShaderSkinnedMeshResource::~ShaderSkinnedMeshResource() noexcept(false)
{
  delete mesh;
  mesh = nullptr;
  delete source;
  source = nullptr;
}

ShaderSkinnedMeshResource *ShaderSkinnedMeshResource::clone()
{
  auto copy = std::make_unique<ShaderSkinnedMeshResource>();
  if (mesh)
  {
    copy->mesh = new ShaderSkinnedMesh;
    for (const ShaderSkinnedMesh::Bone &b : mesh->bones)
      if (copy->mesh->bones.append(b) < 0)
        MVU_FATAL("not enough memory for %d bones", mesh->bones.size());
    // The copied part starts with an empty vpr, as the original's points into the original's
    // constants. The copy's own constants reach a material only once handConstants runs on it.
    for (const ShaderSkinnedMesh::Part &p : mesh->parts)
      copy->mesh->parts.push_back({p.mat, p.constants, p.boneIndices, {nullptr, 0}});
    copy_shader_mesh(mesh->mesh, copy->mesh->mesh);
  }
  if (source)
  {
    copy->source = new ShaderSkinnedMeshData;
    copy_shader_mesh_data(source->mesh, copy->source->mesh);
    copy_bones(source->bones, copy->source->bones);
    copy->source->parts = source->parts;
    copy->source->keptValue = source->keptValue;
  }
  return copy.release();
}

void ShaderSkinnedMeshResource::buildMesh(ShaderSkinnedMeshData *data, GlobalVertexDataCache *cache)
{
  if (!data)
    MVU_FATAL("no mesh data in ShaderSkinnedMeshResource::buildMesh!");
  // Cleared before the build, so that a fatal error that unwinds from it can't leave mesh pointing
  // at freed memory.
  delete mesh;
  mesh = nullptr;
  auto built = std::make_unique<ShaderSkinnedMesh>();
  built->build(*data, cache);
  mesh = built.release();
  delete source; // also when it was the data built from: the mesh holds copies of what it needs
  source = nullptr;
}

void ShaderSkinnedMeshResource::load(IGenLoad &stream, ShaderMaterialsLoader &loader, int flags, GlobalVertexDataCache *cache)
{
  const int n = stream.readInt();
  const int limit = Driver3d::get_driver_desc()->maxVsConsts;
  // Picks the last variant of the leading run that fits the limit, yet reads every requirement to
  // reach the blocks behind them. With a limit of 256 and requirements 100, 200, 300, 150, chosen
  // goes to 0, then 1, and stays there, since 150 follows a misfit.
  int chosen = -1;
  // Requirements are read one by one, so that a false count runs into the stream's end first.
  for (int i = 0; i < n; i++)
    if (stream.readInt() <= limit && chosen == i - 1)
      chosen = i;
  if (chosen < 0)
  {
    set_fatal_location("engine2/shaders/ShadersRes", 433);
    fatal_error("cannot find skin variant!");
  }
  for (int i = 0; i < n; i++)
  {
    const int length = stream.beginBlock();
    const int start = stream.tell();
    if (i == chosen)
    {
      auto data = std::make_unique<ShaderSkinnedMeshData>();
      data->load(stream, loader);
      // Read past its block, the record took bytes of what follows.
      if (stream.tell() - start > length)
        BAD_SKINNED_MESH("variant %d of %d bytes read %d", i, length, stream.tell() - start);
      if (flags & KEEP_SOURCE)
      {
        delete source;
        source = data.release();
      }
      else
        buildMesh(data.get(), cache);
    }
    stream.endBlock();
  }
}

ShaderSkinnedMeshResource *ShaderSkinnedMeshResource::makeFromStream(
  IGenLoad &stream, ShaderMaterialsLoader &loader, int flags, GlobalVertexDataCache *cache)
{
  auto res = std::make_unique<ShaderSkinnedMeshResource>();
  res->load(stream, loader, flags, cache);
  return res.release();
}

bool ShaderSkinnedMeshResource::replaceTexture(TextureId oldId, TextureId newId)
{
  // Two separate statements, because a single || over both calls would skip the mesh once the
  // source had a match.
  const bool inSource = source && source->mesh.replaceTexture(oldId, newId);
  const bool inMesh = mesh && mesh->mesh.replaceTexture(oldId, newId);
  return inSource || inMesh;
}
