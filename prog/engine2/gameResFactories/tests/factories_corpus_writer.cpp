// Writes the starting corpus of fuzz_gameResFactories into the folder given: one ".grp" pack per
// family of record kinds the engine's factories read (models, paintable textures, physics systems
// and ragdolls, node trees, fast physics and clips, image-space lights, physics objects, animation
// bundles and graphs, animated characters with their graph plug-in, characters, effects, DDS
// textures), and one pack of them all.
#include <animWriter.h>
#include <blkWriter.h>
#include <dxtCompress/mvu_dxtCompress.h>
#include <fastPhysWriter.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResFactories.h>
#include <grpWriter.h>
#include <islLightWriter.h>
#include <modelWriter.h>
#include <nodeTreeWriter.h>
#include <paintTexWriter.h>
#include <peWriter.h>
#include <phys/mvu_physResource.h>
#include <physResWriter.h>
#include <resFileWriter.h>
#include <shaders/mvu_dynSceneRes.h>
#include <texWriters.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace
{
typedef std::vector<uint8_t> Bytes;

// The left side is taken by value, so the caller's bytes stay as they were.
Bytes operator+(Bytes a, const Bytes &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Writes each value as four bytes, lowest first: 0x306F6870 becomes 70 68 6F 30. The shift is done
// unsigned so that negative values such as -1 come out as their plain bit pattern.
Bytes ints(std::initializer_list<int32_t> values)
{
  Bytes out;
  for (int32_t v : values)
    for (int i = 0; i < 4; i++)
      out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  return out;
}

Bytes floats(std::initializer_list<float> values)
{
  Bytes out;
  for (float f : values)
  {
    int32_t bits;
    // Copies the bit pattern without converting the number: 1.0f is 0x3F800000 and is written as
    // 00 00 80 3F.
    memcpy(&bits, &f, 4);
    out = out + ints({bits});
  }
  return out;
}

// Length, characters, then zeros up to a multiple of four. "Pelvis" takes 4 + 6 + 2 = 12 bytes,
// and the length says 6, without the padding. The outer remainder keeps a text of 8 characters
// from getting 4 needless zeros.
Bytes text_field(const std::string &text)
{
  Bytes out = ints({int32_t(text.size())});
  out.insert(out.end(), text.begin(), text.end());
  out.resize(out.size() + (4 - text.size() % 4) % 4, 0);
  return out;
}

Bytes model_data(int slots)
{
  ModelRecord m;
  // Names the texture slots by number, so two slots are "#0" and "#1"; zero slots leave the list
  // empty.
  for (int i = 0; i < slots; i++)
    m.block.textures.push_back("#" + std::to_string(i));
  m.lods = {ModelLodRecord()};
  return resource_file_bytes(DynamicRenderableSceneLodsResource::classId, model_bytes(m));
}

Bytes physics(int bodies)
{
  PhysResWriter w;
  // Makes bodies "b0", "b1" and so on, each with one sphere attached through the index that
  // addBody returns.
  for (int i = 0; i < bodies; i++)
    w.addSphere(w.addBody("b" + std::to_string(i), TMatrix::IDENT, 1, Point3(1, 1, 1)), Point3(), 1);
  return resource_file_bytes(PhysicsResource::classId, w.bytes());
}

// Each node gives its parent's index, -1 for the root. The clip's track and the character's data
// use the name "Pelvis" too, so rename it in all three.
Bytes tree() { return node_tree_bytes({{"root", -1}, {"Pelvis", 0}}); }

Bytes clip()
{
  AnimWriterClip c;
  c.track(ANIM_KIND_POINT3, CHANNEL_POS, "Pelvis").point3(0, {1, 2, 3}).point3(10, {1, 2, 4});
  return ints({0}) + anim_clip_bytes(c, 0x200);
}

// A graph with a still leaf on the bundle's first clip, then the plug-in's name and image.
Bytes anim_char_data(const std::string &plugin)
{
  DataBlock blk;
  DataBlock *leaf = blk.addNewBlock("AnimBlendNodeLeaf");
  leaf->addInt("a2d_id", 1);
  DataBlock *pose = leaf->addNewBlock("still");
  pose->addStr("name", "pose");
  pose->addInt("start", 0);
  blk.addNewBlock("AnimBlendCtrl")->addNewBlock("null")->addStr("name", "idle");
  // Must match the name given to the still pose above.
  blk.addStr("root", "pose");
  const Bytes image = sample_plugin_image();
  // The image's size goes before it, as the image itself is raw bytes.
  return blk_bytes(blk, BlkForm::Binary) + text_field(plugin) + ints({int32_t(image.size())}) + image;
}

// Matches what the effect factory's loadData reads: a 16-bit name length, low byte first, the name
// without padding, then the parameters as a block led by its size. "FuzzFx" with three parameter
// bytes takes 2 + 6 + 4 + 3 = 15 bytes.
Bytes effect_data(const std::string &cls, const Bytes &params)
{
  Bytes out = {uint8_t(cls.size()), uint8_t(cls.size() >> 8)};
  out.insert(out.end(), cls.begin(), cls.end());
  return out + ints({int32_t(params.size())}) + params;
}

Bytes texture()
{
  // Parentheses matter here: they give 256 bytes of 0x40, where braces would list two elements.
  const Bytes pixels(8 * 8 * 4, 0x40);
  return size_prefixed(dds_dxt_bytes(DXT_MODE_DXT1, pixels.data(), 8, 8, 0));
}

void models(GrpWriter &w)
{
  w.addData(DYNMODEL_GAMERES_CLASS, "mesh", model_data(2));
  w.addData(TEXTURE_GAMERES_CLASS, "texdata", texture());
  w.addData(GEOM_NODE_TREE_GAMERES_CLASS, "mtree", tree());
  w.addResource("m_tex", TEXTURE_GAMERES_CLASS, "texdata");
  w.addResource("m_tree", GEOM_NODE_TREE_GAMERES_CLASS, "mtree");
  w.addResource("m_car", DYNMODEL_GAMERES_CLASS, "mesh", {"m_tex", "", "m_tree"});
}

void paint(GrpWriter &w)
{
  PaintableTextureRecord r;
  r.width = 3;
  r.height = 2;
  // The number of texels has to equal width times height, here 3 * 2 = 6.
  r.texels.assign(6, 0xFF808080);
  // The class id after the texture is what SimpleGameResFactory::loadData checks; without it the
  // pack would end in a fatal error.
  w.addData(PAINTABLE_TEXTURE_GAMERES_CLASS, "paint",
    paintable_texture_bytes(r) + ints({int32_t(PAINTABLE_TEXTURE_GAMERES_CLASS)}));
  w.addResource("p_a", PAINTABLE_TEXTURE_GAMERES_CLASS, "paint");
}

void physicsSystems(GrpWriter &w)
{
  w.addData(PHYS_SYS_GAMERES_CLASS, "phys", physics(3));
  w.addData(RAGDOLL_GAMERES_CLASS, "rag", physics(1));
  w.addResource("ps_a", PHYS_SYS_GAMERES_CLASS, "phys");
  w.addResource("ps_rag", RAGDOLL_GAMERES_CLASS, "rag");
}

void fastPhysAndClips(GrpWriter &w)
{
  FastPhysWriter system;
  system.point(9.8f, 0.5f).point(9.8f, 0.5f).integrate(0, 2).stick(0, 1, 0.1f);
  w.addData(FAST_PHYS_GAMERES_CLASS, "fp", system.bytes());
  w.addData(ANIM2DATA_GAMERES_CLASS, "clip", clip());
  w.addData(GEOM_NODE_TREE_GAMERES_CLASS, "ftree", tree());
  w.addResource("f_phys", FAST_PHYS_GAMERES_CLASS, "fp");
  w.addResource("f_clip", ANIM2DATA_GAMERES_CLASS, "clip");
  w.addResource("f_tree", GEOM_NODE_TREE_GAMERES_CLASS, "ftree");
}

// One triangle. Its single reference is the texture that the light factory's createResource puts
// into projTex.
void lights(GrpWriter &w)
{
  Isl2Record r;
  r.radius = 4;
  r.gloss = 0.5f;
  r.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  r.indices = {0, 1, 2};
  w.addData(ISL_LIGHT_GAMERES_CLASS, "lamp", isl2_bytes(r));
  w.addData(TEXTURE_GAMERES_CLASS, "ltex", texture());
  w.addResource("il_tex", TEXTURE_GAMERES_CLASS, "ltex");
  w.addResource("il_a", ISL_LIGHT_GAMERES_CLASS, "lamp", {"il_tex"});
}

void physObjects(GrpWriter &w)
{
  w.addData(DYNMODEL_GAMERES_CLASS, "pomesh", model_data(0));
  w.addData(PHYS_SYS_GAMERES_CLASS, "pophys", physics(1));
  w.addData(GEOM_NODE_TREE_GAMERES_CLASS, "potree", tree());
  // The ints are the tag, a number that loadData compares with 1, and the model count. In "po1" it
  // is 1, so one model is read; in "po2" it is 2, so the model count stays 0.
  w.addData(PHYS_OBJ_GAMERES_CLASS, "po1", ints({0x306F6870, 1, 1}));
  w.addData(PHYS_OBJ_GAMERES_CLASS, "po2", ints({0x306F6870, 2, 1}));
  w.addResource("po_model", DYNMODEL_GAMERES_CLASS, "pomesh");
  w.addResource("po_phys", PHYS_SYS_GAMERES_CLASS, "pophys");
  w.addResource("po_tree", GEOM_NODE_TREE_GAMERES_CLASS, "potree");
  // With one model, the references are the model, the physics and the further resource, which here
  // is the physics again.
  w.addResource("po_obj", PHYS_OBJ_GAMERES_CLASS, "po1", {"po_model", "po_phys", "po_phys"});
  // With no models, the first reference is already the physics and the second the further
  // resource, a node tree that also becomes the description's nodeTree.
  w.addResource("po_v2", PHYS_OBJ_GAMERES_CLASS, "po2", {"po_phys", "po_tree"});
}

void animation(GrpWriter &w)
{
  w.addData(ANIM_BNL_GAMERES_CLASS, "bnl", {0});
  w.addData(ANIM_GRAPH_GAMERES_CLASS, "graph", {0});
  w.addData(GEOM_NODE_TREE_GAMERES_CLASS, "atree", tree());
  w.addData(ANIM2DATA_GAMERES_CLASS, "aclip", clip());
  w.addData(ANIM_CHAR_GAMERES_CLASS, "ac", anim_char_data("graphplug"));
  // Differs from "ac" in the plug-in name alone; the graph and image are the same.
  w.addData(ANIM_CHAR_GAMERES_CLASS, "acmissing", anim_char_data("nosuchplugin"));
  w.addResource("a_tree", GEOM_NODE_TREE_GAMERES_CLASS, "atree");
  w.addResource("a_clip", ANIM2DATA_GAMERES_CLASS, "aclip");
  w.addResource("a_graph", ANIM_GRAPH_GAMERES_CLASS, "graph");
  w.addResource("a_bundle", ANIM_BNL_GAMERES_CLASS, "bnl", {"a_tree", "a_clip", "a_graph"});
  w.addResource("a_char", ANIM_CHAR_GAMERES_CLASS, "ac", {"a_bundle"});
  w.addResource("a_missing", ANIM_CHAR_GAMERES_CLASS, "acmissing", {"a_tree"});
}

void characters(GrpWriter &w)
{
  // The padding in text_field puts the floats at offset 4 + 12 = 16, still a multiple of four.
  w.addData(CHARACTER_GAMERES_CLASS, "chr", ints({0x31726863}) + text_field("Pelvis") + floats({1, 2, 3}));
  w.addData(GEOM_NODE_TREE_GAMERES_CLASS, "ctree", tree());
  w.addData(DYNMODEL_GAMERES_CLASS, "cmodel", model_data(0));
  w.addResource("c_tree", GEOM_NODE_TREE_GAMERES_CLASS, "ctree");
  w.addResource("c_model", DYNMODEL_GAMERES_CLASS, "cmodel");
  w.addResource("c_man", CHARACTER_GAMERES_CLASS, "chr", {"c_model", "c_tree"});
}

void effects(GrpWriter &w)
{
  w.addData(EFFECT_GAMERES_CLASS, "fx", effect_data("FuzzFx", {0, 5, 6}));
  // If no effect class has this name, loadData keeps a record without a class, and createResource
  // then lists the resource with no object.
  w.addData(EFFECT_GAMERES_CLASS, "unknown", effect_data("Nothing", {1}));
  w.addData(GEOM_NODE_TREE_GAMERES_CLASS, "etree", tree());
  w.addResource("e_tree", GEOM_NODE_TREE_GAMERES_CLASS, "etree");
  w.addResource("e_fx", EFFECT_GAMERES_CLASS, "fx", {"e_tree"});
  w.addResource("e_unknown", EFFECT_GAMERES_CLASS, "unknown");
}
} // namespace

// Returns 2 for wrong arguments, 1 when a pack can't be saved and 0 on success. The first failed
// save ends the run, before the joint pack is written.
int main(int argc, char **argv)
{
  if (argc != 2)
  {
    fprintf(stderr, "usage: factories_corpus_writer <folder>\n");
    return 2;
  }
  // The first item of each pair becomes the pack's file name.
  const std::pair<const char *, std::function<void(GrpWriter &)>> families[] = {{"models", models}, {"paint", paint},
    {"physics", physicsSystems}, {"fastphys", fastPhysAndClips}, {"lights", lights}, {"physobj", physObjects},
    {"anim", animation}, {"characters", characters}, {"effects", effects}};
  GrpWriter all;
  for (const auto &[name, add] : families)
  {
    GrpWriter w;
    add(w);
    // Each family is added a second time, to the joint pack. Data and resource names therefore
    // have to differ between families as well, which is why the node tree is "mtree", "ftree",
    // "potree" and so on.
    add(all);
    if (!w.save((std::string(argv[1]) + "/" + name + ".grp").c_str()))
      return 1;
  }
  return all.save((std::string(argv[1]) + "/all.grp").c_str()) ? 0 : 1;
}
