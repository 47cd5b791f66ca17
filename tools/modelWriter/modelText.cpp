// Text descriptions of models (README.md): a data-block file read with the engine's reader.
#include "modelWriter.h"

#include <byteWriter.h>
#include <dataBlock/mvu_dataBlock.h>
#include <gameRes/mvu_gameResFactories.h>
#include <grpWriter.h>
#include <resFileWriter.h>
#include <toolInput.h>

#include <string.h>

namespace
{
bool is(const DataBlock &b, int i, const char *name) { return strcmp(b.getParamName(i), name) == 0; }

void read_strings(const DataBlock &b, const char *name, std::vector<std::string> &out)
{
  for (int i = 0; i < b.paramCount(); i++)
    if (is(b, i, name) && b.getParamType(i) == DataBlock::TYPE_STRING)
      out.push_back(b.getStr(i));
}

void put_colour(float *to, const Point4 &c)
{
  to[0] = c.x, to[1] = c.y, to[2] = c.z, to[3] = c.w;
}

MaterialRecord read_material(const DataBlock &b)
{
  MaterialRecord m;
  m.className = b.getStr("class", "");
  put_colour(m.colours + 0, b.getPoint4("diffuse", Point4{1, 1, 1, 1}));
  put_colour(m.colours + 4, b.getPoint4("ambient", Point4{1, 1, 1, 1}));
  put_colour(m.colours + 8, b.getPoint4("specular", Point4{0, 0, 0, 0}));
  put_colour(m.colours + 12, b.getPoint4("emissive", Point4{0, 0, 0, 0}));
  m.colours[16] = b.getReal("power", 0);
  int slot = 0;
  for (int i = 0; i < b.paramCount(); i++)
    if (is(b, i, "texture") && slot < 8)
      m.textures[slot++] = b.getInt(i);
    else if (is(b, i, "value"))
    {
      const Point4 v = b.getPoint4(i);
      m.values.push_back({v.x, v.y, v.z, v.w});
    }
  return m;
}

bool read_mesh(const DataBlock &b, ModelRecord &model, ModelMeshRecord &out, std::string &error)
{
  ModelShape shape;
  for (int i = 0; i < b.blockCount(); i++)
  {
    const DataBlock &part = *b.getBlock(i);
    const char *kind = block_name_text(part);
    ModelShape piece;
    if (!strcmp(kind, "box"))
      piece = box_shape(part.getPoint3("min", Point3(-1, -1, -1)), part.getPoint3("max", Point3(1, 1, 1)));
    else if (!strcmp(kind, "prism"))
    {
      std::vector<Point2> profile;
      const int id = part.getNameId("point");
      for (int k = 0; id >= 0 && k < part.paramCount(); k++)
        if (part.getParamNameId(k) == id)
          profile.push_back(part.getPoint2(k));
      piece = prism_shape(part.getInt("axis", 0), part.getReal("from", -1), part.getReal("to", 1), profile);
    }
    else if (!strcmp(kind, "cylinder"))
      piece = cylinder_shape(part.getInt("axis", 0), part.getReal("from", -1), part.getReal("to", 1),
        part.getPoint2("center", Point2(0, 0)), part.getReal("radius", 1), part.getInt("sides", 12));
    else
      continue;
    if (piece.positions.empty())
    {
      error = std::string("a ") + kind + " of no volume (or out of range)";
      return false;
    }
    append_shape(shape, piece);
  }
  if (shape.positions.empty())
  {
    error = "a mesh without shapes";
    return false;
  }
  const int material = b.getInt("material", 0);
  if (material < 0 || material >= int(model.block.materials.size()))
  {
    error = "mesh material " + std::to_string(material) + " is not described";
    return false;
  }
  const int vd = add_shape_vertex_data(model.block, shape, position_normal_layout());
  out.nameId = b.getInt("name", -1);
  out.mesh = whole_block_mesh(model.block, vd, material, b.getBool("transparent", false));
  return true;
}

bool read_lod(const DataBlock &b, ModelRecord &model, ModelLodRecord &lod, std::string &error)
{
  lod.range = b.getReal("range", 1000);
  lod.version = b.getInt("version", 2);
  for (int i = 0; i < b.blockCount(); i++)
  {
    const DataBlock &n = *b.getBlock(i);
    if (strcmp(block_name_text(n), "node") != 0)
      continue;
    ModelNodeRecord node;
    node.nodeId = n.getInt("id", 0);
    for (int j = 0; j < n.blockCount(); j++)
      if (strcmp(block_name_text(*n.getBlock(j)), "mesh") == 0)
      {
        node.meshes.emplace_back();
        if (!read_mesh(*n.getBlock(j), model, node.meshes.back(), error))
          return false;
      }
    lod.nodes.push_back(node);
  }
  return true;
}
} // namespace

