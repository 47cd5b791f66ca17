// Character packs (README.md): a model, its node tree, its clips, its graph and the character that
// joins them, written as game resources from one text description.
#include "modelWriter.h"

#include <animWriter.h>
#include <blkWriter.h>
#include <byteWriter.h>
#include <dataBlock/mvu_dataBlock.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResFactories.h>
#include <grpWriter.h>
#include <nodeTreeWriter.h>
#include <resFileWriter.h>
#include <toolInput.h>

#include <string.h>

namespace
{
// The left side is taken by value and extended, so the caller's vector stays unchanged.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t> &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<uint8_t> int_bytes(int32_t v)
{
  std::vector<uint8_t> out;
  put_i32(out, v);
  return out;
}

// int32 length, the bytes, padding to four.
std::vector<uint8_t> text_bytes(const std::string &s)
{
  std::vector<uint8_t> out = int_bytes(int32_t(s.size()));
  out.insert(out.end(), s.begin(), s.end());
  // The outer % 4 keeps a length that is already a multiple of four from gaining four more bytes:
  // "elv" gets one zero, a four-letter name none.
  out.resize(out.size() + (4 - s.size() % 4) % 4, 0);
  return out;
}

// Collects the "bone" blocks in file order, turning parent names into indices. A parent has to be
// listed before its children, so parent indices are lower than the bone's own. A missing parent
// name makes a root; an unknown one, or a description without bones, fails with a message.
bool read_tree(const DataBlock &desc, std::vector<NodeTreeWriterNode> &nodes, std::string &error)
{
  for (int i = 0; i < desc.blockCount(); i++)
  {
    const DataBlock &b = *desc.getBlock(i);
    if (strcmp(block_name_text(b), "bone") != 0)
      continue;
    NodeTreeWriterNode n;
    n.name = b.getStr("name", "");
    n.parent = -1;
    const std::string parent = b.getStr("parent", "");
    // The search runs to the end, so among earlier bones of the same name the last one becomes the
    // parent.
    for (size_t j = 0; j < nodes.size() && !parent.empty(); j++)
      if (nodes[j].name == parent)
        n.parent = int(j);
    if (!parent.empty() && n.parent < 0)
    {
      error = "bone " + n.name + ": parent " + parent + " is not an earlier bone";
      return false;
    }
    // Only the translation column comes from the description.
    n.local.col[3] = b.getPoint3("pos", Point3());
    nodes.push_back(n);
  }
  if (nodes.empty())
    error = "no bones";
  return !nodes.empty();
}

// Position keys of constant value: track{ node:t; key{ t:i; pos:p3 }... }.
AnimWriterClip read_clip(const DataBlock &b)
{
  AnimWriterClip clip;
  for (int i = 0; i < b.blockCount(); i++)
  {
    const DataBlock &t = *b.getBlock(i);
    if (strcmp(block_name_text(t), "track") != 0)
      continue;
    // Every block inside a track counts as a key, whatever its name; a missing time is 0 and a
    // missing position is the default point.
    AnimWriterTrack &track = clip.track(ANIM_KIND_POINT3, CHANNEL_POS, t.getStr("node", ""));
    for (int k = 0; k < t.blockCount(); k++)
      track.point3(t.getBlock(k)->getInt("t", 0), t.getBlock(k)->getPoint3("pos", Point3()));
  }
  return clip;
}

// Adds one character's data and resources to the pack. Everything that can return an error runs
// before the first addData, so a rejected description leaves the pack as it was. The names derive
// from the model's name: "hero" gives hero_model, hero_tree, hero_clips, hero_graph and finally
// hero itself.
bool add_character(GrpWriter &pack, const std::string &file, std::string &error)
{
  std::string text;
  if (!read_tool_input(file, text, error))
  {
    error = file + ": cannot be read: " + error;
    return false;
  }
  ModelRecord model;
  std::string name;
  if (!model_from_text(text, file.c_str(), model, name, error))
    return false;
  // The same text is parsed a second time here, because model_from_text hands back only the model
  // and its name. graph below points into desc, so desc has to stay alive until the graph is
  // written.
  DataBlock desc;
  desc.loadTextCopy(text.data(), int(text.size()), file.c_str());
  std::vector<NodeTreeWriterNode> bones;
  if (!read_tree(desc, bones, error))
  {
    error = file + ": " + error;
    return false;
  }
  const DataBlock *graph = desc.getBlockByName("animGraph");
  if (!graph)
  {
    error = file + ": no animGraph block";
    return false;
  }
  pack.addData(DYNMODEL_GAMERES_CLASS, name + "_model_data", resource_file_bytes(DYNOBJ_CLASS_ID, model_bytes(model)));
  pack.addResource(name + "_model", DYNMODEL_GAMERES_CLASS, name + "_model_data");
  pack.addData(GEOM_NODE_TREE_GAMERES_CLASS, name + "_tree_data", node_tree_bytes(bones));
  pack.addResource(name + "_tree", GEOM_NODE_TREE_GAMERES_CLASS, name + "_tree_data");
  std::vector<std::string> clips;
  for (int i = 0; i < desc.blockCount(); i++)
    if (strcmp(block_name_text(*desc.getBlock(i)), "clip") == 0)
    {
      // The prefix keeps clips of different characters apart in one pack: "walk" of "hero" becomes
      // "hero_walk", and a clip without a name "hero_clip".
      const std::string clip = name + "_" + desc.getBlock(i)->getStr("name", "clip");
      pack.addData(ANIM2DATA_GAMERES_CLASS, clip + "_data", int_bytes(0) + anim_clip_bytes(read_clip(*desc.getBlock(i)), 0x200));
      pack.addResource(clip, ANIM2DATA_GAMERES_CLASS, clip + "_data");
      clips.push_back(clip);
    }
  // The clips resource is written even when there are no clips, since the graph refers to it by
  // name. Its substance is the list of clip names, not its data.
  pack.addData(ANIM_BNL_GAMERES_CLASS, name + "_clips_data", {0});
  pack.addResource(name + "_clips", ANIM_BNL_GAMERES_CLASS, name + "_clips_data", clips);
  // A graph without a plug-in: a negative name length ends the record.
  pack.addData(ANIM_CHAR_GAMERES_CLASS, name + "_graph_data", blk_bytes(*graph, BlkForm::Binary) + int_bytes(-1));
  pack.addResource(name + "_graph", ANIM_CHAR_GAMERES_CLASS, name + "_graph_data", {name + "_clips"});
  std::vector<uint8_t> chr = int_bytes(0x31726863) + text_bytes(desc.getStr("centerForLod", ""));
  // The distances and the radius fall back to 150, 300 and 10; their order is part of the record.
  put_f32(chr, desc.getReal("no_anim_dist", 150));
  put_f32(chr, desc.getReal("no_render_dist", 300));
  put_f32(chr, desc.getReal("bsphere_rad", 10));
  pack.addData(CHARACTER_GAMERES_CLASS, name + "_data", chr);
  // These references have to match the names given to addResource above.
  pack.addResource(name, CHARACTER_GAMERES_CLASS, name + "_data", {name + "_model", name + "_tree", name + "_graph", ""});
  return true;
}
} // namespace

// The first description that fails ends the run before save, so no pack is written from only some
// of the files.
bool write_character_pack(const char *packPath, const std::vector<std::string> &descriptionFiles, std::string &error)
{
  GrpWriter pack;
  for (const std::string &file : descriptionFiles)
    if (!add_character(pack, file, error))
      return false;
  if (!pack.save(packPath))
  {
    error = std::string(packPath) + ": cannot be written";
    return false;
  }
  return true;
}
