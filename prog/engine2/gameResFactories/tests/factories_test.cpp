/*
 * Builds small resource packs on disk, reads their indexes, and requests the named resources
 * through the real factories to check their content, sharing and lifetime. Byte builders make the
 * data records, a fixture registers the factories once, and the tests pack those records and cast
 * what comes back to the expected type. A typical test walks a resource through request, release
 * and a sweep of unused resources, comparing counts or pointers between the steps. The resource
 * system, the packs already indexed and the effect counter live on from test to test, so the tests
 * use different resource names and their order matters.
 */
#include <gameRes/mvu_gameResFactories.h>
#include <gameRes/mvu_gameResSystem.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <fx/mvu_baseEffectObject.h>
#include <anim/mvu_animBlendNodeLeaf.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphPlugins.h>
#include <animChar/mvu_animCharacter2.h>
#include <pdl/mvu_pdl.h>
#include <peWriter.h>
#include <blkWriter.h>
#include <fx/mvu_effectFactory.h>
#include <fx/mvu_islLight.h>
#include <islLightWriter.h>
#include <ioSys/mvu_memIo.h>
#include <modelWriter.h>
#include <shaderDump.h>
#include <shaders/mvu_dynSceneRes.h>
#include <dynPaint/mvu_dynPaint.h>
#include <image/mvu_image.h>
#include <paintTexWriter.h>
#include <nodeTree/mvu_geomNodeTree.h>
#include <animWriter.h>
#include <fastPhysWriter.h>
#include <phys/mvu_fastPhys.h>
#include <grpWriter.h>
#include <nodeTreeWriter.h>
#include <phys/mvu_physResource.h>
#include <physResWriter.h>
#include <resFileWriter.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>
#include <string>
#include <cstring>
#include <sys/stat.h>

