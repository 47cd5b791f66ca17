/*
 * Makes simple solids as triangle lists and turns them into the vertex data and mesh records of a
 * model. Shapes hold positions, normals and indices; add_shape_vertex_data packs them by a channel
 * layout into the materials block and returns an index, which whole_block_mesh then uses to draw
 * the entire entry with one material. Shapes can be joined with append_shape before packing.
 */
#include "modelWriter.h"

#include <vertexDataWriter.h>

#include <algorithm>
#include <cmath>

// Gives each of the six sides its own four corners, 24 vertices and 36 indices in all, so that
// normals stay flat across edges. lo must not exceed hi on any axis, or the normals on that axis
// point inwards.
ModelShape box_shape(const Point3 &lo, const Point3 &hi)
{
  ModelShape s;
  // Per axis and side: the outward normal and two in-face axes u, v with u x v along the normal.
  for (int axis = 0; axis < 3; axis++)
    for (int side = 0; side < 2; side++)
    {
      Point3 n(0, 0, 0);
      n[axis] = side ? 1.f : -1.f;
      const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
      const uint32_t base = uint32_t(s.positions.size());
      // Bit 0 of k picks the side along u and bit 1 along v, so corners 0, 1, 3, 2 go round the
      // square.
      for (int k = 0; k < 4; k++)
      {
        Point3 p;
        p[axis] = side ? hi[axis] : lo[axis];
        p[ua] = (k & 1) ? hi[ua] : lo[ua];
        p[va] = (k & 2) ? hi[va] : lo[va];
        s.positions.push_back(p);
        s.normals.push_back(n);
      }
      // u x v is +axis: counter-clockwise seen from +axis for the high side, mirrored for the low.
      static const uint32_t HIGH[6] = {0, 1, 3, 0, 3, 2}, LOW[6] = {0, 3, 1, 0, 2, 3};
      for (uint32_t i : side ? HIGH : LOW)
        s.indices.push_back(base + i);
    }
  return s;
}

namespace
{
// One flat triangle, wound so that its front faces along the normal.
void add_flat_triangle(ModelShape &s, Point3 a, Point3 b, Point3 c, const Point3 &normal)
{
  // % is the cross product and * the dot product: a negative result means the triangle faces away
  // from the normal, and swapping two corners turns it.
  if (((b - a) % (c - a)) * normal < 0)
    std::swap(b, c);
  const uint32_t base = uint32_t(s.positions.size());
  for (const Point3 &p : {a, b, c})
    s.positions.push_back(p), s.normals.push_back(normal);
  for (uint32_t k = 0; k < 3; k++)
    s.indices.push_back(base + k);
}
} // namespace

// Extrudes a profile along an axis, with x and y of the profile on the next two axes in cyclic
// order. Bad arguments give an empty shape. The caps are fans from the first point, so the profile
// should be convex. A square gives 8 side and 4 cap triangles, each with its own three vertices.
ModelShape prism_shape(int axis, float from, float to, std::vector<Point2> profile)
{
  ModelShape s;
  if (axis < 0 || axis > 2 || profile.size() < 3 || !(to > from))
    return s;
  // The sum is twice the signed area, positive for counter-clockwise: a unit square gives 2.
  float area = 0;
  for (size_t i = 0; i < profile.size(); i++)
  {
    const Point2 &a = profile[i], &b = profile[(i + 1) % profile.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (!(std::fabs(area) > 1e-9f))
    return s;
  // The outward normals below rely on counter-clockwise order; profile is a copy, so the caller's
  // points keep theirs.
  if (area < 0)
    std::reverse(profile.begin(), profile.end());
  const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
  auto point = [&](const Point2 &p, float w) {
    Point3 r;
    r[axis] = w, r[ua] = p.x, r[va] = p.y;
    return r;
  };
  Point3 up(0, 0, 0);
  up[axis] = 1;
  for (size_t i = 0; i < profile.size(); i++)
  {
    const Point2 &a = profile[i], &b = profile[(i + 1) % profile.size()];
    Point3 out(0, 0, 0); // counter-clockwise: outward is the edge turned clockwise
    // For a square's bottom edge from (0, 0) to (1, 0) this gives (0, -1), away from the inside.
    out[ua] = b.y - a.y, out[va] = a.x - b.x;
    // A repeated point makes an edge of length zero, which has no direction to normalise.
    if (!(out.length() > 0))
      continue;
    out = out.normalized();
    add_flat_triangle(s, point(a, from), point(b, from), point(b, to), out);
    add_flat_triangle(s, point(a, from), point(b, to), point(a, to), out);
  }
  for (size_t i = 1; i + 1 < profile.size(); i++)
  {
    add_flat_triangle(s, point(profile[0], to), point(profile[i], to), point(profile[i + 1], to), up);
    add_flat_triangle(s, point(profile[0], from), point(profile[i], from), point(profile[i + 1], from), up * -1.f);
  }
  return s;
}

// Approximates the circle by a regular polygon and leaves the rest, including the check of from
// and to, to prism_shape. The sides are therefore flat-shaded. Fewer than 3 or more than 64 sides,
// or a radius not above 0, give an empty shape.
ModelShape cylinder_shape(int axis, float from, float to, const Point2 &centre, float radius, int sides)
{
  if (sides < 3 || sides > 64 || !(radius > 0))
    return ModelShape();
  std::vector<Point2> ring;
  for (int k = 0; k < sides; k++)
  {
    const float a = float(2 * M_PI) * float(k) / float(sides);
    ring.push_back(Point2(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)));
  }
  return prism_shape(axis, from, to, ring);
}

void append_shape(ModelShape &to, const ModelShape &from)
{
  // Taken before the insert, as the offset for the new indices: after 24 vertices, index 3 becomes
  // 27. from must be a different object, since to grows while from is read.
  const uint32_t base = uint32_t(to.positions.size());
  to.positions.insert(to.positions.end(), from.positions.begin(), from.positions.end());
  to.normals.insert(to.normals.end(), from.normals.begin(), from.normals.end());
  for (uint32_t i : from.indices)
    to.indices.push_back(base + i);
}

std::vector<ShaderChannel> position_normal_layout()
{
  return {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}, {CHANNEL_FLOAT3, CHANNEL_USAGE_NORMAL, 0}};
}

