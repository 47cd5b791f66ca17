// Triangle meshes: the cooked stream (writer and reader) and the shared Bullet tree of a mesh.
#include "nx_local.h"
#include <NxCooking.h>

// A full extent of 2e18 squares to 4e36, still below the float maximum of about 3.4e38.
static constexpr float MAX_COORDINATE = 1e18f;

namespace nx
{
// flat is computed from the members, which are declared before it and so already filled; the
// parameters v and i are moved from by then.
TriangleMeshImpl::TriangleMeshImpl(std::vector<btVector3> v, std::vector<int> i, std::vector<NxMaterialIndex> m)
  : vertices(std::move(v)), indices(std::move(i)), materials(std::move(m)), flat(flat_features(vertices, indices))
{
  // Bullet keeps pointers into both vectors instead of copying them, so neither may be resized
  // while the array lives. There must be at least one vertex to point at.
  array = std::make_unique<btTriangleIndexVertexArray>(int(indices.size() / 3), indices.data(), int(3 * sizeof(int)),
    int(vertices.size()), &vertices[0][0], int(sizeof(btVector3)));
  // Must come before the tree, whose constructor reads these premade bounds to set up its
  // quantization.
  set_mesh_bounds(*array);
  tree = std::make_unique<MeshTree>(*array);
}

TriangleMeshImpl::~TriangleMeshImpl() = default;

// Reads the fields in exactly the order NxCookTriangleMesh stores them. The caller owns the
// returned mesh.
TriangleMeshImpl *read_cooked_mesh(const NxStream &s)
{
  if (s.readDword() != NX_COOKED_MESH_TAG)
  {
    NX_ERROR("createTriangleMesh: not a cooked mesh");
    return nullptr;
  }
  NxU32 version = s.readDword(), flags = s.readDword(), nv = s.readDword(), nt = s.readDword();
  // Bit 0 of flags, a material list, is the only one known. The limit of 2^24 triangles keeps 3 *
  // nt at most 50331648, well inside 32 bits.
  if (version != NX_COOKED_MESH_VERSION || (flags & ~1u) || !nv || !nt || nv > (1u << 24) || nt > (1u << 24))
  {
    NX_ERROR("createTriangleMesh: bad cooked mesh header (version %u, flags %u, %u vertices, %u triangles)", version,
      flags, nv, nt);
    return nullptr;
  }
  // Grown as read: a false count runs into the stream's end before it costs the memory.
  std::vector<btVector3> vertices;
  for (NxU32 i = 0; i < nv; i++)
  {
    float p[3];
    s.readBuffer(p, sizeof(p));
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
    {
      NX_ERROR("createTriangleMesh: vertex %u is not finite", i);
      return nullptr;
    }
    // The collision tree quantizes over the mesh's extent, which must stay a finite number.
    if (std::fabs(p[0]) > MAX_COORDINATE || std::fabs(p[1]) > MAX_COORDINATE || std::fabs(p[2]) > MAX_COORDINATE)
    {
      NX_ERROR("createTriangleMesh: vertex %u is out of range", i);
      return nullptr;
    }
    vertices.emplace_back(p[0], p[1], p[2]);
  }
  std::vector<int> indices;
  for (NxU32 i = 0; i < 3 * nt; i++)
  {
    NxU32 index = s.readDword();
    if (index >= nv)
    {
      NX_ERROR("createTriangleMesh: index %u of triangle %u out of range", index, i / 3);
      return nullptr;
    }
    indices.push_back(int(index));
  }
  std::vector<NxMaterialIndex> materials;
  if (flags & 1)
  {
    for (NxU32 i = 0; i < nt; i++)
      materials.push_back(s.readWord());
    // The 16-bit materials are padded to a whole dword: 5 triangles take 6 words. Without this
    // read the end mark would be read two bytes early.
    if (nt & 1)
      s.readWord();
  }
  if (s.readDword() != NX_COOKED_MESH_END)
  {
    NX_ERROR("createTriangleMesh: cooked mesh has no end mark");
    return nullptr;
  }
  return new TriangleMeshImpl(std::move(vertices), std::move(indices), std::move(materials));
}
} // namespace nx

bool NxInitCooking(NxUserAllocator *, NxUserOutputStream *) { return true; }
void NxCloseCooking() {}

// Checks the description and the indices before the first store, so a refused mesh leaves the
// stream untouched.
bool NxCookTriangleMesh(const NxTriangleMeshDesc &desc, NxStream &stream)
{
  if (!desc.isValid())
    return false;
  const uint8_t *points = static_cast<const uint8_t *>(desc.points);
  const uint8_t *tris = static_cast<const uint8_t *>(desc.triangles);
  const bool small = desc.flags & NX_MF_16_BIT_INDICES;
  // Corner k of triangle t, widened to 32 bits. With 16-bit indices and a stride of 6, corner 1 of
  // triangle 2 lies at byte 14. The copy through memcpy allows strides that leave the indices
  // unaligned.
  auto index = [&](NxU32 t, int k) -> NxU32 {
    const uint8_t *p = tris + size_t(t) * desc.triangleStrideBytes;
    if (small)
    {
      NxU16 v;
      std::memcpy(&v, p + 2 * k, 2);
      return v;
    }
    NxU32 v;
    std::memcpy(&v, p + 4 * k, 4);
    return v;
  };
  for (NxU32 t = 0; t < desc.numTriangles; t++)
    for (int k = 0; k < 3; k++)
      if (index(t, k) >= desc.numVertices)
        return false;
  stream.storeDword(NX_COOKED_MESH_TAG).storeDword(NX_COOKED_MESH_VERSION).storeDword(desc.materialIndices ? 1 : 0);
  stream.storeDword(desc.numVertices).storeDword(desc.numTriangles);
  for (NxU32 i = 0; i < desc.numVertices; i++)
  {
    float p[3];
    // Only the first three floats of each point are taken; the stride skips whatever else the
    // caller interleaves.
    std::memcpy(p, points + size_t(i) * desc.pointStrideBytes, sizeof(p));
    stream.storeFloat(p[0]).storeFloat(p[1]).storeFloat(p[2]);
  }
  // Flipped normals are cooked in: the reader sees the winding it simulates.
  const bool flip = desc.flags & NX_MF_FLIPNORMALS;
  // Swapping the last two corners reverses the winding: (4, 5, 6) becomes (4, 6, 5). Triangles
  // keep their order, so the materials below still match them.
  for (NxU32 t = 0; t < desc.numTriangles; t++)
    stream.storeDword(index(t, 0)).storeDword(index(t, flip ? 2 : 1)).storeDword(index(t, flip ? 1 : 2));
  if (desc.materialIndices)
  {
    const uint8_t *m = static_cast<const uint8_t *>(desc.materialIndices);
    for (NxU32 t = 0; t < desc.numTriangles; t++)
    {
      NxMaterialIndex v;
      std::memcpy(&v, m + size_t(t) * desc.materialIndexStride, 2);
      stream.storeWord(v);
    }
    // Pads an odd count to a whole dword; the reader skips this word by the same test.
    if (desc.numTriangles & 1)
      stream.storeWord(0);
  }
  stream.storeDword(NX_COOKED_MESH_END);
  return true;
}
