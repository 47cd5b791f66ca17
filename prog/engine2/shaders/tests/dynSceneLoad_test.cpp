// Dynamic scenes and LOD sets read from the stored forms: the three body versions, the skip list,
// the LOD flags (with the half flag sized to the levels read), the optional third name list, the
// scene with its node tree, the operations over all levels, and bad data ending in fatal errors.
#include "dynSceneFixture.h"

#include <byteWriter.h>
#include <nodeTreeWriter.h>
#include <resFile/mvu_resFile.h>

using ::testing::HasSubstr;

namespace
{
// Each test describes a model as records, turns it into bytes with the writers and loads those
// bytes back through a memory stream. The base record holds the textures, materials and names, and
// level() and levels() add geometry to it or to a copy. Geometry goes into the record's block
// while a level is being built, so the bytes may be written only after the last level is made.
// Checks that the stream ends exactly at the last byte catch a reader that takes too much or too
// little.
class DynSceneLoad : public DynSceneDevice
{
protected:
  void SetUp() override
  {
    DynSceneDevice::SetUp();
    base.block.textures = {"#0", "#1"};
    base.block.materials = {material_record("model_lit"), material_record("model_two_pass")};
    // Only the first material refers to a texture, slot 0; the texture replacement test relies on
    // it.
    base.block.materials[0].textures[0] = 0;
    base.nodeNames = {"root", "door"};
    base.meshNames = {"body", "window"};
    base.thirdNames = {"Third"};
  }

  // A level of the version: node 0 with a named and an unnamed mesh, node 1 with a morph.
  ModelLodRecord level(ModelRecord &m, int version, float range, int material = 0)
  {
    // The boxes below append their vertices to m.block, so the returned level is valid only
    // together with this same record.
    ModelLodRecord lod;
    lod.version = version;
    lod.range = range;
    ModelNodeRecord root, door;
    root.nodeId = 0;
    door.nodeId = 1;
    // The first mesh is named 1, "window", and takes the chosen material; the second has no name
    // and stays on material 0. Several tests depend on this order.
    root.meshes = {box_mesh(m, material, Point3(0, 0, 0), Point3(1, 1, 1), 1), box_mesh(m, 0, Point3(0, 0, 0), Point3(1, 1, 1))};
    ModelMeshRecord morphBox = box_mesh(m, 0, Point3(0, 0, 0), Point3(1, 1, 1));
    door.morphs = {{0, {0, 1}, 0.5f, 2.f, morphBox.mesh}};
    lod.nodes = {root, door};
    return lod;
  }
  // Version and range follow from the index: levels(4) has versions 0, 1, 2, 0 and ranges 10, 20,
  // 30, 40.
  ModelRecord levels(int count)
  {
    ModelRecord m = base;
    for (int i = 0; i < count; i++)
      m.lods.push_back(level(m, i % 3, 10.f * float(i + 1)));
    return m;
  }

  // Has no levels of its own. Tests copy it or extend it directly, which is harmless because SetUp
  // fills it anew for each test.
  ModelRecord base;
};

// A valid object that is not a LOD set, used to offer a scene the wrong kind of model.
class OtherObject : public DObject
{
};
// Loads without error and reads nothing from the stream, so a scene that asks it for a model gets
// an object of an unrelated class and can reject it only by checking the type.
class OtherFactory final : public ResourceFileFactory
{
public:
  void getClassId(int *out) override { *out = 0x1234567; }
  bool isClass(const int *id) override { return *id == 0x1234567; }
  const char *className() override { return "other"; }
  DObject *load(IGenLoad &, int) override { return new OtherObject; }
};
} // namespace