namespace
{
typedef std::vector<uint8_t> Bytes;

// Each value becomes four bytes, lowest first, whatever the host's byte order: 0x12345678 gives 78
// 56 34 12. The cast to uint32_t comes before the shift so that a negative value gives its two's
// complement bytes.
Bytes ints(std::initializer_list<int32_t> values)
{
  Bytes out;
  for (int32_t v : values)
    for (int i = 0; i < 4; i++)
      out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  return out;
}

// The left operand is taken by value and extended, so chains such as ints(...) + text_field(...) +
// floats(...) join records from left to right and leave named operands unchanged.
Bytes operator+(Bytes a, const Bytes &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A "dynobj" record whose texture slots are "#0" .. "#n-1", with one empty level.
Bytes model_data(int slots)
{
  ModelRecord m;
  for (int i = 0; i < slots; i++)
    m.block.textures.push_back("#" + std::to_string(i));
  // One default level is enough for the reader to report a level count of 1. With slots at 0 the
  // record has neither textures nor geometry of its own, which the physics object and character
  // tests use.
  m.lods = {ModelLodRecord()};
  return resource_file_bytes(DynamicRenderableSceneLodsResource::classId, model_bytes(m));
}

// The model reader looks up its shader variables when it is registered.
void load_model_shader_globals()
{
  const Bytes dump = compile_shader_dump("registers:i=64\n" + model_pass_globals_source());
  MemoryLoadStream stream(dump.data(), int(dump.size()));
  // A failed assertion returns from this helper only. The suite setup that called it carries on
  // with its registrations.
  ASSERT_TRUE(shader_dump.load(stream, int(dump.size())));
}

// A paintable texture of w x h texels; a negative width is malformed.
Bytes paintable(int w, int h)
{
  PaintableTextureRecord r;
  r.width = w;
  r.height = h;
  // The guard keeps a negative width from being turned into a huge size_t. A 3 x 2 texture gets
  // six texels, while -1 x 1 gets none and still records the width of -1.
  r.texels.assign(size_t(w > 0 ? w * h : 0), 0xFF808080);
  return paintable_texture_bytes(r);
}

// A physics resource of n bodies.
Bytes physics(int n)
{
  PhysResWriter w;
  // The body must exist before its sphere, so the result of addBody is passed straight to
  // addSphere. The bodies share one name, and the tests tell resources apart by how many bodies
  // they have.
  for (int i = 0; i < n; i++)
    w.addSphere(w.addBody("b", TMatrix::IDENT, 1, Point3(1, 1, 1)), Point3(), 1);
  return resource_file_bytes(PhysicsResource::classId, w.bytes());
}

// Textures stand in as their resource ids plus 1000, not counted.
class FakeTextureFactory final : public GameResourceFactory
{
public:
  uint32_t classId() override { return TEXTURE_GAMERES_CLASS; }
  const char *className() override { return "Texture"; }
  // The pointer is a number in disguise and must never be dereferenced. A model slot or a light
  // that took resource 7 as its texture therefore holds 1007, and the offset keeps resource id 0
  // from looking like a null pointer.
  GameResource *getResource(int resId) override { return reinterpret_cast<GameResource *>(intptr_t(1000 + resId)); }
  // There is no object behind the pointer, so counting and releasing have to do nothing.
  void addRef(GameResource *) override {}
  void release(GameResource *) override {}
  void releaseById(int) override {}
  bool freeUnused() override { return false; }
  void loadData(int, IGenLoad &) override {}
  void createResource(int, int, const int *, int) override {}
  void reset() override {}
} fake_textures;

// Raised by the effect's constructor and lowered by its destructor, so it shows whether a sweep
// really destroyed an effect. The effects test compares it with exact values, so an effect left
// alive by an earlier test would upset it.
int live_effects = 0;

// Keeps its parameter bytes and the resource its first parameter byte names.
class TestEffect final : public BaseEffectObject
{
public:
  TestEffect() { live_effects++; }
  ~TestEffect() override { live_effects--; }
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override
  {
    // The bytes are copied, so the test can compare them after loading without depending on the
    // loader's buffer.
    bytes.assign(static_cast<const uint8_t *>(params), static_cast<const uint8_t *>(params) + size);
    // The first parameter byte is used as an index into the effect's reference list: {0, 5, 6}
    // asks for reference 0. With no parameters there is no byte to read, so the reference stays
    // null.
    ref = size ? resolver->getReference(bytes[0]) : nullptr;
    // The effects packed here have at most one reference, so index 99 is out of range for them and
    // the resolver is expected to answer null.
    outside = resolver->getReference(99);
  }
  Bytes bytes;
  GameResource *ref = nullptr, *outside = nullptr;
};

// Two instances differ only in whether they claim to be effects. Both are registered, so a request
// for "NotFx" finds a class by name and is then refused by its kind, a different path from an
// unknown name.
class TestEffectClass final : public EffectFactory
{
public:
  TestEffectClass(const char *name, bool isEffect) : name(name), isEffect(isEffect) {}
  BaseEffectObject *create() override { return new TestEffect; }
  const char *getClassName() override { return name; }
  bool isSubOf(unsigned id) override { return isEffect && id == BaseEffectObject::classId; }
  // Only the pointer is kept, so the name must outlive the object; the string literals passed here
  // do.
  const char *name;
  bool isEffect;
} test_fx("TestFx", true), not_fx("NotFx", false);

// The record is a two-byte name length, low byte first, the name without a terminator, a four-byte
// parameter size and the parameters. "TestFx" with one parameter byte takes 2 + 6 + 4 + 1 = 13
// bytes.
Bytes effect_data(const std::string &cls, const Bytes &params)
{
  Bytes out = {uint8_t(cls.size()), uint8_t(cls.size() >> 8)};
  out.insert(out.end(), cls.begin(), cls.end());
  return out + ints({int32_t(params.size())}) + params;
}

// Written when the plug-in's set_translator export is called. The animated character test reads it
// to see that the call was made with a real translator.
IAnimGraphTranslator *given_translator = nullptr;
bool plugin_entry() { return true; }
// Returning null is what makes a character using this plug-in end in the fatal error about its
// state director, which the character test expects.
IAnimStateDirector *plugin_make_graph() { return nullptr; }
void plugin_set_translator(IAnimGraphTranslator *t) { given_translator = t; }
const PdlBuiltinExport graph_plugin_exports[] = {{"entry", reinterpret_cast<void *>(&plugin_entry)},
  {"make_graph", reinterpret_cast<void *>(&plugin_make_graph)},
  {"set_translator", reinterpret_cast<void *>(&plugin_set_translator)}};
// The 3 is the number of entries in the export table above and must change together with it.
const PdlBuiltinModule graph_plugin = {"graphplug.pdl", graph_plugin_exports, 3, nullptr};

// The length counts the text alone, and filler then brings the text to a multiple of four bytes.
// "Hips01" has 6 characters and gets (4 - 2) % 4 = 2 filler bytes; "Root" has 4 and gets none,
// because the outer remainder turns 4 into 0.
Bytes text_field(const std::string &text)
{
  Bytes out = ints({int32_t(text.size())});
  out.insert(out.end(), text.begin(), text.end());
  // The filler is not zero, so a reader that failed to skip it would take 0xEE bytes into the next
  // field and give visibly wrong values.
  out.resize(out.size() + (4 - text.size() % 4) % 4, 0xEE);
  return out;
}

// A graph with a still leaf on the bundle's second clip, one on its first entry, and a plain root.
Bytes anim_char_data(const std::string &plugin)
{
  DataBlock blk;
  DataBlock *leaves = blk.addNewBlock("AnimBlendNodeLeaf");
  // The id is a position in the reference list of the bundle. In the pack that uses it the bundle
  // lists a tree and then a clip, so 1 reaches the clip, and the 0 given to the other leaf reaches
  // the tree and yields no node.
  leaves->addInt("a2d_id", 1);
  DataBlock *pose = leaves->addNewBlock("still");
  pose->addStr("name", "pose");
  pose->addInt("start", 0);
  DataBlock *notClip = blk.addNewBlock("AnimBlendNodeLeaf");
  notClip->addInt("a2d_id", 0);
  DataBlock *tree = notClip->addNewBlock("still");
  tree->addStr("name", "tree");
  tree->addInt("start", 0);
  // The root needs no clip, so a graph can still be built when the bundle is absent or the
  // reference is of another class.
  blk.addNewBlock("AnimBlendCtrl")->addNewBlock("null")->addStr("name", "idle");
  blk.addStr("root", "idle");
  Bytes image = sample_plugin_image();
  // The order is the graph description, the padded plug-in name, the size of the plug-in image and
  // the image itself. The image comes last, so its size has to be written before it.
  return blk_bytes(blk, BlkForm::Binary) + text_field(plugin) + ints({int32_t(image.size())}) + image;
}

Bytes floats(float a, float b, float c)
{
  Bytes out;
  for (float f : {a, b, c})
  {
    uint32_t bits;
    // Copying the bits avoids reading a float through an integer pointer, which the language does
    // not allow. 1.0f has the bits 0x3F800000 and is written as 00 00 80 3F.
    memcpy(&bits, &f, 4);
    out = out + ints({int32_t(bits)});
  }
  return out;
}

// Registration happens once for the whole suite and is not undone between tests. A resource name
// from one pack stays known to later ones, which also lets one pack refer to resources indexed
// from another.
struct Factories : ::testing::Test
{
  static void SetUpTestSuite()
  {
    init_case_tables();
    add_base_path("./");
    // The result is ignored because the directory may remain from an earlier run. If it could not
    // be made at all, saving a pack fails in the helper below.
    mkdir("res", 0777);
    // Must come before the next line, since registering the model reader looks up shader variables
    // that this dump provides.
    load_model_shader_globals();
    register_dynobj_resource_factory();
    // Takes the place of a real texture factory, so the models and lights under test can refer to
    // textures without a graphics device.
    register_game_resource_factory(&fake_textures);
    register_paintable_texture_gameres_factory();
    register_dynmodel_gameres_factory();
    register_anim2data_gameres_factory();
    register_geom_node_tree_gameres_factory();
    register_ragdoll_gameres_factory();
    register_fast_phys_gameres_factory();
    register_phys_sys_gameres_factory();
    register_isl_light_gameres_factory();
    register_phys_obj_gameres_factory();
    register_character_gameres_factory();
    register_anim_gameres_factories();
    register_pdl_builtin_module(&graph_plugin);
    register_effect_gameres_factory();
    register_effect_factory(&test_fx);
    register_effect_factory(&not_fx);
  }
  // Saves the pack and reads its index, after which the resources can be requested by name. The
  // name also becomes the file name, so two packs need different ones or the second overwrites the
  // first.
  static void pack(const GrpWriter &w, const std::string &name)
  {
    std::string path = "res/" + name + ".grp";
    // On failure this leaves only the helper, without reading an index. The calling test continues
    // and fails at its first request.
    ASSERT_TRUE(w.save(path.c_str()));
    read_game_resource_pack_index(path.c_str());
  }
};

template <class T>
T *get(const char *name)
{
  // The cast is unchecked: the caller must name the type that the resource's factory hands out. A
  // null result stays null, so tests can check it directly. A call is also a real request that may
  // raise a count, not a mere lookup.
  return reinterpret_cast<T *>(get_game_resource(name));
}
} // namespace

TEST_F(Factories, DynModelSharesItsDataAndFillsTextureSlots)
{
  GrpWriter w;
  w.addData(DYNMODEL_GAMERES_CLASS, "mesh", model_data(4));
  w.addData(TEXTURE_GAMERES_CLASS, "texdata", {});
  w.addData(GEOM_NODE_TREE_GAMERES_CLASS, "treedata", node_tree_bytes({{"root", -1}}));
  w.addResource("dm_tex", TEXTURE_GAMERES_CLASS, "texdata");
  w.addResource("dm_tree", GEOM_NODE_TREE_GAMERES_CLASS, "treedata");
  // A reference's position selects the texture slot. Four slots meet three references: a texture,
  // an empty one and a tree, leaving the last slot with no reference at all.
  w.addResource("dm_car", DYNMODEL_GAMERES_CLASS, "mesh", {"dm_tex", "", "dm_tree"});
  pack(w, "dynmodel");

  auto *model = get<DynamicRenderableSceneLodsResource>("dm_car");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->lods.size(), 1u);
  EXPECT_EQ(model->getRefCount(), 3); // data record, game-resource record, this request
  ASSERT_EQ(model->textureCount(), 4);
  EXPECT_EQ(model->texture(0), 1000 + get_game_resource_id("dm_tex"));
  EXPECT_EQ(model->texture(1), BAD_TEXTUREID); // empty reference
  EXPECT_EQ(model->texture(2), BAD_TEXTUREID); // not a texture
  EXPECT_EQ(model->texture(3), texmgr_find("#3")); // no reference: the slot keeps its placeholder
  EXPECT_STREQ(texmgr_get_name(model->texture(3)), "#3");

