// Writer of a scene section's body (what follows the version and lightmap count framing of
// scene_section_payload): scales, lightmap kind and offset table, texture table, materials, vertex
// data, nodes with their LOD meshes, light records, shadow data and the lightmap records, each in
// the form of the given version. Materials, vertex data and meshes come as their stream bytes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SceneNodeRecord
{
  std::string name;
  float sphere[4] = {0, 0, 0, 1}; // centre, radius
  float box[6] = {-1, -1, -1, 1, 1, 1};
  float visRange = 100, nearLimit = -1, farLimit = -1;
  uint8_t sortOrder = 0, fileFlags = 0;
  std::vector<std::vector<uint8_t>> lods; // mesh streams; LOD count = size (at least one)
  std::vector<float> lodDistances;        // for LODs 1.. (not squared)
  uint8_t hide = 0;
  int32_t lightRecord = -1;
};

struct SceneBodyRecord
{
  float lightmapScale = 10, directionalLightmapScale = 10;
  uint32_t lightmapKind = 0x53444400; // \0DDS
  // One entry per lightmap: the DDS data (five components for BUMP; a TGA image for \0TGA).
  std::vector<std::vector<std::vector<uint8_t>>> lightmaps;
  std::vector<uint32_t> textureIndices;
  std::vector<std::vector<uint8_t>> materials, vertexData;
  std::vector<SceneNodeRecord> nodes;
  std::vector<std::array<uint32_t, 10>> lightRecords;
  std::vector<uint8_t> shadowData = {0, 0, 0, 0};
  int32_t textureCountDelta = 0, materialCountDelta = 0, nodeCountDelta = 0; // a count that lies by this much
};

// Zlib-wrapped bytes.
std::vector<uint8_t> zlib_bytes(const std::vector<uint8_t> &raw);
// The body for scene_section_payload(version, record.lightmaps.size(), body); version 0 is the legacy form.
std::vector<uint8_t> scene_section_body(uint32_t version, const SceneBodyRecord &record);
// A material in its stream form: colours, texture slots as stored indices (into the scene's
// texture table), the lightmap index and the static values (16 bytes each, in class order).
struct SceneMaterialRecord
{
  std::string className;
  float diffuse[4] = {1, 1, 1, 1}, ambient[4] = {1, 1, 1, 1}, specular[4] = {1, 1, 1, 1}, emissive[4] = {1, 1, 1, 1};
  int32_t textures[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int16_t lightmapIndex = -1;
  std::vector<std::array<uint8_t, 16>> staticValues;
};
std::vector<uint8_t> scene_material_bytes(const SceneMaterialRecord &record);
// White colours, no textures, no lightmap and staticValues zero values.
std::vector<uint8_t> scene_material_bytes(const std::string &className, int staticValues = 0);

// A node mesh of one quad: element vertices quad * 4 .. + 4 and indices quad * 6 .. + 6 of the given
// vertex data, in the opaque or the transparent list.
std::vector<uint8_t> scene_quad_mesh(int material, int quad, bool trans = false, int vertexData = 0);

// A scene of two nodes (an opaque quad with a second LOD, a transparent quad) over one block of
// class "scene_flat" and "scene_trans" materials and lightmapCount lightmaps of the kind.
SceneBodyRecord sample_scene_record(uint32_t lightmapKind, int lightmapCount);
// Scene section payloads (after the tag) for the scene loader's fuzz target; the number written.
int write_scene_corpus(const char *folder);