TEST_F(DynSceneLoad, BodyVersionsReadTheirOwnRecords)
{
  // With three levels the index equals the body version, which is why v serves as both below.
  DObjectRef<DynamicRenderableSceneLodsResource> lods = load_lods(model_bytes(levels(3)));
  ASSERT_EQ(lods->lods.size(), 3u);
  for (int v = 0; v < 3; v++)
  {
    const DynamicRenderableSceneResource &s = *lods->lods[v].scene;
    EXPECT_EQ(lods->lods[v].range, 10.f * float(v + 1));
    ASSERT_EQ(s.nodes.size(), 2u);
    EXPECT_EQ(s.nodes[1].nodeId, 1);
    ASSERT_EQ(s.nodes[0].meshes.size(), 2u);
    EXPECT_EQ(s.nodes[0].meshes[0].nameId, 1);
    // The stored 16-bit value has to come back as -1 and not as 65535, or the mesh would seem to
    // have a name.
    EXPECT_EQ(s.nodes[0].meshes[1].nameId, -1); // 0xFFFF
    EXPECT_TRUE(s.nodes[0].meshes[1].resource);  // loaded all the same
    EXPECT_EQ(s.nodes[1].morphs.size(), v == 0 ? 0u : 1u) << v; // drs0 has no morphs
    // The same bounding sphere is expected for every version: centre zero and radius 1000.
    for (const DynSceneNode &n : s.nodes)
    {
      EXPECT_EQ(n.sphereCenter, Point3(0, 0, 0));
      EXPECT_EQ(n.sphereRadius, 1000.f);
    }
    EXPECT_EQ(s.findMesh(1), s.nodes[0].meshes[0].resource.get());
    // The unnamed mesh carries -1 as its nameId, yet a search for -1 must not return it.
    EXPECT_FALSE(s.findMesh(-1));
    EXPECT_FALSE(s.findMesh(0)); // only the morph has name 0
    // The levels point to the name lists of the set and hold no copies.
    EXPECT_EQ(s.nodeNames.get(), lods->nodeNames.get());
  }
  EXPECT_EQ(lods->thirdNames->nameCount(), 1);
  EXPECT_STREQ(lods->meshNames->getName(1), "window");
}

TEST_F(DynSceneLoad, ASingleSceneReadsItsOwnBlockAndNames)
{
  ModelRecord m = base;
  // Material 1 is the two-pass one, which gives the pass count of 2 checked at the end. This call
  // also fills m.block, so it has to come before the bytes are made.
  const ModelLodRecord lod = level(m, 1, 5, 1);
  const std::vector<uint8_t> bytes = single_scene_bytes(m, lod);
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  DObjectRef<DynamicRenderableSceneResource> scene = new DynamicRenderableSceneResource;
  scene->load(s, 0);
  EXPECT_EQ(s.tell(), int(bytes.size()));
  EXPECT_EQ(scene->nodeNames->nameCount(), 2);
  EXPECT_EQ(scene->thirdNames->nameCount(), 1);
  ASSERT_EQ(scene->nodes.size(), 2u);
  EXPECT_EQ(scene->nodes[1].morphs.size(), 1u);
  EXPECT_EQ(scene->passCount, 2);
}