  // One more holder keeps it; with only the factory's two it goes.
  free_unused_game_resources();
  EXPECT_EQ(model->getRefCount(), 3);
  release_game_resource(reinterpret_cast<GameResource *>(model));
  EXPECT_EQ(model->getRefCount(), 2);
  // The two references left belong to the factory, so the sweep gives up both and the model is
  // destroyed. The old pointer must not be used after this line.
  free_unused_game_resources();
  auto *again = get<DynamicRenderableSceneLodsResource>("dm_car");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getRefCount(), 3); // made anew from the pack
  release_game_resource_by_name("dm_car");
}

TEST_F(Factories, PhysSysWithOnlyTheRecordsReferenceIsFreed)
{
  GrpWriter w;
  w.addData(PHYS_SYS_GAMERES_CLASS, "phys", physics(5));
  w.addData(RAGDOLL_GAMERES_CLASS, "rag", physics(1));
  w.addResource("ps_a", PHYS_SYS_GAMERES_CLASS, "phys");
  w.addResource("ps_b", PHYS_SYS_GAMERES_CLASS, "phys");
  w.addResource("ps_rag", RAGDOLL_GAMERES_CLASS, "rag");
  pack(w, "physsys");

  auto *a = get<PhysicsResource>("ps_a");
  auto *b = get<PhysicsResource>("ps_b");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b); // one data, one object
  // One reference is the record's and the other two come from the requests for ps_a and ps_b,
  // which share that record.
  EXPECT_EQ(a->getRefCount(), 3);
  EXPECT_EQ(a->bodies.size(), 5u);
  release_game_resource_by_id(get_game_resource_id("ps_b"));
  EXPECT_EQ(a->getRefCount(), 2);
  free_unused_game_resources();
  EXPECT_EQ(a->getRefCount(), 2); // count 2 stays
  auto *rag = get<PhysicsResource>("ps_rag");
  ASSERT_NE(rag, nullptr);
  // The ragdoll has the same C++ type but comes from another factory and other data, so it must be
  // a separate object.
  EXPECT_NE(rag, a);
  // Takes the count from 2 to 1, leaving only the record's reference. After the sweep on the next
  // line the pointer is dead, so the resource is requested again instead of reusing it.
  release_game_resource(reinterpret_cast<GameResource *>(a));
  free_unused_game_resources(); // count 1: freed
  auto *fresh = get<PhysicsResource>("ps_a");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->getRefCount(), 2);
}

