/*
 * Serialises a scene record into the byte layout of a given version, appending field after field
 * to one vector. The version thresholds decide which fields exist, and version 0 falls below all
 * of them, which gives the legacy form. scene_section_body reserves the lightmap offset table near
 * the start and fills it in at the end, when the position of each lightmap record is known.
 * Materials, vertex data and meshes are copied in as ready-made bytes, so their own form must
 * already suit the version.
 */
#include "sceneWriter.h"

#include "levelWriter.h"

#include <cstring>
#include <zlib.h>

namespace
{
constexpr uint32_t V_LODS = 0x20060201, V_LIMITS = 0x20060306, V_SCALE = 0x20060312, V_HIDE = 0x20060713,
                   V_LIGHTS = 0x20060926, V_DIR_SCALE = 0x20061207;
constexpr uint32_t KIND_BUMP = 0x504D5542, KIND_DUAL = 0x4C415544, KIND_TGA = 0x41475400;

void put_f(std::vector<uint8_t> &out, float v)
{
  uint32_t u;
  memcpy(&u, &v, 4);
  put_u32(out, u);
}
void put_bytes(std::vector<uint8_t> &out, const std::vector<uint8_t> &b) { out.insert(out.end(), b.begin(), b.end()); }

void put_node(std::vector<uint8_t> &out, uint32_t version, const SceneNodeRecord &n)
{
  // The length has a single byte, so a name can have at most 255 characters; an empty name is just
  // a zero byte.
  out.push_back(uint8_t(n.name.size()));
  out.insert(out.end(), n.name.begin(), n.name.end());
  for (float f : n.sphere)
    put_f(out, f);
  for (float f : n.box)
    put_f(out, f);
  put_f(out, n.visRange);
  if (version >= V_LIMITS)
    put_f(out, n.nearLimit), put_f(out, n.farLimit);
  out.push_back(n.sortOrder);
  out.push_back(n.fileFlags);
  put_u32(out, 0);
  put_u32(out, 1); // one unused 12-byte record in each array
  out.insert(out.end(), 12, 0);
  put_u32(out, 0);
  if (version >= V_LODS)
    out.push_back(uint8_t(n.lods.size()));
  for (size_t j = 0; j < n.lods.size(); j++)
  {
    // The stream runs mesh 0, distance 0, mesh 1, distance 1, mesh 2; too few distances make at()
    // throw.
    if (j > 0)
      put_f(out, n.lodDistances.at(j - 1));
    put_bytes(out, n.lods[j]);
  }
  // This block exists only between the two thresholds: 0x20060800 has it, while 0x20060926 has the
  // light record index instead.
  if (version >= V_HIDE && version < V_LIGHTS)
  {
    out.push_back(n.hide);
    put_u32(out, 2);
    out.insert(out.end(), 8, 0xAB);
  }
  if (version >= V_LIGHTS)
    put_u32(out, uint32_t(n.lightRecord));
}

// One DDS record: size, (versioned) an unused word and the zlib data, else the raw bytes.
void put_dds(std::vector<uint8_t> &out, bool versioned, const std::vector<uint8_t> &dds)
{
  // This is the size before compression; the length of the zlib data is not stored.
  put_u32(out, uint32_t(dds.size()));
  if (!versioned)
    return put_bytes(out, dds);
  put_u32(out, 0);
  put_bytes(out, zlib_bytes(dds));
}
} // namespace

std::vector<uint8_t> zlib_bytes(const std::vector<uint8_t> &raw)
{
  // size goes in as the worst-case capacity and comes back as the bytes used, to which out is then
  // cut.
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> out(size);
  compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9);
  out.resize(size);
  return out;
}