std::string model_pass_globals_source()
{
  std::string out;
  for (const char *prefix : {"light_sphharm_", "light_sphharm_world_"})
    for (const char *k : {"00", "1m1", "10", "1p1", "2m2", "2m1", "20", "2p1", "2p2"})
      out += std::string("global{ name:t=\"") + prefix + k + "\"; type:t=\"color4\"; value:p4=0, 0, 0, 0; }\n";
  for (const char *name : {"light_dir", "light_specular_color", "world_view_pos"})
    out += std::string("global{ name:t=\"") + name + "\"; type:t=\"color4\"; value:p4=0, 0, 0, 0; }\n";
  return out + "global{ name:t=\"global_transp_r\"; type:t=\"real\"; value:r=1; }\n";
}

bool model_from_text(const std::string &text, const char *fileName, ModelRecord &model, std::string &resourceName,
  std::string &error)
{
  DataBlock blk;
  if (!blk.loadTextCopy(text.data(), int(text.size()), fileName))
  {
    error = std::string(fileName) + ": not a data block";
    return false;
  }
  model = ModelRecord();
  resourceName = blk.getStr("resource", "");
  if (resourceName.empty())
  {
    error = std::string(fileName) + ": no resource name";
    return false;
  }
  model.lod0 = blk.getBool("lod0", true);
  read_strings(blk, "texture", model.block.textures);
  read_strings(blk, "node", model.nodeNames);
  read_strings(blk, "mesh", model.meshNames);
  read_strings(blk, "third", model.thirdNames);
  for (int i = 0; i < blk.blockCount(); i++)
    if (strcmp(block_name_text(*blk.getBlock(i)), "material") == 0)
      model.block.materials.push_back(read_material(*blk.getBlock(i)));
  for (int i = 0; i < blk.blockCount(); i++)
    if (strcmp(block_name_text(*blk.getBlock(i)), "lod") == 0)
    {
      model.lods.emplace_back();
      if (!read_lod(*blk.getBlock(i), model, model.lods.back(), error))
      {
        error = std::string(fileName) + ": " + error;
        return false;
      }
    }
  if (model.lods.empty())
  {
    error = std::string(fileName) + ": no lod";
    return false;
  }
  return true;
}

bool model_from_file(const std::string &file, ModelRecord &model, std::string &resourceName, std::string &error)
{
  std::string text;
  if (!read_tool_input(file, text, error))
  {
    error = file + ": cannot be read: " + error;
    return false;
  }
  return model_from_text(text, file.c_str(), model, resourceName, error);
}

bool write_model_pack(const char *packPath, const std::vector<std::string> &descriptionFiles, std::string &error)
{
  GrpWriter pack;
  for (const std::string &file : descriptionFiles)
  {
    ModelRecord model;
    std::string name;
    if (!model_from_file(file, model, name, error))
      return false;
    pack.addData(DYNMODEL_GAMERES_CLASS, name + "_data", resource_file_bytes(DYNOBJ_CLASS_ID, model_bytes(model)));
    pack.addResource(name, DYNMODEL_GAMERES_CLASS, name + "_data");
  }
  if (!pack.save(packPath))
  {
    error = std::string(packPath) + ": cannot be written";
    return false;
  }
  return true;
}