TEST_F(Factories, GeomNodeTreesAreSharedAndCountedByTheRecord)
{
  GrpWriter w;
  w.addData(GEOM_NODE_TREE_GAMERES_CLASS, "skel", node_tree_bytes({{"Pelvis", -1}, {"Spine", 0}}));
  w.addResource("gt_a", GEOM_NODE_TREE_GAMERES_CLASS, "skel");
  w.addResource("gt_b", GEOM_NODE_TREE_GAMERES_CLASS, "skel");
  pack(w, "geomtree");
  auto *a = get<GeomNodeTree>("gt_a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(get<GeomNodeTree>("gt_b"), a);
  EXPECT_EQ(a->findNodeIndex("Spine"), 1);
  // The two requests, made under different names, raised one shared count to 2. Releasing by
  // pointer takes it to 1, and releasing by name below takes it to 0.
  release_game_resource(reinterpret_cast<GameResource *>(a));
  free_unused_game_resources();
  EXPECT_EQ(a->findNodeIndex("Spine"), 1); // one holder left
  release_game_resource_by_name("gt_b");
  // One release more than there were requests. The count has to stop at 0, or a later request
  // would start from a negative number and could look unused while still held.
  release_game_resource_by_name("gt_b"); // never below 0
  free_unused_game_resources();
  auto *b = get<GeomNodeTree>("gt_b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->nodesCount(), 2);
}

TEST_F(Factories, FastPhysAndAnim2Data)
{
  GrpWriter w;
  FastPhysWriter system;
  // Two points and two update actions, integrate and stick, match the two sizes checked after
  // loading.
  system.point(9.8f, 0.5f).point(9.8f, 0.5f).integrate(0, 2).stick(0, 1, 0.1f);
  w.addData(FAST_PHYS_GAMERES_CLASS, "fp", system.bytes());
  AnimWriterClip walk;
  walk.track(ANIM_KIND_POINT3, CHANNEL_POS, "Pelvis").point3(0, {1, 2, 3});
  w.addData(ANIM2DATA_GAMERES_CLASS, "clip", ints({0}) + anim_clip_bytes(walk, 0x200));
  // Malformed clip data is refused with a null result, not a fatal error, so it can share a pack
  // with a good clip and leave that one usable.
  w.addData(ANIM2DATA_GAMERES_CLASS, "badclip", ints({0, 0x12345678, 0x200, 36, 0}));
  w.addResource("fa_phys", FAST_PHYS_GAMERES_CLASS, "fp");
  w.addResource("fa_clip", ANIM2DATA_GAMERES_CLASS, "clip");
  w.addResource("fa_bad", ANIM2DATA_GAMERES_CLASS, "badclip");
  pack(w, "fastanim");
  auto *fp = get<FastPhysSystem>("fa_phys");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fp->points.size(), 2u);
  EXPECT_EQ(fp->updateActions.size(), 2u);
  auto *clip = get<AnimData>("fa_clip");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(get<AnimData>("fa_clip"), clip);
  EXPECT_EQ(clip->getRefCount(), 1); // the record's only: requests are not counted
  ASSERT_EQ(clip->posView().nodeCount, 1);
  EXPECT_STREQ(clip->posView().nodeNames[0], "Pelvis");
  EXPECT_EQ(get<AnimData>("fa_bad"), nullptr);
  free_unused_game_resources();
  EXPECT_EQ(get<AnimData>("fa_clip"), clip);
}

TEST_F(Factories, PaintableTexturesShareTheDataObjectAndResetReloads)
{
  GrpWriter w;
  // The class id must follow the texture. The last test in the file shows the fatal error raised
  // when another number stands there.
  w.addData(PAINTABLE_TEXTURE_GAMERES_CLASS, "paint", paintable(3, 2) + ints({int32_t(PAINTABLE_TEXTURE_GAMERES_CLASS)}));
  w.addResource("pt_a", PAINTABLE_TEXTURE_GAMERES_CLASS, "paint");
  w.addResource("pt_b", PAINTABLE_TEXTURE_GAMERES_CLASS, "paint");
  pack(w, "paint");
  auto *a = get<PaintableTexture>("pt_a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(get<PaintableTexture>("pt_b"), a);
  // Two requests have been made, yet the object's own count stays at 1. The holders are counted
  // elsewhere, which is why releasing pt_a below leaves the data held for pt_b.
  EXPECT_EQ(a->getRefCount(), 1);
  EXPECT_EQ(a->image->width, 3);
  EXPECT_EQ(a->image->height, 2);
  release_game_resource_by_name("pt_a");
  free_unused_game_resources(); // pt_b still holds the data
  EXPECT_EQ(get<PaintableTexture>("pt_b"), a);
}

TEST_F(Factories, IslLightsAreCopiesWithTheTextureOfTheirFirstReference)
{
  GrpWriter w;
  Isl2Record r;
  r.radius = 4;
  r.gloss = 0.5f;
  r.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  r.indices = {0, 1, 2};
  const std::vector<uint8_t> bytes = isl2_bytes(r);
  w.addData(ISL_LIGHT_GAMERES_CLASS, "lamp", bytes);
  w.addData(TEXTURE_GAMERES_CLASS, "ltex", {});
  w.addResource("il_tex", TEXTURE_GAMERES_CLASS, "ltex");
  w.addResource("il_a", ISL_LIGHT_GAMERES_CLASS, "lamp", {"il_tex"});
  w.addResource("il_b", ISL_LIGHT_GAMERES_CLASS, "lamp");
  pack(w, "isl");
  auto *a = get<IslLight>("il_a");
  auto *b = get<IslLight>("il_b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->projTex, 1000 + get_game_resource_id("il_tex"));
  EXPECT_EQ(b->projTex, BAD_TEXTUREID);
  EXPECT_FLOAT_EQ(a->intensity, 1.0f);
  EXPECT_FLOAT_EQ(a->radius, 4.0f);
  // The shininess is derived from the gloss and not copied: 0.5 in the record becomes 2 in the
  // light.
  EXPECT_FLOAT_EQ(a->shininess, 2.0f);
  EXPECT_EQ(a->vertices.size(), 3);
  EXPECT_EQ(a->indices.size(), 3);
  EXPECT_NE(a->vertices.begin(), b->vertices.begin()); // arrays duplicated
  // Frees one copy while the other is still in use. If the two lights shared their vertex arrays,
  // the last check would read memory that had gone with the first.
  release_game_resource(reinterpret_cast<GameResource *>(b));
  free_unused_game_resources();
  EXPECT_EQ(a->vertices.size(), 3);
}

TEST_F(Factories, PhysObjTakesModelsPhysicsAndExtraInOrder)
{
  GrpWriter w;
  w.addData(DYNMODEL_GAMERES_CLASS, "pomesh", model_data(0));
  w.addData(PHYS_SYS_GAMERES_CLASS, "pophys", physics(1));
  // After the leading number come the version and, in version 1, the number of models. One model
  // means that reference 0 is a model, reference 1 the physics and reference 2 the further
  // resource.
  w.addData(PHYS_OBJ_GAMERES_CLASS, "po1", ints({0x306F6870, 1, 1}));
  w.addData(PHYS_OBJ_GAMERES_CLASS, "po2", ints({0x306F6870, 2, 1}));
  w.addResource("po_model", DYNMODEL_GAMERES_CLASS, "pomesh");
  w.addResource("po_phys", PHYS_SYS_GAMERES_CLASS, "pophys");
  w.addResource("po_obj", PHYS_OBJ_GAMERES_CLASS, "po1", {"po_model", "po_phys", "po_phys"});
  // Without a model count the first reference is taken as the physics. The model that follows is
  // the further resource and, not being a node tree, is ignored.
  w.addResource("po_v2", PHYS_OBJ_GAMERES_CLASS, "po2", {"po_phys", "po_model"});
  // The only reference is used up by the model, so no physics is left and the request gives null.
  w.addResource("po_short", PHYS_OBJ_GAMERES_CLASS, "po1", {"po_model"});
  pack(w, "physobj");
  auto *model = get<DynamicRenderableSceneLodsResource>("po_model");
  auto *phys = get<PhysicsResource>("po_phys");
  ASSERT_NE(model, nullptr);
  ASSERT_NE(phys, nullptr);
  // Factory's two + this get + the description's one.
  EXPECT_EQ(model->getRefCount(), 4);
  // Record, this get, po_obj's and po_v2's descriptions.
  EXPECT_EQ(phys->getRefCount(), 4);
  auto *obj = reinterpret_cast<const PhysObjSource *>(get_game_resource("po_obj"));
  ASSERT_NE(obj, nullptr);
  ASSERT_EQ(obj->models.size(), 1u);
  EXPECT_EQ(obj->models[0], model);
  EXPECT_EQ(obj->physics, phys);
  EXPECT_EQ(obj->nodeTree, nullptr); // the further resource is no node tree
  auto *v2 = reinterpret_cast<const PhysObjSource *>(get_game_resource("po_v2"));
  ASSERT_NE(v2, nullptr);
  EXPECT_TRUE(v2->models.empty()); // version 2 has no model count
  EXPECT_EQ(v2->physics, phys);
  EXPECT_EQ(v2->nodeTree, nullptr);
  EXPECT_EQ(get_game_resource("po_short"), nullptr);
  release_game_resource_by_name("po_obj");
  release_game_resource_by_name("po_v2");
  free_unused_game_resources();
  // Of the four references only po_obj's went, since po_v2 held no model. The physics lost one to
  // each description, 4 - 2 = 2, leaving the record's and this test's.
  EXPECT_EQ(model->getRefCount(), 3);
  EXPECT_EQ(phys->getRefCount(), 2);
}

TEST_F(Factories, PhysObjWithANodeTreeHandsItToPhysicsObjects)
{
  GrpWriter w;
  w.addData(PHYS_SYS_GAMERES_CLASS, "tphys", physics(2));
  w.addData(GEOM_NODE_TREE_GAMERES_CLASS, "ttree", node_tree_bytes({{"root", -1}}));
  // With a model count of 0 the physics is reference 0 and the tree reference 1.
  w.addData(PHYS_OBJ_GAMERES_CLASS, "tobj", ints({0x306F6870, 1, 0}));
  w.addResource("t_phys", PHYS_SYS_GAMERES_CLASS, "tphys");
  w.addResource("t_tree", GEOM_NODE_TREE_GAMERES_CLASS, "ttree");
  w.addResource("t_obj", PHYS_OBJ_GAMERES_CLASS, "tobj", {"t_phys", "t_tree"});
  pack(w, "physobjtree");
  auto *obj = reinterpret_cast<const PhysObjSource *>(get_game_resource("t_obj"));
  ASSERT_NE(obj, nullptr);
  ASSERT_NE(obj->physics, nullptr);
  EXPECT_EQ(obj->physics->bodies.size(), 2u);
  ASSERT_NE(obj->nodeTree, nullptr);
  EXPECT_EQ(obj->nodeTree->findNodeIndex("root"), 0);
  release_game_resource_by_name("t_obj");
}

TEST_F(Factories, AnimBundlesListTheirReferencesAndGraphsAreNumbered)
{
  GrpWriter w;
  w.addData(ANIM_BNL_GAMERES_CLASS, "bnl", {0}); // nothing is read, but data needs an offset
  w.addData(ANIM_GRAPH_GAMERES_CLASS, "graph", {0});
  w.addData(GEOM_NODE_TREE_GAMERES_CLASS, "abtree", node_tree_bytes({{"root", -1}}));
  w.addResource("ab_tree", GEOM_NODE_TREE_GAMERES_CLASS, "abtree");
  w.addResource("ab_graph0", ANIM_GRAPH_GAMERES_CLASS, "graph");
  w.addResource("ab_graph1", ANIM_GRAPH_GAMERES_CLASS, "graph");
  // The empty reference must keep its place in the list as a null item, or the positions by which
  // graphs pick their clips would shift.
  w.addResource("ab_bundle", ANIM_BNL_GAMERES_CLASS, "bnl", {"ab_tree", "", "ab_graph1"});
  pack(w, "anim");
  auto *list = get<DynArray>("ab_bundle");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 3);
  GameResource **items = static_cast<GameResource **>(list->data);
  EXPECT_EQ(reinterpret_cast<GeomNodeTree *>(items[0])->findNodeIndex("root"), 0);
  EXPECT_EQ(items[1], nullptr);
  // A graph here is its position in the factory's list turned into a pointer, so it can be
  // compared but not dereferenced.
  const GameResource *graph1 = items[2];
  EXPECT_EQ(get_game_resource("ab_graph1"), graph1);
  EXPECT_EQ(get_game_resource("ab_graph0"), nullptr); // position 0: indistinguishable from missing
  EXPECT_EQ(intptr_t(graph1), 1);
  // Graphs nobody counts go; later records move down.
  release_game_resource_by_name("ab_graph0");
  // Gives back only this test's request. The bundle's reference still holds graph 1, so the sweep
  // removes graph 0 alone and graph 1 takes position 0, which reads as null.
  release_game_resource_by_name("ab_graph1");
  free_unused_game_resources();
  EXPECT_EQ(get_game_resource("ab_graph1"), nullptr); // graph 1 kept its count and moved down to position 0
  EXPECT_EQ(get_game_resource("ab_bundle"), reinterpret_cast<GameResource *>(list)); // bundles stay
}

TEST_F(Factories, EffectsAreMadeFromKnownEffectClassesWithTheirParameters)
{
  GrpWriter w;
  // The class was registered as "TestFx", so this lower-case spelling also checks that class names
  // match regardless of case.
  w.addData(EFFECT_GAMERES_CLASS, "fx", effect_data("testfx", {0, 5, 6}));
  w.addData(EFFECT_GAMERES_CLASS, "notfx", effect_data("NotFx", {1}));
  w.addData(EFFECT_GAMERES_CLASS, "unknown", effect_data("Nothing", {1}));
  w.addData(GEOM_NODE_TREE_GAMERES_CLASS, "fxtree", node_tree_bytes({{"root", -1}}));
  w.addResource("fx_tree", GEOM_NODE_TREE_GAMERES_CLASS, "fxtree");
  w.addResource("fx_a", EFFECT_GAMERES_CLASS, "fx", {"fx_tree"});
  w.addResource("fx_not", EFFECT_GAMERES_CLASS, "notfx");
  w.addResource("fx_unknown", EFFECT_GAMERES_CLASS, "unknown");
  pack(w, "effects");
  auto *fx = get<TestEffect>("fx_a");
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->bytes, (Bytes{0, 5, 6}));
  EXPECT_EQ(fx->ref, get_game_resource("fx_tree"));
  EXPECT_EQ(fx->outside, nullptr);
  EXPECT_EQ(get_game_resource("fx_not"), nullptr);
  EXPECT_EQ(get_game_resource("fx_unknown"), nullptr);
  // Only fx_a created an object; the two refused requests must not leave a half-made effect
  // behind.
  EXPECT_EQ(live_effects, 1);
  release_game_resource(reinterpret_cast<GameResource *>(fx));
  free_unused_game_resources();
  EXPECT_EQ(live_effects, 0);
  // The data went too: the pack is read again.
  auto *again = get<TestEffect>("fx_a");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->bytes, (Bytes{0, 5, 6}));
}

