#include "modelWriter.h"

#include <byteWriter.h>
#include <resFileWriter.h>

namespace
{
void append(std::vector<uint8_t> &out, const std::vector<uint8_t> &bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void put_name_id(std::vector<uint8_t> &out, int32_t id) { put_u16(out, id < 0 ? 0xFFFF : uint16_t(id)); }

// Four characters, first lowest.
void put_tag(std::vector<uint8_t> &out, const char *tag)
{
  put_i32(out, int32_t(uint32_t(uint8_t(tag[0])) | uint32_t(uint8_t(tag[1])) << 8 | uint32_t(uint8_t(tag[2])) << 16 |
                       uint32_t(uint8_t(tag[3])) << 24));
}

void append_mesh(std::vector<uint8_t> &out, const ModelMeshRecord &m, int version)
{
  put_name_id(out, m.nameId);
  if (version < 2)
  {
    append(out, shader_mesh_data_bytes(m.mesh));
    return;
  }
  const size_t at = out.size();
  put_i32(out, 0);
  put_tag(out, "mesh");
  append(out, shader_mesh_data_bytes(m.mesh));
  set_i32(out, at, int32_t(out.size() - at - 4));
}
} // namespace

std::vector<uint8_t> name_map_bytes(const std::vector<std::string> &names)
{
  std::vector<uint8_t> out;
  put_i32(out, int32_t(names.size()));
  for (const std::string &n : names)
  {
    put_u16(out, uint16_t(n.size()));
    out.insert(out.end(), n.begin(), n.end());
  }
  return out;
}

std::vector<uint8_t> scene_body_bytes(const ModelLodRecord &lod)
{
  std::vector<uint8_t> out;
  const char *const tags[] = {"drs0", "drs1", "drs2"};
  put_tag(out, tags[lod.version < 0 ? 0 : lod.version > 2 ? 2 : lod.version]);
  put_i32(out, int32_t(lod.nodes.size()));
  for (const ModelNodeRecord &n : lod.nodes)
  {
    put_u16(out, uint16_t(n.nodeId));
    put_u16(out, uint16_t(n.meshes.size()));
    for (const ModelMeshRecord &m : n.meshes)
      append_mesh(out, m, lod.version);
    if (lod.version == 0)
      continue;
    put_u16(out, uint16_t(n.morphs.size()));
    for (const ModelMorphRecord &m : n.morphs)
    {
      put_name_id(out, m.nameId);
      append(out, morph_mesh_bytes(m.channels, m.first, m.second, m.mesh));
    }
  }
  put_i32(out, int32_t(lod.skins.size()));
  for (const std::vector<uint8_t> &s : lod.skins)
    append(out, s);
  return out;
}

std::vector<uint8_t> model_bytes(const ModelRecord &model)
{
  std::vector<uint8_t> out;
  if (model.lod0)
    put_tag(out, "Lod0");
  append(out, materials_block_bytes(model.block));
  append(out, name_map_bytes(model.nodeNames));
  append(out, name_map_bytes(model.meshNames));
  if (model.lod0)
    append(out, name_map_bytes(model.thirdNames));
  put_i32(out, int32_t(model.lods.size()));
  for (const ModelLodRecord &lod : model.lods)
  {
    const size_t at = out.size();
    put_i32(out, 0);
    put_f32(out, lod.range);
    append(out, scene_body_bytes(lod));
    append(out, lod.padding);
    set_i32(out, at, int32_t(out.size() - at - 4));
  }
  return out;
}

std::vector<uint8_t> paintable_model_file_bytes(const ModelRecord &model)
{
  std::vector<uint8_t> data;
  put_i32(data, 0);
  append(data, model_bytes(model));
  return resource_file_bytes(DYNPAINT_CLASS_ID, data);
}

std::vector<uint8_t> single_scene_bytes(const ModelRecord &model, const ModelLodRecord &lod)
{
  std::vector<uint8_t> out = materials_block_bytes(model.block);
  append(out, name_map_bytes(model.nodeNames));
  append(out, name_map_bytes(model.meshNames));
  append(out, name_map_bytes(model.thirdNames));
  append(out, scene_body_bytes(lod));
  return out;
}

std::vector<uint8_t> dynscene_bytes(const std::vector<uint8_t> &nodeTree, uint32_t classId, const std::vector<uint8_t> &modelData)
{
  std::vector<uint8_t> out = nodeTree;
  put_i32(out, int32_t(classId));
  append(out, modelData);
  return out;
}
