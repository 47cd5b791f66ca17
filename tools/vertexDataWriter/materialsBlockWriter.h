// Writer of the shared block of model resources (the form ShaderTexturesLoader::load and
// ShaderMaterialsLoader::load read): texture names, material records naming textures by index, and
// vertex data blocks. Tests build fixtures with it; the program writes the fuzz_shaderMeshResource
// starting corpus (a block, then rigid, morph and skinned mesh records over the "flat" class of the
// mesh tests, each after a kind byte).
#pragma once
#include "vertexDataWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct MaterialRecord
{
  std::string className;
  float colours[17] = {}; // diffuse, ambient, specular, emissive (r, g, b, a each), power
  int32_t textures[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int32_t extra[8] = {};
  int8_t lightmapIndex = -1;
  uint8_t lightmapUsage = 3, lightmapUsageIndex = 0, lighting = 0;
  int32_t flags = 0;
  std::vector<std::array<float, 4>> values; // one 16-byte static value each
};

struct MaterialsBlockRecord
{
  std::vector<std::string> textures;
  std::vector<MaterialRecord> materials;
  std::vector<VertexDataRecord> vertexData;
};

std::vector<uint8_t> material_record_bytes(const MaterialRecord &record);
std::vector<uint8_t> materials_block_bytes(const MaterialsBlockRecord &record);

struct ShaderMeshRecord;
// A morph mesh record: channel indices, the two stored values, then the mesh record.
std::vector<uint8_t> morph_mesh_bytes(const std::vector<int32_t> &channels, float first, float second,
  const ShaderMeshRecord &mesh);

struct SkinVariantRecord
{
  struct Bone
  {
    float bind[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}; // x, y, z axis, translation
    int32_t node = 0;
  };
  struct Part
  {
    std::vector<uint8_t> boneIndices;
    int32_t material = 0;
  };
  std::vector<Bone> bones;
  std::vector<Part> parts;
  int32_t keptValue = 0;
};
std::vector<uint8_t> skin_variant_bytes(const SkinVariantRecord &variant, const ShaderMeshRecord &mesh);
// A skinned mesh record: the variants' constant needs, then each variant's bytes as a length-prefixed block.
std::vector<uint8_t> skinned_mesh_bytes(const std::vector<int32_t> &requirements, const std::vector<std::vector<uint8_t>> &variants);

// Writes sample inputs of the fuzz target into folder; the number of files written.
int write_mesh_resource_corpus(const char *folder);