TEST_F(Factories, AnEffectReachingItselfThroughItsReferencesIsFatal)
{
  // Each effect resolves its first reference while it loads.
  GrpWriter w;
  w.addData(EFFECT_GAMERES_CLASS, "fxref", effect_data("TestFx", {0}));
  w.addResource("fx_self", EFFECT_GAMERES_CLASS, "fxref", {"fx_self"});
  pack(w, "selfref");
  GrpWriter cycle;
  cycle.addData(EFFECT_GAMERES_CLASS, "fxref2", effect_data("TestFx", {0}));
  // The chain runs fx_one, fx_two, fx_three and back to fx_one. The error therefore names
  // fx_three, the effect whose reference closes the loop, and not the one that was requested.
  cycle.addResource("fx_one", EFFECT_GAMERES_CLASS, "fxref2", {"fx_two"});
  cycle.addResource("fx_two", EFFECT_GAMERES_CLASS, "fxref2", {"fx_three"});
  cycle.addResource("fx_three", EFFECT_GAMERES_CLASS, "fxref2", {"fx_one"});
  pack(cycle, "cycle");
  const struct
  {
    const char *name, *text;
  } cases[] = {{"fx_self", "effect resource 'fx_self' references itself"},
    {"fx_one", "effect resource 'fx_three' references 'fx_one', which is still being made: a reference cycle"}};
  for (const auto &c : cases)
  {
    const std::string text = mvu::fatal_text_of([&] { get_game_resource(c.name); });
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
}

TEST_F(Factories, CharactersReadTheirParametersAndNeedAModelAndATree)
{
  GrpWriter w;
  // The third of the three floats is the radius, so 3 and 6 tell the two characters apart. The
  // six-letter name needs padding and the four-letter one does not, which covers both cases.
  w.addData(CHARACTER_GAMERES_CLASS, "chr6", ints({0x31726863}) + text_field("Hips01") + floats(1, 2, 3));
  w.addData(CHARACTER_GAMERES_CLASS, "chr4", ints({0x31726863}) + text_field("Root") + floats(4, 5, 6));
  w.addData(CHARACTER_GAMERES_CLASS, "chrx", ints({0x12345678}));
  w.addData(GEOM_NODE_TREE_GAMERES_CLASS, "chtree", node_tree_bytes({{"root", -1}}));
  w.addData(DYNMODEL_GAMERES_CLASS, "chmodel", model_data(0));
  w.addResource("ch_tree", GEOM_NODE_TREE_GAMERES_CLASS, "chtree");
  w.addResource("ch_model", DYNMODEL_GAMERES_CLASS, "chmodel");
  w.addResource("ch_six", CHARACTER_GAMERES_CLASS, "chr6", {"ch_model", "ch_tree"});
  w.addResource("ch_four", CHARACTER_GAMERES_CLASS, "chr4", {"ch_model", "ch_tree"});
  // The leading number is not the one used by the other characters, so the parameters fall back to
  // defaults, among them a radius of 10, and the character is still made.
  w.addResource("ch_default", CHARACTER_GAMERES_CLASS, "chrx", {"ch_model", "ch_tree", "", ""});
  // The references stand for model, node tree, graph and extra resource. A tree in the graph's
  // place is ignored, while the same tree in the last place is accepted.
  w.addResource("ch_graph_is_tree", CHARACTER_GAMERES_CLASS, "chrx", {"ch_model", "ch_tree", "ch_tree", "ch_tree"});
  w.addResource("ch_one", CHARACTER_GAMERES_CLASS, "chr4", {"ch_tree"});
  w.addResource("ch_tree_as_model", CHARACTER_GAMERES_CLASS, "chr4", {"ch_tree", "ch_tree"});
  pack(w, "characters");
  // A pack of its own: the pack's characters are all made when it loads.
  GrpWriter plug;
  plug.addData(CHARACTER_GAMERES_CLASS, "chrp", ints({0x12345678}));
  plug.addData(ANIM_CHAR_GAMERES_CLASS, "chplug", anim_char_data("graphplug"));
  plug.addResource("ch_plug_graph", ANIM_CHAR_GAMERES_CLASS, "chplug");
  plug.addResource("ch_no_director", CHARACTER_GAMERES_CLASS, "chrp", {"ch_model", "ch_tree", "ch_plug_graph"});
  pack(plug, "characters_plug");
  auto *model = get<DynamicRenderableSceneLodsResource>("ch_model");
  // The sphere radius shows the third value.
  auto *six = get<IAnimCharacter2>("ch_six");
  ASSERT_NE(six, nullptr);
  EXPECT_EQ(six->getSceneResource(), model);
  EXPECT_EQ(six->getBoundingSphere().r, 3.0f); // two bytes of padding skipped
  EXPECT_STREQ(six->getNames()->resourceName.str(), "ch_six");
  EXPECT_EQ(six->getNodeTree()->nodesCount(), 1);
  EXPECT_EQ(six->getGraph(), nullptr);
  auto *four = get<IAnimCharacter2>("ch_four");
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->getBoundingSphere().r, 6.0f);
  auto *def = get<IAnimCharacter2>("ch_default");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->getBoundingSphere().r, 10.0f);
  auto *noGraph = get<IAnimCharacter2>("ch_graph_is_tree");
  ASSERT_NE(noGraph, nullptr);
  EXPECT_EQ(noGraph->getGraph(), nullptr);
  EXPECT_EQ(noGraph->getExtraResource(), get_game_resource("ch_tree"));
  EXPECT_EQ(get_game_resource("ch_one"), nullptr);
  EXPECT_EQ(get_game_resource("ch_tree_as_model"), nullptr);
  // The graph's plug-in makes no director.
  const std::string text = mvu::fatal_text_of([&] { get_game_resource("ch_no_director"); });
  EXPECT_NE(text.find("can't create state director for animChar2"), std::string::npos) << text;
}