std::vector<uint8_t> scene_section_body(uint32_t version, const SceneBodyRecord &r)
{
  const bool versioned = version >= SCENE_FIRST_VERSIONED, dual = r.lightmapKind == KIND_DUAL;
  std::vector<uint8_t> out;
  if (version >= V_SCALE)
    put_f(out, r.lightmapScale);
  if (version >= V_DIR_SCALE)
    put_f(out, r.directionalLightmapScale);
  put_u32(out, r.lightmapKind);
  // Kept as an index, not a pointer, because out reallocates as it grows.
  const size_t table = out.size();
  out.resize(table + r.lightmaps.size() * (dual ? 8 : 4));

  // The delta changes only the stored count: three indices with a delta of -1 store 2, yet all
  // three follow.
  put_u32(out, uint32_t(int32_t(r.textureIndices.size()) + r.textureCountDelta));
  for (uint32_t i : r.textureIndices)
    put_u32(out, i);
  put_u32(out, 0);
  put_u32(out, uint32_t(int32_t(r.materials.size()) + r.materialCountDelta));
  for (const auto &m : r.materials)
    put_bytes(out, m);
  put_u32(out, uint32_t(r.vertexData.size()));
  std::vector<uint8_t> vdata;
  for (const auto &v : r.vertexData)
    put_bytes(vdata, v);
  // All blocks are compressed together as one stream. With no blocks nothing is written, not even
  // an empty zlib stream.
  put_bytes(out, versioned && !vdata.empty() ? zlib_bytes(vdata) : vdata);
  put_u32(out, uint32_t(int32_t(r.nodes.size()) + r.nodeCountDelta));
  for (const SceneNodeRecord &n : r.nodes)
    put_node(out, version, n);
  if (version >= V_LIGHTS)
  {
    put_u32(out, uint32_t(r.lightRecords.size()));
    for (const auto &l : r.lightRecords)
      for (uint32_t v : l)
        put_u32(out, v);
  }
  put_bytes(out, r.shadowData);

  auto set_offset = [&](size_t slot) {
    // Offsets count from the table's first byte, so a record at 500 with the table at 12 stores
    // 488. Call this right before appending the record.
    const uint32_t ofs = uint32_t(out.size() - table);
    memcpy(out.data() + table + slot * 4, &ofs, 4);
  };
  for (size_t i = 0; i < r.lightmaps.size(); i++)
  {
    const auto &lm = r.lightmaps[i];
    if (dual)
    {
      set_offset(2 * i);
      put_u32(out, 0xFFFFFFFF); // the first record of a pair is never read
    }
    set_offset(dual ? 2 * i + 1 : i);
    if (r.lightmapKind == KIND_BUMP)
    {
      // The components are compressed in every version here, the legacy one included.
      put_u32(out, 0), put_u32(out, 0), put_u32(out, 0);
      for (const auto &c : lm)
        put_dds(out, true, c);
    }
    else if (r.lightmapKind == KIND_TGA)
    {
      // A zero word stands where a DDS record has its size.
      put_u32(out, 0);
      if (versioned)
        put_u32(out, 0), put_bytes(out, zlib_bytes(lm.at(0)));
      else
        put_bytes(out, lm.at(0));
    }
    else
      put_dds(out, versioned, lm.at(0));
  }
  return out;
}

std::vector<uint8_t> scene_material_bytes(const SceneMaterialRecord &r)
{
  std::vector<uint8_t> out;
  out.push_back(uint8_t(r.className.size()));
  out.insert(out.end(), r.className.begin(), r.className.end());
  for (const float *c : {r.diffuse, r.ambient, r.specular, r.emissive})
    for (int i = 0; i < 4; i++)
      put_f(out, c[i]);
  put_f(out, 0.f); // power
  for (int32_t t : r.textures)
    put_u32(out, uint32_t(t));
  out.insert(out.end(), 32, 0);
  // Low byte first; the default -1 is stored as FF FF.
  out.push_back(uint8_t(r.lightmapIndex)), out.push_back(uint8_t(uint16_t(r.lightmapIndex) >> 8));
  out.push_back(3), out.push_back(0), out.push_back(0);
  put_u32(out, 0);
  put_u32(out, uint32_t(r.staticValues.size()));
  for (const auto &v : r.staticValues)
    out.insert(out.end(), v.begin(), v.end());
  return out;
}

std::vector<uint8_t> scene_material_bytes(const std::string &className, int staticValues)
{
  SceneMaterialRecord r;
  r.className = className;
  // resize zero-fills the new 16-byte values.
  r.staticValues.resize(size_t(staticValues));
  return scene_material_bytes(r);
}
