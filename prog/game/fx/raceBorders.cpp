/*
 * Builds upright wall strips from track segments and draws them through a dynamic buffer. The size
 * has to be set before addBorder, which fixes positions and u from it, and setShader has to run
 * before render once there is geometry. Each segment passes its corners through addVertex, which
 * merges shared ones, appends six indices and lets walkU adjust u back along the connected strip.
 * The quad search, the u walk and the chunked drawing all rely on those groups of six with their
 * fixed slot order. Geometry piles up until clear.
 */
#include "raceBorders.h"

#include <3d/mvu_baseTexture.h>
#include <debug/mvu_fatal.h>
#include <shaders/mvu_dynShaderBuf.h>
#include <shaders/mvu_shElement.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>

#include <math.h>

namespace
{
// Scales by 256 so that each byte value covers an equal share: 0.5 gives 128 and 0.999 gives 255.
// Exactly 1 is caught before, since 256 does not fit in a byte.
uint8_t byte_of(float v) { return v <= 0 ? 0 : v >= 1 ? 255 : uint8_t(floorf(v * 256.f)); }

float len_sq(const Point3 &p) { return p * p; }

template <class T>
void release_ref(T *&p)
{
  // The member is cleared before the reference is dropped, so nothing that runs during delRef can
  // find the old pointer in it.
  if (T *x = p)
  {
    p = nullptr;
    x->delRef();
  }
}
} // namespace

// The channels have to match RaceBorderVertex in order and size, 12 + 4 + 8 = 24 bytes, because
// render hands the vertices over as raw memory.
RaceBorders::RaceBorders() :
  channels{{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}, {CHANNEL_D3DCOLOR, CHANNEL_USAGE_NORMAL, 0},
    {CHANNEL_FLOAT2, CHANNEL_USAGE_TEXCOORD, 0}}
{
}

RaceBorders::~RaceBorders()
{
  // Releases the texture that setShader took, not the one in texture, which a later setTexture may
  // have changed.
  if (acquired != BAD_TEXTUREID)
    texmgr_release(acquired);
  release_ref(element);
  release_ref(material);
}

void RaceBorders::setShader(const char *shaderName, const Color4 &colour)
{
  MaterialData data;
  data.setClassName(shaderName);
  data.diffuse = colour;
  data.emissive = colour;
  if (texture != BAD_TEXTUREID)
  {
    data.textures[0] = texture;
    // The new texture is acquired before the old one is released, and an unchanged one is skipped,
    // so repeated calls do not pile up references.
    if (acquired != texture)
    {
      if (BaseTexture *t = texmgr_acquire(texture))
        t->setAddress(1);
      if (acquired != BAD_TEXTUREID)
        texmgr_release(acquired);
      acquired = texture;
    }
  }
  ShaderMaterial *m = new_shader_material(data);
  if (!m)
    MVU_FATAL("race borders - shader '%s' not found!", shaderName);
  // The new reference comes before the old one is dropped, so this holds even if both pointers are
  // the same material. The element below follows the same order.
  m->addRef();
  release_ref(material);
  material = m;
  if (!material->checkChannels(channels, 3))
    MVU_FATAL("race borders - invalid channels for shader '%s'!", material->getShaderClassName());
  ShaderElement *e = material->makeElem();
  e->addRef();
  release_ref(element);
  element = e;
}

void RaceBorders::setTexture(const char *name) { texture = texmgr_add(name); }

void RaceBorders::clear()
{
  vertices.clear();
  indices.clear();
}

// Returns the first vertex closer than 0.1 (0.01 is the squared distance) or appends a new one. A
// found vertex keeps its own u, v and normal, and the arguments are dropped. The height must
// therefore be at least 0.1, or the top corner merges with the bottom one.
int RaceBorders::addVertex(const Point3 &pos, float u, float v, E3DCOLOR normal)
{
  for (size_t i = 0; i < vertices.size(); i++)
    if (len_sq(vertices[i].pos - pos) < 0.01f)
      return int(i);
  // Capacity grows in steps of eight: at 8 vertices it becomes (8 / 8 + 1) * 8 = 16.
  if (vertices.size() == vertices.capacity())
    vertices.reserve((vertices.size() / 8 + 1) * 8);
  vertices.push_back({pos, normal, u, v});
  return int(vertices.size()) - 1;
}

