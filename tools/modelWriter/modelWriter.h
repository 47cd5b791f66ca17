// Writer of model resources: the "dynobj" LOD set (optional "Lod0" tag, the shared block, the name
// lists, LOD blocks with "drs0"/"drs1"/"drs2" scene bodies), the "DynScene" form (node tree, then
// the model as a resource record), box geometry for fixtures, and a text description (a data-block
// file) turned into a game-resource pack. Tests, the fuzz corpus and the demo data use it.
#pragma once
#include <materialsBlockWriter.h>
#include <shaderMeshWriter.h>

#include <math/mvu_math3d.h>

#include <cstdint>
#include <string>
#include <vector>

struct ModelMeshRecord
{
  int32_t nameId = -1; // -1 is stored as 0xFFFF
  ShaderMeshRecord mesh;
};

struct ModelMorphRecord
{
  int32_t nameId = -1;
  std::vector<int32_t> channels;
  float first = 0, second = 0;
  ShaderMeshRecord mesh;
};

struct ModelNodeRecord
{
  int32_t nodeId = 0;
  std::vector<ModelMeshRecord> meshes;
  std::vector<ModelMorphRecord> morphs; // written in "drs1" and "drs2" only
};

struct ModelLodRecord
{
  float range = 1000;
  int version = 2; // 0, 1 or 2: "drs0", "drs1", "drs2"
  std::vector<ModelNodeRecord> nodes;
  std::vector<std::vector<uint8_t>> skins; // skinned_mesh_bytes records
  std::vector<uint8_t> padding;            // written after the body, inside the LOD block
};

struct ModelRecord
{
  bool lod0 = true; // the tag and the third name list
  MaterialsBlockRecord block;
  std::vector<std::string> nodeNames, meshNames, thirdNames;
  std::vector<ModelLodRecord> lods;
};

std::vector<uint8_t> name_map_bytes(const std::vector<std::string> &names);
// One scene body (tag, nodes, skinned meshes).
std::vector<uint8_t> scene_body_bytes(const ModelLodRecord &lod);
// The data a "dynobj" reader reads (no class id in front).
std::vector<uint8_t> model_bytes(const ModelRecord &model);
// The whole-model form of a single scene: block, three name lists, one body.
std::vector<uint8_t> single_scene_bytes(const ModelRecord &model, const ModelLodRecord &lod);
// The data a "DynScene" reader reads: the node tree bytes, then classId and modelData.
std::vector<uint8_t> dynscene_bytes(const std::vector<uint8_t> &nodeTree, uint32_t classId, const std::vector<uint8_t> &modelData);

inline constexpr uint32_t DYNOBJ_CLASS_ID = 0xC03E9CC2, DYNSCENE_CLASS_ID = 0xB885220D, DYNPAINT_CLASS_ID = 0x44594E50;

// A resource file of the paintable form ("DynPaint"): a leading word, then the "dynobj" data.
std::vector<uint8_t> paintable_model_file_bytes(const ModelRecord &model);

// Triangles with a normal per vertex; faces wind so that (b - a) x (c - a) points outwards.
struct ModelShape
{
  std::vector<Point3> positions, normals;
  std::vector<uint32_t> indices;
  // Optional texture coordinates per vertex (u, v in x, y) for the first texture-coordinate channel.
  std::vector<Point3> uvs;
};
ModelShape box_shape(const Point3 &lo, const Point3 &hi);
// A convex polygon extruded along an axis (0 x, 1 y, 2 z) from `from` to `to`: profile points are
// (axis + 1, axis + 2) coordinates, in either turn; flat sides and two caps. Empty for fewer than three
// points, an empty extrusion or a profile of no area.
ModelShape prism_shape(int axis, float from, float to, std::vector<Point2> profile);
// A prism of a regular polygon of sides (3..64) around centre.
ModelShape cylinder_shape(int axis, float from, float to, const Point2 &centre, float radius, int sides);
void append_shape(ModelShape &to, const ModelShape &from);

// The shape as a new vertex block of the layout (position and normal channels are filled, others
// zero); padTo adds unused vertices, and above 65536 vertices the indices are stored at 32 bits.
// Returns the block's index.
int add_shape_vertex_data(MaterialsBlockRecord &block, const ModelShape &shape, const std::vector<ShaderChannel> &layout,
  int padTo = 0);
// One element drawing the whole block with that material.
ShaderMeshRecord whole_block_mesh(const MaterialsBlockRecord &block, int vertexData, int material, bool transparent = false);

// Position and normal, three floats each: the layout of text descriptions.
std::vector<ShaderChannel> position_normal_layout();

// The text description (tools/modelWriter/README.md); false with a message on a bad one.
bool model_from_text(const std::string &text, const char *fileName, ModelRecord &model, std::string &resourceName,
  std::string &error);
// The same read from a file.
bool model_from_file(const std::string &file, ModelRecord &model, std::string &resourceName, std::string &error);
// A pack with one "DynModel" data record and resource per description file.
bool write_model_pack(const char *packPath, const std::vector<std::string> &descriptionFiles, std::string &error);
// A pack with one animated character per description file (README.md): its model, node tree,
// clips, clip bundle, graph and the "Character" resource that joins them.
bool write_character_pack(const char *packPath, const std::vector<std::string> &descriptionFiles, std::string &error);

// The global shader variables that the model passes set, in shader-dump source form
// (tools/shaderDump/README.md), for dumps made to draw or register models.
std::string model_pass_globals_source();

// Sample inputs of fuzz_dynModel: the load flags word, then "dynobj" or "DynScene" data after a kind
// byte, over the "model_lit" class of the model tests. The number of files written.
int write_model_corpus(const char *folder);
// Sample character descriptions for the fuzz_animCharDesc starting corpus; returns the number written.
int write_character_desc_corpus(const char *folder);