TEST_F(DynSceneLoad, SkippedMeshesLeaveTheirEntryAndTheNextRecordIsRead)
{
  ModelLodRecord lod = level(base, 2, 5);
  // A third mesh with name 7, which is on the skip list, placed last in its node so that a reader
  // that lost its place would misread the node after it.
  lod.nodes[0].meshes.push_back(box_mesh(base, 0, Point3(0, 0, 0), Point3(1, 1, 1), 7));
  // The body and the materials block are written separately here because loadData takes only the
  // body and expects loaded materials.
  const std::vector<uint8_t> body = scene_body_bytes(lod), block = materials_block_bytes(base.block);
  MemoryLoadStream s(block.data(), int(block.size()));
  ShaderTexturesLoader textures;
  ShaderMaterialsLoader materials;
  // The textures come first in the stream, and the materials loader needs them to resolve its
  // slots.
  textures.load(s, true);
  materials.load(s, textures);
  Tab<int> skip;
  // In the skip list -1 does match unnamed meshes, unlike in findMesh and setMeshHidden.
  skip.append(-1);
  skip.append(7);
  DObjectRef<NameMap> names = new NameMap;
  DObjectRef<NameMapCI> third = new NameMapCI;
  DObjectRef<DynamicRenderableSceneResource> scene = new DynamicRenderableSceneResource;
  MemoryLoadStream b(body.data(), int(body.size()));
  scene->loadData(b, materials, names.get(), names.get(), third.get(), 0, nullptr, &skip);
  // The data of a skipped mesh still has to be passed over, so the stream ends where it would
  // without a skip list.
  EXPECT_EQ(b.tell(), int(body.size()));
  const std::vector<DynSceneMeshRef<ShaderMeshResource>> &m = scene->nodes[0].meshes;
  // The entries stay in place with an empty resource, so mesh indices are the same with and
  // without skipping.
  ASSERT_EQ(m.size(), 3u);
  EXPECT_TRUE(m[0].resource);
  EXPECT_FALSE(m[1].resource);
  EXPECT_EQ(m[2].nameId, 7);
  EXPECT_FALSE(m[2].resource);
  EXPECT_TRUE(scene->nodes[1].morphs[0].resource); // morphs are never skipped
}

TEST_F(DynSceneLoad, LodFlagsChooseTheLevelsRead)
{
  const int half = DynamicRenderableSceneLodsResource::HALF_LODS, first = DynamicRenderableSceneLodsResource::FIRST_LOD_ONLY;
  // The bits from 24 up hold the number of levels to skip from the front. The half flag then keeps
  // even indices as counted in the file, not among the levels left: with four levels and one
  // skipped, index 0 is gone, 1 and 3 are odd, and only index 2 with range 30 remains. The
  // first-level flag leaves one entry whose range is 3000, above every stored range.
  const struct
  {
    int count, flags;
    std::vector<float> ranges;
  } cases[] = {
    {3, 0, {10, 20, 30}},
    {3, 2 << 24, {30}},
    {3, 5 << 24, {30}},                 // the skip count passes the end: the last level
    {5, half, {10, 30, 50}},
    {3, first, {3000}},
    {3, half | 1 << 24, {30}},          // file index 2 only: no entry without a scene
    {4, half | 1 << 24, {30}},          // index 2 keeps its own range
    {4, half, {10, 30}},
    {2, half | 1 << 24, {20}},          // no even index left: the last level
  };
  for (const auto &c : cases)
  {
    DObjectRef<DynamicRenderableSceneLodsResource> lods = load_lods(model_bytes(levels(c.count)), c.flags);
    ASSERT_EQ(lods->lods.size(), c.ranges.size()) << c.count << " " << std::hex << c.flags;
    for (size_t i = 0; i < c.ranges.size(); i++)
    {
      EXPECT_EQ(lods->lods[i].range, c.ranges[i]) << c.count << " " << std::hex << c.flags;
      EXPECT_TRUE(lods->lods[i].scene);
    }
  }
  // Levels 0 and 2 of 10/20/30/40: nothing is drawn past the kept level's own range.
  DObjectRef<DynamicRenderableSceneLodsResource> lods = load_lods(model_bytes(levels(4)), half);
  // At 25 the distance is past 10 but within 30, so the second kept level answers. At 35 only the
  // dropped level with range 40 would have matched, so there is no scene.
  EXPECT_EQ(lods->getLod(25), lods->lods[1].scene.get());
  EXPECT_FALSE(lods->getLod(35));
}

TEST_F(DynSceneLoad, WithoutTheTagThereAreTwoNameLists)
{
  ModelRecord m = levels(1);
  // Without the tag the third list is not stored, but the set still has an empty one, so it can be
  // asked for its count.
  m.lod0 = false;
  DObjectRef<DynamicRenderableSceneLodsResource> lods = load_lods(model_bytes(m));
  EXPECT_EQ(lods->thirdNames->nameCount(), 0);
  EXPECT_EQ(lods->nodeNames->nameCount(), 2);
  EXPECT_EQ(lods->lods.size(), 1u);
}

