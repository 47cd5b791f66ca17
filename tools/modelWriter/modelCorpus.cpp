/*
 * Writes the model reader's starting inputs. One sample model is built as records, serialised with
 * and without the lod0 setting, and saved under several flag words; two more files wrap it
 * together with a node tree. Each file begins with the flags and a kind byte, 0 for bare model
 * bytes and 1 for the wrapped form, followed by the data.
 */
#include "modelWriter.h"

#include <byteWriter.h>
#include <nodeTreeWriter.h>

#include <string>
#include <sys/stat.h>

namespace
{
// Three levels, one per body version, over "model_lit" boxes: meshes named and unnamed, a
// morph from "drs1" on, a skinned mesh in the last level.
ModelRecord sample_model(bool lod0)
{
  ModelRecord m;
  m.lod0 = lod0;
  m.block.textures = {"#0", "./body"};
  MaterialRecord flat;
  flat.className = "model_lit";
  flat.textures[0] = 0;
  flat.values = {{1, 0, 0, 1}};
  m.block.materials = {flat, flat};
  // All levels draw from this one vertex data entry, so it must be in the block before
  // whole_block_mesh reads its counts.
  const int vd = add_shape_vertex_data(m.block, box_shape(Point3(-1, -1, -1), Point3(1, 1, 1)), position_normal_layout());
  m.nodeNames = {"root", "wheel"};
  m.meshNames = {"body", "window"};
  m.thirdNames = {"Extra"};
  for (int v = 0; v < 3; v++)
  {
    ModelLodRecord lod;
    // The ranges grow with the level: 20, 40 and 60.
    lod.range = 20.f * float(v + 1);
    lod.version = v;
    ModelNodeRecord root, wheel;
    root.nodeId = 0;
    wheel.nodeId = 1;
    // The first number of a mesh entry is its place in meshNames; -1 marks the unnamed one.
    root.meshes = {{0, whole_block_mesh(m.block, vd, 0)}, {-1, whole_block_mesh(m.block, vd, 1, true)}};
    wheel.meshes = {{1, whole_block_mesh(m.block, vd, 1)}};
    if (v > 0)
      wheel.morphs = {{1, {0, 1}, 0.5f, 1.f, whole_block_mesh(m.block, vd, 0)}};
    lod.nodes = {root, wheel};
    if (v == 2)
    {
      SkinVariantRecord skin;
      skin.bones.resize(2);
      skin.bones[1].node = 1;
      skin.parts = {{{0, 1}, 0}};
      lod.skins = {skinned_mesh_bytes({40, 100000}, {skin_variant_bytes(skin, whole_block_mesh(m.block, vd, 0)), {1, 2, 3}})};
    }
    m.lods.push_back(lod);
  }
  return m;
}

bool save(const char *folder, int &n, int32_t flags, uint8_t kind, const std::vector<uint8_t> &data)
{
  std::vector<uint8_t> bytes;
  put_i32(bytes, flags);
  bytes.push_back(kind);
  bytes.insert(bytes.end(), data.begin(), data.end());
  // The number advances before the write is known to succeed; the caller gives up on the first
  // failure, so no gap is left in a finished corpus.
  const std::string path = std::string(folder) + "/model" + std::to_string(n++);
  return write_bytes_file(path.c_str(), bytes);
}
} // namespace

int write_model_corpus(const char *folder)
{
  // The result is not checked: the folder may already exist, and a folder that could not be made
  // shows up as a failed save.
  mkdir(folder, 0777);
  int n = 0;
  const std::vector<uint8_t> tagged = model_bytes(sample_model(true)), plain = model_bytes(sample_model(false));
  const int32_t flagSets[] = {0, 2, 1 << 24, 5 << 24, 0x00100000, 0x00100000 | 1 << 24, 0x40000000};
  for (int32_t flags : flagSets)
    if (!save(folder, n, flags, 0, tagged))
      return -1;
  if (!save(folder, n, 0, 0, plain))
    return -1;
  const std::vector<uint8_t> tree = node_tree_bytes({{"root", -1}, {"wheel", 0}});
  if (!save(folder, n, 0, 1, dynscene_bytes(tree, DYNOBJ_CLASS_ID, tagged)) ||
      !save(folder, n, 0, 1, dynscene_bytes(tree, DYNSCENE_CLASS_ID, tagged)))
    return -1;
  // A full run gives 7 + 1 + 2 = 10 files, model0 to model9.
  return n;
}