namespace
{
// The sizes have to agree with the bytes append_channel_value writes, because the stride is summed
// from them. Types not listed count as 16 bytes.
int channel_size(int type)
{
  switch (type)
  {
    case CHANNEL_FLOAT1: case CHANNEL_D3DCOLOR: case CHANNEL_UBYTE4: case CHANNEL_SHORT2: return 4;
    case CHANNEL_FLOAT2: case CHANNEL_SHORT4: return 8;
    case CHANNEL_FLOAT3: return 12;
    default: return 16;
  }
}

void append_value(std::vector<uint8_t> &bytes, const ShaderChannel &c, const Point3 *p)
{
  if (!p)
  {
    // A channel without a source still fills its full size, so later channels and vertices keep
    // their offsets.
    bytes.insert(bytes.end(), size_t(channel_size(c.type)), 0);
    return;
  }
  if (c.type == CHANNEL_D3DCOLOR)
  {
    // Packed normals: each component mapped from -1..1 to 0..255.
    auto byte = [](float v) { return float(int((v + 1) * 127.5f + 0.5f)); };
    // -1 becomes 0, 0 becomes 128 and 1 becomes 255.
    append_channel_value(bytes, c.type, byte(p->x), byte(p->y), byte(p->z), 255);
    return;
  }
  append_channel_value(bytes, c.type, p->x, p->y, p->z, 1);
}
} // namespace

// Packs the shape vertex by vertex in layout order and returns the new entry's index in the block.
// padTo raises the vertex count with zero-filled vertices that no face uses, so a 24-vertex box
// padded to 70000 gets 32-bit indices. normals must be as long as positions when the layout has a
// normal channel; uvs may be shorter.
int add_shape_vertex_data(MaterialsBlockRecord &block, const ModelShape &shape, const std::vector<ShaderChannel> &layout, int padTo)
{
  VertexDataRecord vd;
  vd.channels = layout;
  vd.vertexCount = int(shape.positions.size()) > padTo ? int(shape.positions.size()) : padTo;
  vd.faceCount = int(shape.indices.size() / 3);
  vd.elementCount = 1;
  for (const ShaderChannel &c : layout)
    vd.stride += channel_size(c.type);
  for (int v = 0; v < vd.vertexCount; v++)
    for (const ShaderChannel &c : layout)
    {
      // Padding vertices and channels with a usage index above 0 have no source and are written as
      // zeros.
      const bool real = v < int(shape.positions.size()) && c.usageIndex == 0;
      const Point3 *p = !real ? nullptr
                        : c.usage == CHANNEL_USAGE_POSITION ? &shape.positions[v]
                        : c.usage == CHANNEL_USAGE_NORMAL   ? &shape.normals[v]
                        : c.usage == CHANNEL_USAGE_TEXCOORD && size_t(v) < shape.uvs.size() ? &shape.uvs[v]
                                                            : nullptr;
      append_value(vd.vertexBytes, c, p);
    }
  // With 65536 vertices the highest index is 65535, which still fits 16 bits; one more vertex
  // switches the whole list to 32.
  for (uint32_t i : shape.indices)
    if (vd.vertexCount > 65536)
      vd.indices32.push_back(i);
    else
      vd.indices16.push_back(uint16_t(i));
  block.vertexData.push_back(vd);
  return int(block.vertexData.size() - 1);
}

// The counts are copied from the entry, so vertexData must be a valid index and the entry complete
// by now. material is stored unchecked.
ShaderMeshRecord whole_block_mesh(const MaterialsBlockRecord &block, int vertexData, int material, bool transparent)
{
  const VertexDataRecord &vd = block.vertexData[size_t(vertexData)];
  ShaderMeshRecord m;
  ShaderMeshRecord::Elem e;
  e.material = material;
  e.vertexData = vertexData;
  e.numVertex = vd.vertexCount;
  e.numFace = vd.faceCount;
  (transparent ? m.transElems : m.elems).push_back(e);
  return m;
}
