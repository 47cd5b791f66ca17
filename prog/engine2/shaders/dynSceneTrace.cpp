// The ray test against the rigid meshes of a scene as an instance poses them: one-sided triangles
// read back from the vertex data, indices at their stored width, positions from the position channel.
#include <shaders/mvu_dynSceneRes.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_vertexChannels.h>

#include <3d/mvu_drv3dBuffers.h>
#include <debug/mvu_fatal.h>

#include <math.h>
#include <string.h>

namespace
{
// Holds references, not copies: shortening maxT through a const RayHit changes the variable
// traceRay's caller passed in. The referenced objects must outlive the ray.
struct RayHit
{
  const Point3 &from, &dir;
  float &maxT;
};

// Sign-bit tests, so that -0.0 counts as negative.
bool negative(float v) { return signbit(v); }

// Möller-Trumbore test with u and v left multiplied by det, so the one division waits until a hit
// is likely. With a=(0,0,0), b=(1,0,0), c=(0,1,0), from=(0.25,0.25,2) and dir=(0,0,-1), det is 1,
// u and v are 0.25 and t is 2. The distance counts in lengths of dir, which need not be a unit
// vector.
bool hit_triangle(const RayHit &ray, const Point3 &a, const Point3 &b, const Point3 &c, float &t)
{
  const Point3 e1 = b - a, e2 = c - a;
  const Point3 p = ray.dir % e2;
  const float det = e1 * p;
  // A positive det means the ray runs against e1 % e2. Back faces give a negative value and
  // edge-on ones about zero, so both end here, before the division.
  if (det < 0.000001f)
    return false;
  const Point3 s = ray.from - a;
  const float u = s * p;
  if (negative(u) || u > det)
    return false;
  const Point3 q = s % e1;
  const float v = ray.dir * q;
  if (negative(v) || u + v > det)
    return false;
  t = (e2 * q) / det;
  return t > 0 && t < ray.maxT;
}

// Copying through memcpy puts no alignment demand on the vertex address.
Point3 read_point(const uint8_t *at)
{
  float f[3];
  memcpy(f, at, sizeof(f));
  return Point3(f[0], f[1], f[2]);
}

// A packed normal keeps x in bits 16-23, y in 8-15 and z in 0-7, each mapped from 0..255 to -1..1:
// 0 gives -1, 255 gives 1 and 128 about 0.004.
Point3 read_normal(const uint8_t *at, int type)
{
  if (type == CHANNEL_FLOAT3)
    return read_point(at);
  uint32_t w;
  memcpy(&w, at, 4);
  return Point3(((w >> 16) & 0xFF) / 127.5f - 1, ((w >> 8) & 0xFF) / 127.5f - 1, (w & 0xFF) / 127.5f - 1);
}

// The element's buffers locked for reading; unlocked index buffer first.
class LockedElement
{
public:
  LockedElement(const ShaderMesh::RElem &e, int stride) : ib(e.vertexData->getIB()), vb(e.vertexData->getVB())
  {
    // Returning here leaves both lock flags false, so ok() fails and the destructor unlocks
    // nothing. Vertex data created without faces has no index buffer and ends here.
    if (!ib || !vb || e.numFace <= 0 || e.numVertex <= 0 || e.startIndex < 0 || e.startVertex < 0)
      return;
    wide = (ib->getFlags() & VBCF_INDEX32) != 0;
    const uint32_t width = wide ? 4 : 2;
    // Offsets and sizes are in bytes: startIndex 30 with 10 faces at 16 bits locks 60 bytes from
    // byte 60. Index 0 of the locked range is therefore the element's first index.
    ibLocked = wide ? ib->lock32(width * e.startIndex, 3 * width * e.numFace, &i32, VBLOCK_READONLY)
                    : ib->lock(width * e.startIndex, 3 * width * e.numFace, &i16, VBLOCK_READONLY);
    void *v = nullptr;
    vbLocked = vb->lock(uint32_t(e.startVertex) * stride, uint32_t(e.numVertex) * stride, &v, VBLOCK_READONLY);
    verts = static_cast<const uint8_t *>(v);
  }
  ~LockedElement()
  {
    // Each lock has its own flag, so if just one of the two succeeded, that one is still released.
    if (ibLocked)
      ib->unlock();
    if (vbLocked)
      vb->unlock();
  }
  bool ok() const { return ibLocked && vbLocked && verts && (wide ? i32 != nullptr : i16 != nullptr); }
  uint32_t index(int i) const { return wide ? i32[i] : i16[i]; }

