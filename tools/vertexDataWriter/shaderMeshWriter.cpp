/*
 * Writes a mesh as two lists of element records, the plain ones first and the trans ones second,
 * and builds sample files from it. Both lists go through one helper, so they share a layout, and
 * an empty list is still written as a zero count.
 */
#include "shaderMeshWriter.h"

#include "vertexDataWriter.h"

#include <byteWriter.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace
{
void put_list(std::vector<uint8_t> &out, const std::vector<ShaderMeshRecord::Elem> &list)
{
  // Each element adds seven 32-bit values, so a list of two is its count and then 14 values.
  put_i32(out, int32_t(list.size()));
  for (const ShaderMeshRecord::Elem &e : list)
    for (int32_t v : {e.material, e.vertexData, e.ordinal, e.startVertex, e.numVertex, e.startIndex, e.numFace})
      put_i32(out, v);
}
} // namespace

std::vector<uint8_t> shader_mesh_data_bytes(const ShaderMeshRecord &record)
{
  std::vector<uint8_t> out;
  put_list(out, record.elems);
  put_list(out, record.transElems);
  return out;
}

int write_shader_mesh_corpus(const char *folder)
{
  mkdir(folder, 0777);
  // Two squares of two triangles each in one block: vertices 0..3 and 4..7.
  VertexDataRecord vd;
  vd.channels = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}};
  vd.vertexCount = 8;
  vd.faceCount = 4;
  vd.elementCount = 2;
  vd.indices16 = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
  for (int v = 0; v < 8; v++)
    append_channel_value(vd.vertexBytes, CHANNEL_FLOAT3, float(v), float(v + 1), 0);
  vd.stride = 12;
  // The vertex data is the same in all samples, so its bytes are made once and copied in front of
  // each mesh.
  const std::vector<uint8_t> prefix = vertex_data_bytes(vd);

  ShaderMeshRecord one, two, trans;
  one.elems = {{0, 0, 0, 0, 4, 0, 2}};
  two.elems = {{0, 0, 0, 0, 4, 0, 2}, {1, 0, 1, 4, 4, 6, 2}};
  // Leaves the first list empty, so this mesh stream begins with a zero count before its single
  // trans element.
  trans.transElems = {{0, 0, 1, 4, 4, 6, 2}};
  int n = 0, i = 0;
  for (const ShaderMeshRecord *r : {&one, &two, &trans})
  {
    std::vector<uint8_t> bytes = prefix;
    const std::vector<uint8_t> mesh = shader_mesh_data_bytes(*r);
    bytes.insert(bytes.end(), mesh.begin(), mesh.end());
    const std::string path = std::string(folder) + "/mesh" + std::to_string(i++);
    n += write_bytes_file(path.c_str(), bytes) ? 1 : 0;
  }
  return n;
}
