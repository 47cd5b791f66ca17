#include "modelWriter.h"

#include <vertexDataWriter.h>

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

void append_shape(ModelShape &to, const ModelShape &from)
{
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
    bytes.insert(bytes.end(), size_t(channel_size(c.type)), 0);
    return;
  }
  if (c.type == CHANNEL_D3DCOLOR)
  {
    // Packed normals: each component mapped from -1..1 to 0..255.
    auto byte = [](float v) { return float(int((v + 1) * 127.5f + 0.5f)); };
    append_channel_value(bytes, c.type, byte(p->x), byte(p->y), byte(p->z), 255);
    return;
  }
  append_channel_value(bytes, c.type, p->x, p->y, p->z, 1);
}
} // namespace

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
      const bool real = v < int(shape.positions.size()) && c.usageIndex == 0;
      const Point3 *p = !real ? nullptr
                        : c.usage == CHANNEL_USAGE_POSITION ? &shape.positions[v]
                        : c.usage == CHANNEL_USAGE_NORMAL   ? &shape.normals[v]
                        : c.usage == CHANNEL_USAGE_TEXCOORD && size_t(v) < shape.uvs.size() ? &shape.uvs[v]
                                                            : nullptr;
      append_value(vd.vertexBytes, c, p);
    }
  for (uint32_t i : shape.indices)
    if (vd.vertexCount > 65536)
      vd.indices32.push_back(i);
    else
      vd.indices16.push_back(uint16_t(i));
  block.vertexData.push_back(vd);
  return int(block.vertexData.size() - 1);
}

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
