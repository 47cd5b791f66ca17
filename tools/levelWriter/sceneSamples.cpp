/*
 * Makes a small fixed scene in code and writes it as scene section payloads: one file for each
 * pair of version and lightmap kind, and two more with a shadow tree, 42 in all.
 * write_scene_corpus takes a fresh record from sample_scene_record, adapts it to the version and
 * passes it through scene_section_body and scene_section_payload. The node meshes refer to ranges
 * of the one vertex block, so its layout and scene_quad_mesh must change together.
 */
#include "levelWriter.h"
#include "sceneWriter.h"

#include <shaderMeshWriter.h>
#include <shadowTreeWriter.h>
#include <tgaFixture.h>
#include <vertexDataWriter.h>

#include <string>

namespace
{
// A shadow tree two levels deep over the four faces of the sample's vertex data.
std::vector<uint8_t> sample_shadow_data(int32_t version)
{
  std::vector<ShadowFaceDesc> faces;
  // Bit 0 of f picks x and bit 1 picks z, which puts one face in each quarter of the box: f = 2
  // gives (0.25, 0, 0.75).
  for (int f = 0; f < 4; f++)
    faces.push_back({{f & 1 ? 0.75f : 0.25f, 0, f & 2 ? 0.75f : 0.25f}, 0, f, f == 3 ? 1 : 0});
  BBox3 box;
  box.lim[0] = Point3(0, 0, 0);
  box.lim[1] = Point3(1, 0, 1);
  return shadow_tree_bytes(version, 2, shadow_quadtree(2, box, faces).get());
}
} // namespace

SceneBodyRecord sample_scene_record(uint32_t lightmapKind, int lightmapCount)
{
  SceneBodyRecord r;
  r.lightmapKind = lightmapKind;
  const int components = lightmapKind == 0x504D5542 ? 5 : 1;
  std::vector<uint8_t> image = sample_dds();
  if (lightmapKind == 0x41475400) // \0TGA: a 2 x 2 image
  {
    TgaFields f;
    f.width = f.height = 2;
    image = tga_file(f, std::vector<uint8_t>(16, 0x80));
  }
  r.lightmaps.assign(size_t(lightmapCount), std::vector<std::vector<uint8_t>>(size_t(components), image));
  r.materials = {scene_material_bytes("scene_flat"), scene_material_bytes("scene_trans")};
  VertexDataRecord v;
  v.channels = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}};
  v.stride = 12;
  v.vertexCount = 8;
  v.vertexBytes.assign(8 * 12, 0);
  v.faceCount = 4;
  // Quad 0 takes vertices 0 to 3 and the first six indices, quad 1 vertices 4 to 7 and the next
  // six, the strides of 4 and 6 that scene_quad_mesh counts with.
  for (uint16_t i : {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7})
    v.indices16.push_back(i);
  r.vertexData = {vertex_data_bytes(v)};
  SceneNodeRecord a;
  a.name = "block";
  a.fileFlags = 1;
  a.lods = {scene_quad_mesh(0, 0, false), scene_quad_mesh(0, 1, false)};
  // One distance fewer than there are LODs: put_node looks one up for each LOD after the first and
  // throws if it is absent.
  a.lodDistances = {50};
  a.lightRecord = 0;
  SceneNodeRecord b;
  b.lods = {scene_quad_mesh(1, 1, true)};
  r.nodes = {a, b};
  r.lightRecords = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
  return r;
}

int write_scene_corpus(const char *folder)
{
  const uint32_t versions[] = {0, SCENE_FIRST_VERSIONED, 0x20060201, 0x20060306, 0x20060312, 0x20060800, 0x20060926,
    0x20061207};
  const uint32_t kinds[] = {0x53444400, 0x4C415544, 0x504D5542, 0x52444800, 0x41475400};
  int written = 0;
  for (uint32_t version : versions)
    for (uint32_t kind : kinds)
    {
      SceneBodyRecord r = sample_scene_record(kind, kind == 0x504D5542 ? 1 : 2);
      // Below this version put_node writes no LOD count, so a second mesh would follow with
      // nothing to announce it.
      if (version < 0x20060201)
        for (SceneNodeRecord &n : r.nodes)
          n.lods.resize(1);
      const std::string path = std::string(folder) + "/scene_" + std::to_string(version) + "_" + std::to_string(kind);
      const auto payload = scene_section_payload(version, uint32_t(r.lightmaps.size()), scene_section_body(version, r));
      written += save_bytes(path.c_str(), payload) ? 1 : 0;
    }
  // With the scene's shadow tree in both of its versions.
  for (int32_t treeVersion : {0x20051101, 0x20060109})
  {
    SceneBodyRecord r = sample_scene_record(0x53444400, 1);
    r.shadowData = sample_shadow_data(treeVersion);
    const std::string path = std::string(folder) + "/scene_shadows_" + std::to_string(treeVersion);
    written += save_bytes(path.c_str(), scene_section_payload(0x20061207, 1, scene_section_body(0x20061207, r))) ? 1 : 0;
  }
  // A file that could not be saved lowers the count but does not stop the others.
  return written;
}

std::vector<uint8_t> scene_quad_mesh(int material, int quad, bool trans, int vertexData)
{
  ShaderMeshRecord m;
  ShaderMeshRecord::Elem e;
  e.material = material;
  e.vertexData = vertexData;
  e.startVertex = quad * 4;
  e.numVertex = 4;
  e.startIndex = quad * 6;
  e.numFace = 2;
  (trans ? m.transElems : m.elems).push_back(e);
  return shader_mesh_data_bytes(m);
}