TEST_F(DynSceneLoad, GetLodAndOperationsOverAllLevels)
{
  DObjectRef<DynamicRenderableSceneLodsResource> lods = load_lods(model_bytes(levels(2)));
  // A level's range includes its end: 10 is still level 0, 10.5 is level 1, and past the last
  // range there is none.
  EXPECT_EQ(lods->getLod(10), lods->lods[0].scene.get());
  EXPECT_EQ(lods->getLod(10.5f), lods->lods[1].scene.get());
  EXPECT_FALSE(lods->getLod(20.5f));

  lods->setMeshHidden(-1, true); // changes nothing
  // Name 1 is the first mesh of node 0 in both levels; the unnamed mesh beside it must stay
  // visible.
  lods->setMeshHidden(1, true);
  for (const DynSceneLod &l : lods->lods)
  {
    EXPECT_TRUE(l.scene->nodes[0].meshes[0].hidden);
    EXPECT_FALSE(l.scene->nodes[0].meshes[1].hidden);
    Tab<ShaderMeshResource *> meshes;
    Tab<int> nodes;
    // With true only visible meshes are collected, which leaves the unnamed one.
    l.scene->collectMeshes(meshes, nodes, true);
    EXPECT_EQ(meshes.size(), 1);
    // The call appends to the same list: the one mesh from before plus both meshes of node 0 make
    // 3. Level 1 also has a morph, and the same count there shows that morphs are not collected.
    l.scene->collectMeshes(meshes, nodes, false);
    EXPECT_EQ(meshes.size(), 3);
    int nameId = 99;
    EXPECT_EQ(l.scene->getNodeMeshCount(0), 2);
    EXPECT_EQ(l.scene->getNodeMeshCount(-1), 0);
    EXPECT_EQ(l.scene->getNodeMesh(0, 0, nameId), l.scene->nodes[0].meshes[0].resource.get());
    EXPECT_EQ(nameId, 1);
    // Node 0 has meshes 0 and 1, so index 2 is one past the end and gives null.
    EXPECT_FALSE(l.scene->getNodeMesh(0, 2, nameId));
  }

  // Texture slots: "#0" is used by material 0, replaced in every level and in the slot list.
  const TextureId slot = lods->texture(0), other = texmgr_add("other_tex");
  EXPECT_TRUE(lods->replaceTexture(slot, other));
  EXPECT_EQ(lods->texture(0), other);
  // The first call left no use of the old slot, so a second replacement finds nothing and reports
  // false.
  EXPECT_FALSE(lods->replaceTexture(slot, other));
  lods->removeTexture(other, 12345);
  EXPECT_EQ(lods->texture(0), BAD_TEXTUREID);
}

TEST_F(DynSceneLoad, PassCountIsTheLargestOfTheBuiltMeshes)
{
  ModelRecord empty = base;
  // A level without nodes has no mesh to take a count from, and the result is still 1, not 0.
  empty.lods = {ModelLodRecord()};
  EXPECT_EQ(load_lods(model_bytes(empty))->lods[0].scene->passCount, 1);
  ModelRecord two = base;
  // One mesh uses the two-pass material and the others need a single pass, so the largest count,
  // 2, wins.
  two.lods = {level(two, 2, 10, 1)};
  EXPECT_EQ(load_lods(model_bytes(two))->lods[0].scene->passCount, 2);
}