// The wall stands on p0 to p1. The points q0, q1 and c add no geometry: q0 to q1 gives the side
// vector, and together with c they decide which way the quad is wound.
void RaceBorders::addBorder(const Point3 &p0, const Point3 &p1, const Point3 &q0, const Point3 &q1, const Point3 &c)
{
  const Point3 d = (q1 - q0).normalized();
  const Point3 s = Point3(-d.z, 0, d.x).normalized();
  // Maps -1..1 to a byte: -1 gives 0, 0 gives 128 and 1 gives 255. The side vector is horizontal,
  // so the middle byte is 128.
  const E3DCOLOR n(byte_of((s.x + 1) / 2), byte_of((s.y + 1) / 2), byte_of((s.z + 1) / 2), 0x80);
  // The wall's length in texture repeats. A length of 10 with unit 4 gives 2.5, so u runs from
  // -1.5 at p0 to 1 at p1 before walkU adjusts it.
  const float D = (p1 - p0).length() / unit;
  const Point3 up(0, height, 0);
  const size_t before = vertices.size();
  int A = addVertex(p0, 1 - D, 0, n), B = addVertex(p0 + up, 1 - D, 1, n);
  int C1 = addVertex(p1, 1, 0, n), D1 = addVertex(p1 + up, 1, 1, n);
  // All four corners known: a segment added before, or the one closing a loop (drawn).
  if (vertices.size() == before && hasQuad(A, B, C1, D1))
    return;

  // In the ground plane, a leads into c, b leads out of it and m points from c to the middle of
  // the wall. k1 tells which way the path bends, k2 on which side the wall stands, and the cosines
  // e1 and e2 settle walls inside the bend. On a straight path along z, k1 is false and e1 is 1,
  // so a wall at +x is swapped and one at -x is not.
  const Point3 a = (c - q0).normalized(), b = (q1 - c).normalized(), m = ((p0 + p1) * 0.5f - c).normalized();
  auto vert = [](const Point3 &f, const Point3 &g) { return f.z * g.x - f.x * g.z; };
  const bool k1 = vert(a, b) > 0, k2 = vert(a, m) > 0;
  const float e1 = a * b, e2 = a * m;
  if ((k1 && k2 && e1 > e2) || (!k1 && (k2 || !(e2 <= e1))))
  {
    // Swapping bottom and top at both ends reverses the winding, while the end corners stay in the
    // slots that walkU reads.
    std::swap(A, B);
    std::swap(C1, D1);
  }
  // Slots 0 and 1 hold the corners at p0, slots 2 and 4 those at p1; slots 3 and 5 repeat 1 and 2.
  const int quad[6] = {A, B, C1, B, D1, C1};
  indices.insert(indices.end(), quad, quad + 6);
  walkU(quad[2]);
  walkU(quad[4]);
}

bool RaceBorders::hasQuad(int a, int b, int c, int d) const
{
  // Slots 0, 1, 2 and 4 are the four distinct corners, and their order is ignored, so a quad is
  // found with either winding.
  auto in = [&](size_t q, int v) { return indices[q] == v || indices[q + 1] == v || indices[q + 2] == v || indices[q + 4] == v; };
  for (size_t q = 0; q + 6 <= indices.size(); q += 6)
    if (in(q, a) && in(q, b) && in(q, c) && in(q, d))
      return true;
  return false;
}

// Carries u back along the chain of quads that ends at vertex from, one diagonal at a time.
void RaceBorders::walkU(int from)
{
  // A closed loop would walk round for ever: at most one step per quad.
  size_t limit = indices.size() / 6 + 1;
  for (int v = from; limit--;)
  {
    // From an end corner the walk crosses to the start corner of the other row: slot 2 leads to
    // slot 1, slot 4 to slot 0. That corner may in turn be the end of an earlier quad, where the
    // walk goes on.
    int partner = -1;
    for (size_t q = 0; q + 6 <= indices.size() && partner < 0; q += 6)
      if (indices[q + 2] == v)
        partner = indices[q + 1];
      else if (indices[q + 4] == v)
        partner = indices[q];
    if (partner < 0 || partner == v)
      return;
    // With u 1 at the end corner, a diagonal of 5 and unit 2, the start corner gets 1 - 2.5 =
    // -1.5. The next step counts on from this value.
    vertices[partner].u = vertices[v].u - (vertices[v].pos - vertices[partner].pos).length() / unit;
    v = partner;
  }
}

void RaceBorders::render()
{
  // Without geometry nothing is needed, so a missing shader becomes fatal only once there is
  // something to draw.
  if (vertices.empty() || indices.empty())
    return;
  if (!element)
    MVU_FATAL("no element");
  shadermesh_reset_state();
  DynamicShadersBuffer buffer(channels, 3, MAX_VERTS, MAX_FACES);
  buffer.setCurrentShader(element);
  const int faces = int(indices.size() / 3);
  if (int(vertices.size()) <= MAX_VERTS && faces <= MAX_FACES)
    buffer.addFaces(vertices.data(), int(vertices.size()), indices.data(), faces);
  else
  {
    // More segments than one batch holds: chunks of whole segments, each with its own vertices.
    std::vector<int> remap(vertices.size(), -1);
    std::vector<RaceBorderVertex> chunkVerts;
    std::vector<int> chunkIdx;
    auto flushChunk = [&] {
      buffer.addFaces(chunkVerts.data(), int(chunkVerts.size()), chunkIdx.data(), int(chunkIdx.size() / 3));
      // Chunk vertices are numbered from 0 again, so an old entry would point at a vertex of the
      // chunk just sent.
      for (int &r : remap)
        r = -1;
      chunkVerts.clear();
      chunkIdx.clear();
    };
    for (size_t q = 0; q < indices.size(); q += 6)
    {
      // Checked ahead of a whole segment, which needs six indices and at most four new vertices,
      // so no quad is split. The face limit allows 4096 / 2 = 2048 segments per chunk.
      if (chunkIdx.size() + 6 > size_t(MAX_FACES) * 3 || chunkVerts.size() + 4 > size_t(MAX_VERTS))
        flushChunk();
      for (size_t k = q; k < q + 6; k++)
      {
        int &r = remap[indices[k]];
        if (r < 0)
        {
          r = int(chunkVerts.size());
          chunkVerts.push_back(vertices[indices[k]]);
        }
        chunkIdx.push_back(r);
      }
    }
    if (!chunkIdx.empty())
      flushChunk();
  }
  buffer.flush();
  buffer.close();
  shadermesh_end_render();
}