TEST_F(Factories, AnimCharsShareTheirGraphPluginAndReleaseItWhenFreed)
{
  GrpWriter w;
  w.addData(ANIM_CHAR_GAMERES_CLASS, "ac1", anim_char_data("graphplug"));
  // Differs from the first record only in the case of the plug-in's name, so both characters must
  // end up with the same plug-in slot.
  w.addData(ANIM_CHAR_GAMERES_CLASS, "ac2", anim_char_data("GRAPHPLUG"));
  w.addData(ANIM_CHAR_GAMERES_CLASS, "acbad", anim_char_data("nosuchplugin"));
  w.addData(GEOM_NODE_TREE_GAMERES_CLASS, "actree", node_tree_bytes({{"root", -1}}));
  AnimWriterClip pose;
  pose.track(ANIM_KIND_POINT3, CHANNEL_POS, "Pelvis").point3(0, {1, 2, 3});
  w.addData(ANIM2DATA_GAMERES_CLASS, "acclip", ints({0}) + anim_clip_bytes(pose, 0x200));
  w.addData(ANIM_BNL_GAMERES_CLASS, "acbnl", {0});
  w.addResource("ac_tree", GEOM_NODE_TREE_GAMERES_CLASS, "actree");
  w.addResource("ac_clip", ANIM2DATA_GAMERES_CLASS, "acclip");
  w.addResource("ac_bundle", ANIM_BNL_GAMERES_CLASS, "acbnl", {"ac_tree", "ac_clip"});
  w.addResource("ac_a", ANIM_CHAR_GAMERES_CLASS, "ac1", {"ac_bundle"});
  w.addResource("ac_b", ANIM_CHAR_GAMERES_CLASS, "ac2", {"ac_tree"});
  w.addResource("ac_bad", ANIM_CHAR_GAMERES_CLASS, "acbad", {"ac_tree"});
  w.addResource("ac_none", ANIM_CHAR_GAMERES_CLASS, "ac1");
  pack(w, "animchar");
  // Mirrors the start of what the factory returns, so its members must keep the same types and
  // order as the factory's own record.
  struct Payload
  {
    AnimationGraph *graph;
    int pluginSlot;
  };
  auto *a = get<Payload>("ac_a");
  auto *b = get<Payload>("ac_b");
  auto *bad = get<Payload>("ac_bad");
  auto *none = get<Payload>("ac_none");
  ASSERT_TRUE(a && b && bad && none);
  // Slots are numbered from 1 so that 0 can mean no plug-in, and the plug-in's index is the slot
  // minus 1. An unknown plug-in still gives a character, with slot 0.
  ASSERT_GT(a->pluginSlot, 0);
  EXPECT_EQ(a->pluginSlot, b->pluginSlot);
  EXPECT_EQ(AnimGraphPlugins::refCount(a->pluginSlot - 1), 2);
  EXPECT_NE(given_translator, nullptr);
  EXPECT_EQ(bad->pluginSlot, 0);
  // The graphs are real: built from the bundle's clips, a bundle entry that is no clip skipped.
  EXPECT_TRUE(a->graph->getRoot()->isSubOf(ANIM_PLAIN_NODE_CID));
  auto *leaf = static_cast<AnimBlendNodeLeaf *>(a->graph->getBlendNode("pose"));
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->anim.get(), get<AnimData>("ac_clip"));
  EXPECT_EQ(a->graph->getBlendNode("tree"), nullptr);
  // Its reference is the tree itself and not a bundle, so clip id 1 finds nothing and the leaf is
  // left out.
  EXPECT_EQ(b->graph->getBlendNode("pose"), nullptr); // its reference is no bundle
  EXPECT_EQ(none->graph->getBlendNode("pose"), nullptr);
  EXPECT_NE(none->graph->getRoot(), nullptr);
  AnimationGraph *kept = a->graph;
  // The graph pointers and the plug-in index are copied out before the sweep, because the records
  // they are read from are destroyed by it.
  AnimationGraph *const graphs[] = {a->graph, b->graph, bad->graph, none->graph};
  const int plugin = a->pluginSlot - 1;
  free_unused_game_resources(); // counts of 1 go, and with them the records
  EXPECT_EQ(AnimGraphPlugins::refCount(plugin), 0);
  EXPECT_EQ(kept->getRefCount(), 1); // graphs stay
  for (AnimationGraph *g : graphs)
    g->delRef(); // the references the records held, which the test gives back
}

// Last: a fatal error leaves the pack loader inside its request.
TEST_F(Factories, PaintableTextureDataMustLoadAndEndInItsClassId)
{
  // The first case loads as a texture but is followed by the wrong number. The second has a width
  // of -1, so reading stops inside the texture and the missing class id is never reached.
  struct Case
  {
    Bytes data;
    const char *text;
  } cases[] = {
    {paintable(1, 1) + ints({0x1234}), "invalid resource PaintableTexture "},
    {paintable(-1, 1), "error while reading resource PaintableTexture in stream"},
  };
  int n = 0;
  for (const Case &c : cases)
  {
    // Gives each case its own pack and resource name, ptbad0 and ptbad1, so the second request
    // cannot meet what the first one left behind.
    std::string tag = "ptbad" + std::to_string(n++);
    GrpWriter w;
    w.addData(PAINTABLE_TEXTURE_GAMERES_CLASS, tag, c.data);
    w.addResource(tag, PAINTABLE_TEXTURE_GAMERES_CLASS, tag);
    pack(w, tag);
    std::string text = mvu::fatal_text_of([&] { get_game_resource(tag.c_str()); });
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
}