  const uint8_t *verts = nullptr;

private:
  Ibuffer *ib;
  Vbuffer *vb;
  bool wide = false, ibLocked = false, vbLocked = false;
  uint16_t *i16 = nullptr;
  uint32_t *i32 = nullptr;
};

bool trace_element(const RayHit &ray, const ShaderMesh::RElem &e, const TMatrix &tm, Point3 &normal)
{
  int stride, normalOfs, normalType, posStride, posOfs, posType;
  if (!ShaderMesh::findChannel(e, CHANNEL_USAGE_NORMAL, 0, stride, normalOfs, normalType))
    return false;
  if (normalType != CHANNEL_FLOAT3 && normalType != CHANNEL_D3DCOLOR)
  {
    set_fatal_location("engine2/shaders/DynSceneRes", 1008);
    fatal_error("Invalid normal channel type");
  }
  // FLOAT4 positions pass because read_point takes just the first three floats. The stride must
  // match the buffer's, since it sets both the locked range and the step between vertices.
  if (!ShaderMesh::findChannel(e, CHANNEL_USAGE_POSITION, 0, posStride, posOfs, posType) ||
      (posType != CHANNEL_FLOAT3 && posType != CHANNEL_FLOAT4) || stride != e.vertexData->getStride())
    return false;
  LockedElement locked(e, stride);
  if (!locked.ok())
    return false;
  bool hit = false;
  for (int f = 0; f < e.numFace; f++)
  {
    uint32_t idx[3];
    Point3 corner[3];
    bool inside = true;
    for (int k = 0; k < 3 && inside; k++)
    {
      // Stored indices count from the start of the whole vertex buffer, while the lock begins at
      // startVertex. An index below startVertex wraps to a huge unsigned value, so the single
      // comparison rejects both ends: 98 - 100 becomes 4294967294.
      idx[k] = locked.index(3 * f + k) - uint32_t(e.startVertex);
      inside = idx[k] < uint32_t(e.numVertex);
      if (inside)
        corner[k] = tm * read_point(locked.verts + idx[k] * stride + posOfs);
    }
    float t;
    if (!inside || !hit_triangle(ray, corner[0], corner[1], corner[2], t))
      continue;
    // Shortening the ray makes later triangles, elements and nodes count only when nearer, so the
    // last hit accepted is the nearest.
    ray.maxT = t;
    hit = true;
    // The normal comes from the triangle's first corner, without interpolation, and is not
    // normalized here.
    normal = tm.transformDir(read_normal(locked.verts + idx[0] * stride + normalOfs, normalType));
  }
  return hit;
}
} // namespace

// Returns whether anything was hit nearer than the incoming maxT. On a miss, maxT and normal keep
// the caller's values.
bool DynamicRenderableSceneResource::traceRay(
  DynamicRenderableSceneInstance &inst, const Point3 &from, const Point3 &dir, float &maxT, Point3 &normal)
{
  const RayHit ray{from, dir, maxT};
  bool hit = false;
  for (const DynSceneNode &node : nodes)
    for (const DynSceneMeshRef<ShaderMeshResource> &m : node.meshes)
    {
      if (m.hidden || !m.resource || !m.resource->getMesh())
        continue;
      const TMatrix &tm = inst.getNodeTm(node.nodeId);
      ShaderMesh &mesh = *m.resource->getMesh();
      for (const Tab<ShaderMesh::RElem> *list : {&mesh.elems, &mesh.transElems})
        for (const ShaderMesh::RElem &e : *list)
          if (e.vertexData && trace_element(ray, e, tm, normal))
            hit = true;
    }
  return hit;
}