TEST_F(DynSceneLoad, ClonesShareNamesAndNoMesh)
{
  DObjectRef<DynamicRenderableSceneLodsResource> lods = load_lods(model_bytes(levels(2)));
  DObjectRef<DynamicRenderableSceneLodsResource> copy = lods->clone();
  EXPECT_EQ(copy->nodeNames.get(), lods->nodeNames.get());
  ASSERT_EQ(copy->lods.size(), 2u);
  for (size_t i = 0; i < 2; i++)
  {
    const DynamicRenderableSceneResource &a = *lods->lods[i].scene, &b = *copy->lods[i].scene;
    EXPECT_NE(&a, &b);
    EXPECT_EQ(copy->lods[i].range, lods->lods[i].range);
    EXPECT_EQ(a.meshNames.get(), b.meshNames.get());
    EXPECT_NE(a.nodes[0].meshes[0].resource.get(), b.nodes[0].meshes[0].resource.get());
    // Level 0 is version 0 and has no morphs. The two sides then fall back to different dummy
    // pointers, null and 1, so the check passes there and really compares only level 1.
    EXPECT_NE(a.nodes[1].morphs.empty() ? nullptr : a.nodes[1].morphs[0].resource.get(),
      b.nodes[1].morphs.empty() ? reinterpret_cast<ShaderMorphMeshResource *>(1) : b.nodes[1].morphs[0].resource.get());
    EXPECT_EQ(a.nodes[0].meshes[0].nameId, b.nodes[0].meshes[0].nameId);
  }
}

TEST_F(DynSceneLoad, KeptSourceMeshesAreFatalToDraw)
{
  // The load flags reach the meshes: with this one a mesh resource exists but has no drawable mesh
  // yet.
  DObjectRef<DynamicRenderableSceneLodsResource> lods = load_lods(model_bytes(levels(1)), ShaderMeshResource::KEEP_SOURCE);
  EXPECT_FALSE(lods->lods[0].scene->nodes[0].meshes[0].resource->getMesh());
  // A new instance already has level 0 as its scene, so render() reaches the unbuilt mesh without
  // an update().
  DynamicRenderableSceneInstance inst(lods.get());
  EXPECT_THAT(mvu::fatal_text_of([&] { inst.render(1); }),
    HasSubstr("DynamicRenderableSceneResource:render - mesh in NULL! (object build not called?)"));
}

TEST_F(DynSceneLoad, BadDataEndsInFatalErrors)
{
  // Changes the record before it is written, for faults the writer can express; the other cases
  // patch finished bytes.
  auto bytes_with = [&](auto change) {
    ModelRecord m = levels(1);
    change(m);
    return model_bytes(m);
  };
  std::vector<uint8_t> unknownTag = model_bytes(levels(1));
  // The body of the only level is the last thing in the file, so its tag starts at the total size
  // minus the body size.
  const size_t tagAt = unknownTag.size() - scene_body_bytes(levels(1).lods.back()).size();
  unknownTag[tagAt] = 'x';
  std::vector<uint8_t> negativeNodes = unknownTag;
  // Puts the first letter of the tag back, so that reading gets past the version check to the node
  // count, which follows the four tag bytes.
  negativeNodes[tagAt] = 'd';
  set_i32(negativeNodes, tagAt + 4, -1);
  std::vector<uint8_t> hugeNodes = negativeNodes;
  // The largest positive int passes a check for negative counts and has to be stopped by a
  // LoadException instead.
  set_i32(hugeNodes, tagAt + 4, 0x7FFFFFFF);
  std::vector<uint8_t> noLods = bytes_with([](ModelRecord &m) { m.lods.clear(); });
  std::vector<uint8_t> negativeLods = noLods;
  // With no levels the file ends in the LOD count, so the last four bytes are that count.
  set_i32(negativeLods, negativeLods.size() - 4, -5);
  std::vector<uint8_t> hugeLods = noLods;
  set_i32(hugeLods, hugeLods.size() - 4, 0x7FFFFFFF);
  std::vector<uint8_t> truncated = model_bytes(levels(2));
  // Cuts into the body of the last level, after the first level was complete.
  truncated.resize(truncated.size() - 9);
  const struct
  {
    std::vector<uint8_t> bytes;
    const char *text;
  } cases[] = {
    {unknownTag, "exception: IGenLoad::LoadException(\"unknown DynSceneRes version\", cb.tell())"},
    {negativeNodes, "bad DynSceneRes node count"},
    {hugeNodes, "LoadException"},
    {noLods, "bad dynobj LOD count 0"},
    {negativeLods, "bad dynobj LOD count -5"},
    {hugeLods, "LoadException"},
    {truncated, "LoadException"},
  };
  for (const auto &c : cases)
  {
    // Each case loads into a new object, so nothing left by a failed load can affect the next.
    const std::string text = mvu::fatal_text_of([&] {
      DObjectRef<DynamicRenderableSceneLodsResource> lods = new DynamicRenderableSceneLodsResource;
      MemoryLoadStream s(c.bytes.data(), int(c.bytes.size()));
      lods->load(s, 0);
    });
    EXPECT_THAT(text, HasSubstr(c.text));
  }
}

