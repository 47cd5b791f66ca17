/*
 * Turns plain records into the byte form of model resources and writes sample files made from
 * them. The byte functions append fields in stored order to a new vector, and larger records join
 * the results of smaller ones: a block takes in material and vertex data bytes, while morph and
 * skin variant records end with a mesh record. Indices are written as given with no range check,
 * so a sample can hold references that do not resolve. The order of the writes is the format
 * itself.
 */
#include "materialsBlockWriter.h"

#include "shaderMeshWriter.h"

#include <byteWriter.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{
void append(std::vector<uint8_t> &out, const std::vector<uint8_t> &bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
} // namespace

std::vector<uint8_t> material_record_bytes(const MaterialRecord &r)
{
  std::vector<uint8_t> out;
  // The length is stored in one byte, so a longer name is cut: 300 characters give the length 255
  // and the first 255 characters.
  const size_t n = r.className.size() < 255 ? r.className.size() : 255;
  out.push_back(uint8_t(n));
  out.insert(out.end(), r.className.begin(), r.className.begin() + long(n));
  for (float c : r.colours)
    put_f32(out, c);
  for (int32_t t : r.textures)
    put_i32(out, t);
  for (int32_t e : r.extra)
    put_i32(out, e);
  // The index takes two bytes, low byte first, and the second one extends the sign: -1 becomes FF
  // FF and 5 becomes 05 00.
  out.push_back(uint8_t(r.lightmapIndex));
  out.push_back(uint8_t(r.lightmapIndex < 0 ? 0xFF : 0));
  out.push_back(r.lightmapUsage);
  out.push_back(r.lightmapUsageIndex);
  out.push_back(r.lighting);
  put_i32(out, r.flags);
  // Counts groups of four floats, not single floats: one colour gives 1, followed by 16 bytes.
  put_i32(out, int32_t(r.values.size()));
  for (const std::array<float, 4> &v : r.values)
    for (float f : v)
      put_f32(out, f);
  return out;
}

std::vector<uint8_t> materials_block_bytes(const MaterialsBlockRecord &r)
{
  std::vector<uint8_t> out;
  put_i32(out, int32_t(r.textures.size()));
  for (const std::string &name : r.textures)
  {
    const size_t n = name.size() < 255 ? name.size() : 255;
    out.push_back(uint8_t(n));
    out.insert(out.end(), name.begin(), name.begin() + long(n));
  }
  put_i32(out, int32_t(r.materials.size()));
  for (const MaterialRecord &m : r.materials)
    append(out, material_record_bytes(m));
  put_i32(out, int32_t(r.vertexData.size()));
  for (const VertexDataRecord &v : r.vertexData)
    append(out, vertex_data_bytes(v));
  return out;
}

std::vector<uint8_t> morph_mesh_bytes(const std::vector<int32_t> &channels, float first, float second,
  const ShaderMeshRecord &mesh)
{
  std::vector<uint8_t> out;
  put_i32(out, int32_t(channels.size()));
  for (int32_t c : channels)
    put_i32(out, c);
  put_f32(out, first);
  put_f32(out, second);
  append(out, shader_mesh_data_bytes(mesh));
  return out;
}

std::vector<uint8_t> skin_variant_bytes(const SkinVariantRecord &v, const ShaderMeshRecord &mesh)
{
  std::vector<uint8_t> out;
  put_i32(out, int32_t(v.bones.size()));
  for (const SkinVariantRecord::Bone &b : v.bones)
  {
    for (float f : b.bind)
      put_f32(out, f);
    put_i32(out, b.node);
  }
  put_i32(out, int32_t(v.parts.size()));
  for (const SkinVariantRecord::Part &p : v.parts)
  {
    // The count takes four bytes but each bone index only one. A part without bones writes a zero
    // count and goes straight on to its material.
    put_i32(out, int32_t(p.boneIndices.size()));
    append(out, p.boneIndices);
    put_i32(out, p.material);
  }
  put_i32(out, v.keptValue);
  append(out, shader_mesh_data_bytes(mesh));
  return out;
}

std::vector<uint8_t> skinned_mesh_bytes(const std::vector<int32_t> &requirements, const std::vector<std::vector<uint8_t>> &variants)
{
  std::vector<uint8_t> out;
  // Only this count is stored, none for the variants, so the caller has to pass one variant for
  // each requirement.
  put_i32(out, int32_t(requirements.size()));
  for (int32_t r : requirements)
    put_i32(out, r);
  for (const std::vector<uint8_t> &v : variants)
  {
    put_i32(out, int32_t(v.size()));
    append(out, v);
  }
  return out;
}

int write_mesh_resource_corpus(const char *folder)
{
  mkdir(folder, 0777);
  // A square (vertices 0..3) and a second one (4..7) in one block, two "flat" materials.
  VertexDataRecord vd;
  vd.channels = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}};
  vd.vertexCount = 8;
  vd.faceCount = 4;
  vd.elementCount = 2;
  vd.stride = 12;
  vd.indices16 = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
  // Lays the vertices out on a grid two wide: vertex 5 lands at (1, 2, 0.5). Three floats each
  // make the stride of 12.
  for (int v = 0; v < 8; v++)
    append_channel_value(vd.vertexBytes, CHANNEL_FLOAT3, float(v & 1), float(v >> 1), 0.5f);
  MaterialsBlockRecord block;
  block.textures = {"./tex", "plain", ""};
  MaterialRecord red, green;
  red.className = green.className = "flat";
  red.textures[0] = 0;
  // Index 7 lies past the three texture names, so the samples also hold a texture reference out of
  // range.
  green.textures[0] = 7;
  red.values = {{1, 0, 0, 1}};
  green.values = {{0, 1, 0, 1}};
  block.materials = {red, green};
  block.vertexData = {vd};

  ShaderMeshRecord empty, one, two;
  one.elems = {{0, 0, 0, 0, 4, 0, 2}};
  two.elems = {{0, 0, 0, 0, 4, 0, 2}};
  // Takes material 1, vertices 4..7 and two faces starting at index 6, which is the second square.
  two.transElems = {{1, 0, 1, 4, 4, 6, 2}};
  SkinVariantRecord skin;
  skin.bones.resize(2);
  skin.parts = {{{1, 0}, 0}, {{}, 1}};
  // Each input: the block, then a rigid, a morph and a skinned record, each after its kind byte.
  const std::vector<uint8_t> morph = morph_mesh_bytes({0, 1}, 0.5f, 1, one);
  // The second variant is three bare bytes, too short even for a bone count, behind a length that
  // is correct for it.
  const std::vector<uint8_t> skinned = skinned_mesh_bytes({40, 300}, {skin_variant_bytes(skin, two), {1, 2, 3}});
  int n = 0, i = 0;
  // Only the rigid record differs between the files; the morph and skinned bytes are built once
  // and shared.
  for (const ShaderMeshRecord *r : {&empty, &one, &two})
  {
    std::vector<uint8_t> bytes = materials_block_bytes(block);
    bytes.push_back(0);
    append(bytes, shader_mesh_data_bytes(*r));
    bytes.push_back(1);
    append(bytes, morph);
    bytes.push_back(2);
    append(bytes, skinned);
    const std::string path = std::string(folder) + "/res" + std::to_string(i++);
    n += write_bytes_file(path.c_str(), bytes) ? 1 : 0;
  }
  return n;
}