TEST_F(DynSceneLoad, SceneWithTreeCarriesTheModelAndPassesTheFlags)
{
  register_dynobj_resource_factory();
  register_dynscene_resource_factory();
  // Static because the registry is given its address, which has to stay valid after this test
  // returns.
  static OtherFactory other;
  register_resource_file_factory(&other);
  // The second number is the parent's index, -1 for the root, so "door" becomes node 1 below node
  // 0.
  const std::vector<uint8_t> tree = node_tree_bytes({{"root", -1}, {"door", 0}});
  const std::vector<uint8_t> model = model_bytes(levels(3));
  {
    const std::vector<uint8_t> bytes = dynscene_bytes(tree, DYNOBJ_CLASS_ID, model);
    MemoryLoadStream s(bytes.data(), int(bytes.size()));
    DObjectRef<DynamicSceneWithTreeResource> res = new DynamicSceneWithTreeResource;
    // The flag is meant for the model inside; the single level with range 3000 shows that the
    // scene handed it on.
    res->load(s, DynamicRenderableSceneLodsResource::FIRST_LOD_ONLY);
    EXPECT_EQ(s.tell(), int(bytes.size()));
    ASSERT_TRUE(res->model);
    EXPECT_EQ(res->nodeTree.findNodeIndex("door"), 1);
    ASSERT_EQ(res->model->lods.size(), 1u);
    EXPECT_EQ(res->model->lods[0].range, 3000.f);
  }
  {
    // Through the resource-file readers, as a record of its own class.
    std::vector<uint8_t> record;
    // A resource record begins with its class id, by which the reader finds the factory; the
    // scene's data follows.
    put_i32(record, int32_t(DYNSCENE_CLASS_ID));
    const std::vector<uint8_t> data = dynscene_bytes(tree, DYNOBJ_CLASS_ID, model);
    record.insert(record.end(), data.begin(), data.end());
    MemoryLoadStream s(record.data(), int(record.size()));
    DObjectRef<DObject> res = load_resource_from_stream(s, "scene", int(DynamicSceneWithTreeResource::classId), 0, true);
    ASSERT_TRUE(res);
    // The cast below is unchecked, so the class has to be confirmed first.
    ASSERT_TRUE(res->isSubOf(DynamicSceneWithTreeResource::classId));
    EXPECT_EQ(static_cast<DynamicSceneWithTreeResource *>(res.get())->model->lods.size(), 3u);
  }
  // The first class has a factory that makes the wrong kind of object, the second has no factory
  // at all. Both have to end in the same load error.
  for (uint32_t cls : {0x1234567u, 0x7777777u})
  {
    const std::vector<uint8_t> bytes = dynscene_bytes(tree, cls, model);
    EXPECT_THAT(mvu::fatal_text_of([&] {
      MemoryLoadStream s(bytes.data(), int(bytes.size()));
      DObjectRef<DynamicSceneWithTreeResource> res = new DynamicSceneWithTreeResource;
      res->load(s, 0);
    }),
      HasSubstr("exception: IGenLoad::LoadException(\"can't load DynScene resource\", cb.tell())"));
  }
}
