// Scene sections of every version read through the level-dump loader into render scenes: nodes,
// LOD meshes with their materials and shared vertex data, render flags, limits, light records, the
// shadow receiver and lightmaps of each kind; counts, offsets and indices the section cannot hold
// fail the load.
#include "sceneTestSource.h"
#include "shaderTestDump.h"

#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <ioSys/mvu_memIo.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_loadProgress.h>
#include <osApiWrappers/mvu_strCase.h>
#include <scene/mvu_binDump.h>
#include <scene/mvu_sceneShadows.h>
#include <shaders/mvu_globalVertexData.h>
#include <shaders/mvu_renderScene.h>
#include <shaders/mvu_shMaterial.h>
#include <shaders/mvu_shaderMesh.h>
#include <testing/mvu_headlessDriver.h>
#include <testing/mvu_testing.h>

#include <levelWriter.h>
#include <sceneWriter.h>
#include <shaderMeshWriter.h>
#include <shadowTreeWriter.h>
#include <vertexDataWriter.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// Section versions at which the loader's results change, in ascending order, so the tests can
// compare with >= and <. A version between two of them behaves like the lower one.
constexpr uint32_t V_LODS = 0x20060201, V_LIMITS = 0x20060306, V_SCALE = 0x20060312, V_HIDE = 0x20060800,
                   V_LIGHTS = 0x20060926, V_DIR_SCALE = 0x20061207;
const uint32_t TAG_SCN = level_tag('\0', 'S', 'C', 'N'), TAG_ENVI = level_tag('E', 'N', 'V', 'I');
// The order matters: tests name a material by its index here, so 0 is the flat class, 1 the
// transparent one, 2 alpha test, 3 water and 4 decal. A new class belongs at the end.
const char *const CLASSES[] = {"scene_flat", "scene_trans", "scene_atest", "scene_water", "scene_decal"};

// Keeps the scene pointers the loader hands over, without owning them. Unloading a dump destroys
// its scenes but leaves the pointers here, so tests clear the lists before they load again and
// look at index 0.
class SceneClient final : public BinDumpLoadClientBase
{
public:
  void addEnviScene(int, RenderScene *s) override { envi.push_back(s); }
  void addScene(int, RenderScene *s) override { scenes.push_back(s); }
  std::vector<RenderScene *> scenes, envi;
};

// Saves each texture reference as -1, so the material bytes depend on no texture that a test would
// have to register.
class NoIds final : public ITextureIdSaveMapper
{
public:
  int toStored(TextureId) override { return -1; }
};

// Two quads of one block: vertices 0..3 and 4..7.
std::vector<uint8_t> two_quads()
{
  // The stride is three floats, 12 bytes, and all 96 vertex bytes are zero. The zeros matter to
  // the shadow receiver test, which counts on each triangle having collapsed to the origin.
  VertexDataRecord r;
  r.channels = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}};
  r.stride = 12;
  r.vertexCount = 8;
  r.vertexBytes.assign(8 * 12, 0);
  r.faceCount = 4;
  // Two triangles per quad, (0,1,2) and (2,1,3); the second quad repeats them with 4 added. That
  // makes 12 indices for the 4 faces, and the shadow tree tests rely on that face count.
  for (uint16_t i : {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7})
    r.indices16.push_back(i);
  return vertex_data_bytes(r);
}

class SceneLoad : public ::testing::Test
{
protected:
  void SetUp() override
  {
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(open_headless_driver("scene load")) << Driver3d::get_last_error();
    // The classes in CLASSES come from this dump, so it has to be loaded before the loop below can
    // make materials of them.
    load_dump_source(scene_test_source());
    install_render_scene_dump_reader(true);
    for (const char *c : CLASSES)
    {
      // Makes one material of each class with no parameters set and keeps its saved form. The
      // bytes land at the same index as the class name, which is what base_record() and pooled()
      // depend on.
      MaterialData d;
      d.setClassName(c);
      DObjectRef<ShaderMaterial> m(new_shader_material(d));
      ASSERT_TRUE(m.get()) << c;
      MemorySaveStream out;
      NoIds ids;
      m->save(out, ids);
      materialBytes.push_back(out.bytes());
    }
  }
  void TearDown() override
  {
    // Runs against the order of SetUp: the reader and everything built on the shader dump go
    // first, and the driver, which was opened before them, goes last.
    install_render_scene_dump_reader(false);
    shutdown_shader_material_pools();
    clear_vdecl_table();
    shader_dump.clear();
    Driver3d::release_driver();
  }

  // Node "block": opaque, LOD 1 from distance 50, reveal flag; node 2: transparent, hidden where
  // the version stores the hide flag; two DDS lightmaps.
  SceneBodyRecord base_record() const
  {
    SceneBodyRecord r;
    // Two different values, neither of them the 10 that older versions give, so a test can tell
    // which scale was read and which was filled in.
    r.lightmapScale = 2, r.directionalLightmapScale = 3;
    r.lightmaps = {{sample_dds()}, {sample_dds()}};
    r.materials = materialBytes;
    r.vertexData = {two_quads()};
    SceneNodeRecord a;
    a.name = "block";
    a.nearLimit = 4, a.farLimit = 900;
    // Only this node has the flag, so the scene's reveal list should hold index 0 and nothing
    // else.
    a.fileFlags = 1;
    a.lods = {scene_quad_mesh(0, 0, false), scene_quad_mesh(0, 1, false)};
    // One distance for two LODs: the first LOD has none of its own. The loaded scene keeps the
    // square, 2500.
    a.lodDistances = {50};
    a.lightRecord = 0;
    SceneNodeRecord b;
    b.sortOrder = 3;
    // Uses vertex block 0 like both LODs of the first node, so sharing shows in the block's
    // reference count.
    b.lods = {scene_quad_mesh(1, 1, true)};
    b.hide = 1;
    r.nodes = {a, b};
    // Ten distinct words, so a shifted or shortened read shows in the last one.
    r.lightRecords = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    return r;
  }

  // Writes a level holding just this section and loads it back through the real level loader. The
  // file is overwritten by each call. A section the loader rejects gives null, provided the caller
  // has fatal errors thrown.
  BinaryDump *load(const std::vector<uint8_t> &payload, uint32_t tag = TAG_SCN)
  {
    LevelDumpWriter w;
    w.scene(tag, payload);
    w.end();
    EXPECT_TRUE(w.save("scene_level.bin"));
    return load_binary_dump("scene_level.bin", client, 0, nullptr);
  }
  BinaryDump *load(uint32_t version, const SceneBodyRecord &r, uint32_t tag = TAG_SCN)
  {
    // Works on a copy so that the caller's record keeps its LODs. Note that resize(1) would also
    // give an empty mesh to a node with no LODs, so the test for that case uses a newer version.
    SceneBodyRecord legacy = r;
    if (version < V_LODS) // one LOD only
      for (SceneNodeRecord &n : legacy.nodes)
        n.lods.resize(1);
    // The lightmap count travels in the section's payload and not in its body. Tests that build a
    // body themselves must therefore pass a matching count, which is 2 for base_record().
    return load(scene_section_payload(version, uint32_t(r.lightmaps.size()), scene_section_body(version, legacy)), tag);
  }
  // Reads the saved material again through the pool the scene loader uses. Equal materials share
  // one object there, so comparing pointers shows that a mesh took its material from the pool and
  // did not make a copy.
  ShaderMaterial *pooled(int i)
  {
    MemoryLoadStream s(materialBytes[size_t(i)].data(), int(materialBytes[size_t(i)].size()));
    struct Ids final : ITextureIdMapper
    {
      TextureId map(int) override { return BAD_TEXTUREID; }
    } ids;
    return new_pooled_shader_material(s, ids, SHADER_POOL_RSCN);
  }

  SceneClient client;
  std::vector<std::vector<uint8_t>> materialBytes;
};
} // namespace

TEST_F(SceneLoad, EveryVersionGivesNodesMeshesMaterialsAndLightmaps)
{
  // Takes each threshold at its exact value, so an off-by-one in a version comparison shows up in
  // the round for that version.
  for (uint32_t version : {0u, SCENE_FIRST_VERSIONED, V_LODS, V_LIMITS, V_SCALE, V_HIDE, V_LIGHTS, V_DIR_SCALE})
  {
    SCOPED_TRACE(testing::Message() << std::hex << version);
    client.scenes.clear();
    BinaryDump *dump = load(version, base_record());
    ASSERT_TRUE(dump);
    ASSERT_EQ(client.scenes.size(), 1u);
    RenderScene &s = *client.scenes[0];
    EXPECT_EQ(s.lightmapScale, version >= V_SCALE ? 2.f : 10.f);
    // Three stages: at V_DIR_SCALE the value is its own, 3; at V_HIDE, say, only one scale is
    // stored and serves for both, giving 2; before V_SCALE both are 10.
    EXPECT_EQ(s.directionalLightmapScale, version >= V_DIR_SCALE ? 3.f : version >= V_SCALE ? 2.f : 10.f);
    EXPECT_EQ(s.lightmapKind, LIGHTMAP_DDS);
    ASSERT_EQ(s.lightmaps.size(), 2);
    for (BaseTexture *t : s.lightmaps)
    {
      ASSERT_TRUE(t);
      EXPECT_EQ(t->restype(), RES3D_TEX);
    }
    // With two lightmaps the valid indices are 0 and 1; these are the nearest ones on either side,
    // and both must give null.
    EXPECT_EQ(s.getLightmapTex(-1), nullptr);
    EXPECT_EQ(s.getLightmapTex(2), nullptr);
    EXPECT_FALSE(s.enviFlag);

    ASSERT_EQ(s.nodes.size(), 2);
    const RenderSceneNode &a = *s.nodes[0], &b = *s.nodes[1];
    EXPECT_STREQ(a.name, "block");
    EXPECT_EQ(b.name, nullptr);
    EXPECT_EQ(a.visRange, 100.f);
    // Versions that store no limits leave both at -1.
    EXPECT_EQ(a.nearLimit, version >= V_LIMITS ? 4.f : -1.f);
    EXPECT_EQ(a.farLimit, version >= V_LIMITS ? 900.f : -1.f);
    EXPECT_EQ(a.radiusSq, 1.f);
    EXPECT_EQ(a.box.lim[1].x, 1.f);
    EXPECT_EQ(b.sortOrder, 3);
    ASSERT_EQ(a.lods.size(), version >= V_LODS ? 2 : 1);
    if (version >= V_LODS)
    {
      EXPECT_EQ(a.lods[1].distSq, 2500.f);
    }
    EXPECT_EQ(a.lightRecord, version >= V_LIGHTS ? 0 : -1);
    EXPECT_EQ(s.lightRecords.size(), version >= V_LIGHTS ? 1 : 0);
    if (version >= V_LIGHTS)
    {
      uint32_t words[10];
      // The tenth word arrives last, so finding 10 there means that the whole 40-byte record was
      // read in order.
      memcpy(words, &s.lightRecords[0], sizeof(words));
      EXPECT_EQ(words[9], 10u);
    }

    // Meshes name the pooled materials and share the block's one device copy.
    const ShaderMesh &ma = *a.lods[0].mesh, &mb = *b.lods[0].mesh;
    ASSERT_EQ(ma.elems.size(), 1);
    ASSERT_EQ(mb.transElems.size(), 1);
    EXPECT_EQ(mb.elems.size(), 0);
    // The record names materials by index; after the load the element holds the pooled object
    // itself.
    EXPECT_EQ(ma.elems[0].mat, pooled(0));
    EXPECT_EQ(mb.transElems[0].mat, pooled(1));
    EXPECT_EQ(ma.elems[0].vertexData, mb.transElems[0].vertexData);
    // Two LODs of the first node and one of the second make 3; before V_LODS each node has a
    // single LOD, which makes 2. A higher count would mean that something else still holds the
    // block after loading.
    EXPECT_EQ(ma.elems[0].vertexData->getRefCount(), version >= V_LODS ? 3 : 2); // the meshes' only
    EXPECT_EQ(a.renderFlags, RSN_RENDERABLE | RSN_OPAQUE);
    // The flag counts only in versions from V_HIDE up to, but not including, V_LIGHTS. The record
    // sets it in every round, so 0x20060800 gives a hidden node while 0x20060926 gives a
    // renderable one.
    const bool hidden = version >= V_HIDE && version < V_LIGHTS;
    EXPECT_EQ(b.renderFlags, (hidden ? 0u : RSN_RENDERABLE) | RSN_TRANS | RSN_ALPHA);
    ASSERT_EQ(s.revealList.size(), 1);
    EXPECT_EQ(s.revealList[0], 0);
    // There is one factor for each node, not one for each entry of the reveal list, and it starts
    // at 1.
    ASSERT_EQ(s.revealFactors.size(), 2);
    EXPECT_EQ(s.revealFactors[1], 1.f);
    EXPECT_TRUE(unload_binary_dump(dump, true));
  }
}

TEST_F(SceneLoad, MaterialVariablesSetRenderFlags)
{
  // The material is an index into CLASSES. All three meshes are written as opaque, so RSN_OPAQUE
  // stays set throughout; alpha test adds RSN_ALPHA without making the node RSN_TRANS.
  const struct
  {
    int material;
    uint32_t flags;
    bool water;
  } cases[] = {{2, RSN_RENDERABLE | RSN_OPAQUE | RSN_ALPHA, false},
    {3, RSN_RENDERABLE | RSN_OPAQUE | RSN_WATER, true}, {4, RSN_RENDERABLE | RSN_OPAQUE | RSN_DECAL, false}};
  for (const auto &c : cases)
  {
    client.scenes.clear();
    SceneBodyRecord r = base_record();
    r.nodes.resize(1);
    // A single node with a single mesh, so that the flags can come from no other material.
    r.nodes[0].lods = {scene_quad_mesh(c.material, 0, false)};
    BinaryDump *dump = load(V_DIR_SCALE, r);
    ASSERT_TRUE(dump);
    EXPECT_EQ(client.scenes[0]->nodes[0]->renderFlags, c.flags) << c.material;
    EXPECT_EQ(client.scenes[0]->hasWater, c.water);
    unload_binary_dump(dump, true);
  }
}

TEST_F(SceneLoad, EnviScenesHaveNoVisibilityRange)
{
  // The same record as for an ordinary scene, where the range is 100; the section tag alone makes
  // the difference.
  BinaryDump *dump = load(V_DIR_SCALE, base_record(), TAG_ENVI);
  ASSERT_TRUE(dump);
  ASSERT_EQ(client.envi.size(), 1u);
  EXPECT_TRUE(client.envi[0]->enviFlag);
  for (RenderSceneNode *n : client.envi[0]->nodes)
    EXPECT_EQ(n->visRange, -1.f);
  unload_binary_dump(dump, true);
}

TEST_F(SceneLoad, LightmapKinds)
{
  // Overwrites the first four bytes, so the data no longer opens with a DDS signature. In version
  // 0 such a lightmap is left out, while the one after it must still load.
  std::vector<uint8_t> hdrText = sample_dds();
  memcpy(hdrText.data(), "#?RG", 4);
  const struct
  {
    // A lightmap that cannot be made does not fail the load: its slot stays null and the later
    // ones keep their indices. The five components of a BUMP lightmap fill one slot, so that case
    // expects a size of 1.
    uint32_t kind, version;
    std::vector<std::vector<std::vector<uint8_t>>> lightmaps;
    std::vector<bool> made;
  } cases[] = {
    {LIGHTMAP_DUAL, V_DIR_SCALE, {{sample_dds()}, {sample_dds()}}, {true, true}},
    {LIGHTMAP_DUAL, 0, {{sample_dds()}, {sample_dds()}}, {true, true}},
    {LIGHTMAP_BUMP, V_DIR_SCALE, {std::vector<std::vector<uint8_t>>(5, sample_dds())}, {true}},
    {LIGHTMAP_HDR, V_DIR_SCALE, {{sample_dds()}}, {true}},
    {LIGHTMAP_HDR, 0, {{hdrText}, {sample_dds()}}, {false, true}},
    {0x12345678, V_DIR_SCALE, {{sample_dds()}}, {false}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(testing::Message() << std::hex << c.kind << " " << c.version);
    client.scenes.clear();
    SceneBodyRecord r = base_record();
    r.lightmapKind = c.kind;
    r.lightmaps = c.lightmaps;
    BinaryDump *dump = load(c.version, r);
    ASSERT_TRUE(dump);
    const RenderScene &s = *client.scenes[0];
    ASSERT_EQ(s.lightmaps.size(), int(c.made.size()));
    for (size_t i = 0; i < c.made.size(); i++)
      EXPECT_EQ(s.lightmaps[int(i)] != nullptr, c.made[i]) << i;
    unload_binary_dump(dump, true);
  }
}

TEST_F(SceneLoad, BadCountsOffsetsAndIndicesFailTheLoad)
{
  using Edit = std::function<void(SceneBodyRecord &)>;
  // Each edit spoils one thing in a record that otherwise loads. The scene has a single light
  // record, so 0 is the only valid index and -1 stands for none; 1 and -2 are the nearest wrong
  // values on either side.
  const std::vector<std::pair<const char *, Edit>> edits = {
    {"texture count", [](SceneBodyRecord &r) { r.textureCountDelta = 0x10000000; }},
    {"texture index", [](SceneBodyRecord &r) { r.textureIndices = {7}; }},
    {"material count", [](SceneBodyRecord &r) { r.materialCountDelta = 0x10000000; }},
    {"node count", [](SceneBodyRecord &r) { r.nodeCountDelta = 0x1000000; }},
    {"light record", [](SceneBodyRecord &r) { r.nodes[0].lightRecord = 1; }},
    {"negative light record", [](SceneBodyRecord &r) { r.nodes[0].lightRecord = -2; }},
    {"no LOD", [](SceneBodyRecord &r) { r.nodes[0].lods.clear(); }},
  };
  for (const auto &[what, edit] : edits)
  {
    SceneBodyRecord r = base_record();
    edit(r);
    // Turns fatal errors into exceptions for the length of this round, so that a rejected section
    // comes back as null and the loop goes on to the next edit.
    mvu::FatalThrowScope fatalThrows;
    EXPECT_EQ(load(V_DIR_SCALE, r), nullptr) << what;
  }
  // Lightmap offsets past the section, a lightmap size the section cannot hold, a cut section.
  const std::vector<uint8_t> body = scene_section_body(V_DIR_SCALE, base_record());
  // Three 4-byte fields come before the offset table. The entry for lightmap 0 is then at byte 12
  // and the one for lightmap 1 at byte 16.
  const size_t table = 12; // two scales and the kind
  std::vector<std::vector<uint8_t>> bodies;
  bodies.push_back(body);
  // Offsets count from the start of the table, so one equal to the body's size lands 12 bytes past
  // its end.
  poke<uint32_t>(bodies.back(), table + 4, uint32_t(body.size()));
  bodies.push_back(body);
  // Close to the top of 32 bits: adding 16 or more wraps round to a small number, so a bounds
  // check done by a plain 32-bit addition would let it through.
  poke<uint32_t>(bodies.back(), table, 0xFFFFFFF0u);
  bodies.push_back(body);
  // Follows the first offset to the size word in front of that lightmap's data and replaces it
  // with the largest signed 32-bit value.
  poke<uint32_t>(bodies.back(), table + peek<uint32_t>(body, table), 0x7FFFFFFF);
  for (size_t i = 0; i < bodies.size(); i++)
  {
    mvu::FatalThrowScope fatalThrows;
    EXPECT_EQ(load(scene_section_payload(V_DIR_SCALE, 2, bodies[i])), nullptr) << i;
  }
  // A cut section: raw lightmap data stops the load; compressed data ends in the inflater's error,
  // in both cases without reading past the section.
  SceneBodyRecord oneLod = base_record();
  // This body is built without the load() overload that trims old versions, so the second LOD has
  // to be dropped by hand.
  oneLod.nodes[0].lods.resize(1);
  const std::vector<uint8_t> legacy = scene_section_body(0, oneLod);
  {
    mvu::FatalThrowScope fatalThrows;
    EXPECT_EQ(load(scene_section_payload(0, 2, std::vector<uint8_t>(legacy.begin(), legacy.end() - 8))), nullptr);
  }
  EXPECT_THAT(mvu::fatal_text_of([&] {
    load(scene_section_payload(V_DIR_SCALE, 2, std::vector<uint8_t>(body.begin(), body.end() - 8)));
  }),
    ::testing::HasSubstr("zlib error"));
  // A lightmap count beyond the section.
  mvu::FatalThrowScope fatalThrows;
  // With 4 bytes for each offset, this count asks for a table of 0x80000000 bytes, which no longer
  // fits a signed 32-bit size.
  EXPECT_EQ(load(scene_section_payload(V_DIR_SCALE, 0x20000000, body)), nullptr);
  // The list was not cleared anywhere in this test, so this covers all the loads above: none of
  // them handed a scene to the client.
  EXPECT_TRUE(client.scenes.empty());
}

TEST_F(SceneLoad, WriterSamplesLoad)
{
  for (uint32_t version : {0u, V_LODS, V_HIDE, V_DIR_SCALE})
    for (uint32_t kind : {LIGHTMAP_DDS, LIGHTMAP_DUAL, LIGHTMAP_BUMP, LIGHTMAP_HDR, LIGHTMAP_TGA})
    {
      SCOPED_TRACE(testing::Message() << std::hex << version << " " << kind);
      client.scenes.clear();
      BinaryDump *dump = load(version, sample_scene_record(kind, 2));
      ASSERT_TRUE(dump);
      EXPECT_EQ(client.scenes[0]->nodes.size(), 2);
      // Asks for the second lightmap, since reaching it also shows that the reader stepped over
      // the first by the right amount.
      EXPECT_TRUE(client.scenes[0]->getLightmapTex(1));
      unload_binary_dump(dump, true);
    }
}

TEST_F(SceneLoad, MeshIndicesOutsideTheSceneAreFatalOrDropped)
{
  SceneBodyRecord r = base_record();
  ShaderMeshRecord m;
  // Names vertex block 3 in a scene that has only block 0.
  m.elems.push_back({0, 3, 0, 0, 4, 0, 2});
  r.nodes[0].lods = {shader_mesh_data_bytes(m)};
  EXPECT_THAT(mvu::fatal_text_of([&] { load(V_DIR_SCALE, r); }),
    ::testing::HasSubstr("Invalid global vertex data index (3, vdata.count=1) while loading 'binary-dump'"));

  // A material index outside the list names no material: the element stays without one, undrawn.
  r = base_record();
  // Points back at the valid block, so that the material index is the only thing wrong in the
  // second half.
  m.elems[0].vertexData = 0;
  m.elems[0].material = 9;
  r.nodes[0].lods = {shader_mesh_data_bytes(m)};
  mvu::FatalThrowScope fatalThrows;
  BinaryDump *dump = load(V_DIR_SCALE, r);
  ASSERT_TRUE(dump);
  const ShaderMesh &mesh = *client.scenes.back()->nodes[0]->lods[0].mesh;
  ASSERT_EQ(mesh.elems.size(), 1);
  EXPECT_EQ(mesh.elems[0].mat, nullptr);
  EXPECT_EQ(mesh.elems[0].e, nullptr);
  unload_binary_dump(dump, true);
}

namespace
{
// A one-level tree over the faces of vertex data block `ref` (four faces, as two_quads has).
std::vector<uint8_t> shadow_tree_over(int32_t ref, int32_t version = SHADOW_TREE_VERSION, int32_t face = -1)
{
  // With `face` left at -1 the entries name faces 0 to 3 in turn; any other value goes into all
  // four. Passing 4 gives the first index past a block of four faces.
  std::vector<ShadowFaceDesc> faces;
  // All four share one centre, so they fall into the same cell and the tree has one leaf with four
  // elements.
  for (int f = 0; f < 4; f++)
    faces.push_back({{0.5f, 0, 0.5f}, ref, face >= 0 ? face : f, 0});
  BBox3 box;
  box.lim[0] = Point3(-1, -1, -1);
  box.lim[1] = Point3(1, 1, 1);
  return shadow_tree_bytes(version, 1, shadow_quadtree(1, box, faces).get());
}

// Works for trees of one level only: there the root's children are leaves, and the children are
// untyped pointers, so the cast cannot check it. In a deeper tree they would be inner nodes. Gives
// null when the root has no child.
const ShadowTreeLeaf *first_leaf(const SceneShadowReceiver &r)
{
  for (void *child : r.getRoot()->children)
    if (child)
      return static_cast<const ShadowTreeLeaf *>(child);
  return nullptr;
}
} // namespace

TEST_F(SceneLoad, TheSceneKeepsItsShadowReceiverRegisteredUntilItGoes)
{
  for (uint32_t version : {0u, V_DIR_SCALE})
  {
    SCOPED_TRACE(testing::Message() << std::hex << version);
    client.scenes.clear();
    SceneBodyRecord r = base_record();
    r.vertexData.push_back(two_quads()); // block 1: only the tree uses it
    // The tree has a version of its own, apart from the section's, and the oldest scenes are
    // paired with the form that has no flags.
    r.shadowData = shadow_tree_over(1, version ? SHADOW_TREE_VERSION : SHADOW_TREE_VERSION_NO_FLAGS);
    BinaryDump *dump = load(version, r);
    ASSERT_TRUE(dump);
    RenderScene &scene = *client.scenes[0];
    ASSERT_NE(scene.shadowReceiver, nullptr);
    EXPECT_EQ(scene.shadowReceiver->getDepth(), 1);
    // Exactly one in the second round too, which holds only if the first scene took its receiver
    // off the list when it was unloaded.
    ASSERT_EQ(shadow_receivers_count(), 1);
    EXPECT_EQ(shadow_receiver_get(0), scene.shadowReceiver);
    EXPECT_TRUE(scene.getLightmapTex(1)); // the lightmaps after the tree are read too
    const ShadowTreeLeaf *leaf = first_leaf(*scene.shadowReceiver);
    ASSERT_TRUE(leaf);
    ASSERT_EQ(leaf->elements.size(), 4u);
    // The meshes draw from block 0 and the tree from block 1, so equal buffers would mean that the
    // tree's reference was resolved to the wrong block.
    EXPECT_NE(leaf->elements[0].vb, scene.nodes[0]->lods[0].mesh->elems[0].vertexData->getVB());
    // The block outlives the load with the tree's reference: its faces are cut, its vertices read.
    const Point3 down(0, -1, 0);
    BBox3 caster;
    caster.lim[0] = Point3(0, 0, 0);
    caster.lim[1] = Point3(0.5f, 0.5f, 0.5f);
    // Without a light direction no face is turned away for its facing, so all four are expected in
    // the piece.
    const ShadowGeomEntry *cut = scene.shadowReceiver->prepareForCaster(caster, nullptr);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->pieces[0].vb, leaf->elements[0].vb);
    EXPECT_EQ(cut->pieces[0].faceCount, 4);
    caster.lim[1].x = 1.6f;
    // A caster beyond the cached box cuts again, now reading the vertices: every one lies at the origin, so
    // no face is lit.
    EXPECT_EQ(scene.shadowReceiver->prepareForCaster(caster, &down), nullptr);
    unload_binary_dump(dump, true);
    EXPECT_EQ(shadow_receivers_count(), 0);
  }
}

TEST_F(SceneLoad, EnviScenesAndScenesWithoutATreeHaveNoShadowReceiver)
{
  SceneBodyRecord r = base_record();
  // The tree is valid and names a block the scene has, so the receiver can be absent only because
  // of the section's tag.
  r.shadowData = shadow_tree_over(0);
  BinaryDump *dump = load(V_DIR_SCALE, r, TAG_ENVI);
  ASSERT_TRUE(dump);
  EXPECT_EQ(client.envi[0]->shadowReceiver, nullptr);
  EXPECT_EQ(shadow_receivers_count(), 0);
  unload_binary_dump(dump, true);

  // In the first three cases the lightmaps must still load, which shows that whatever stands in
  // the tree's place does not upset the reading after it.
  const struct
  {
    const char *what;
    std::vector<uint8_t> shadowData;
    bool lightmaps;
  } cases[] = {
    {"another version", shadow_tree_over(0, 0x20061206), true},
    {"a zero word", {0, 0, 0, 0}, true},
    {"nothing before the lightmaps", {}, true},
    {"a section that ends after the light records", {}, false},
  };
  for (const auto &c : cases)
  {
    client.scenes.clear();
    r = base_record();
    r.shadowData = c.shadowData;
    // Leaves a section with no lightmaps at all, so index 1 is out of range and gives null.
    if (!c.lightmaps)
      r.lightmaps.clear();
    dump = load(V_DIR_SCALE, r);
    ASSERT_TRUE(dump) << c.what;
    EXPECT_EQ(client.scenes[0]->shadowReceiver, nullptr) << c.what;
    EXPECT_EQ(client.scenes[0]->getLightmapTex(1) != nullptr, c.lightmaps) << c.what;
    EXPECT_EQ(shadow_receivers_count(), 0) << c.what;
    unload_binary_dump(dump, true);
  }
}

TEST_F(SceneLoad, ADamagedShadowTreeIsItsFatalError)
{
  // The base scene has only block 0, with four faces, so block 1 and face 4 are each one past the
  // last valid index. The bad depth comes with no tree behind it, so it must be refused before any
  // node is read.
  const struct
  {
    const char *what;
    std::vector<uint8_t> shadowData;
    const char *text;
  } cases[] = {
    {"a vertex data the scene lacks", shadow_tree_over(1), "invalid shadow tree: vertex data 1"},
    {"a face past the vertex data", shadow_tree_over(0, SHADOW_TREE_VERSION, 4), "invalid shadow tree: face 4 of 4"},
    {"a bad depth", shadow_tree_bytes(SHADOW_TREE_VERSION, 99, nullptr), "invalid shadow tree: depth 99"},
    {"a tree cut by the section's end", {0x09, 0x01, 0x06, 0x20, 0x01, 0, 0, 0, 0, 0}, "read error"},
  };
  for (const auto &c : cases)
  {
    SceneBodyRecord r = base_record();
    r.shadowData = c.shadowData;
    // The size singles out the cut tree. With lightmaps behind it, the read would run on into
    // their bytes instead of meeting the end of the section.
    if (c.shadowData.size() == 10)
      r.lightmaps.clear(); // nothing after the tree
    // The error strikes in the middle of a load, so the checks after it make sure that a
    // half-built scene leaves no receiver registered and never reaches the client.
    EXPECT_THAT(mvu::fatal_text_of([&] { load(V_DIR_SCALE, r); }), ::testing::HasSubstr(c.text)) << c.what;
    EXPECT_EQ(shadow_receivers_count(), 0) << c.what;
    EXPECT_TRUE(client.scenes.empty()) << c.what;
  }
}

// The loading screen's steps: the start and the end of a scene, every 16th node from the first, and
// each lightmap.
TEST_F(SceneLoad, TheLoadReportsItsProgress)
{
  // Static so that the callbacks below can count without capturing anything.
  static int steps;
  struct Case
  {
    size_t nodes;
    int nodeSteps;
  };
  // Nodes 0, 16, 32 and so on each give a step, which is the node count divided by 16 and rounded
  // up: 16 nodes give 1, 17 give 2 and 33 give 3.
  for (const Case &c : {Case{2, 1}, Case{16, 1}, Case{17, 2}, Case{33, 3}})
  {
    SceneBodyRecord r = base_record(); // two lightmaps
    r.nodes.resize(c.nodes, r.nodes[1]);
    steps = 0;
    load_progress_cb = [] { steps++; };
    BinaryDump *dump = load(V_DIR_SCALE, r);
    // Taken out before the assertions, because a failed ASSERT leaves the test at once and would
    // leave the callback installed for later ones.
    load_progress_cb = nullptr;
    ASSERT_TRUE(dump) << c.nodes;
    ASSERT_EQ(client.scenes.back()->nodes.size(), int(c.nodes));
    // The start, the node steps, two lightmaps and the end; 33 nodes make 1 + 3 + 2 + 1 = 7.
    EXPECT_EQ(steps, 1 + c.nodeSteps + 2 + 1) << c.nodes << " nodes";
    EXPECT_TRUE(unload_binary_dump(dump, true));
  }

  // One step for every 64 texture names.
  std::vector<uint8_t> bytes;
  // Names of length zero need no registered texture. Steps come after full groups here, unlike for
  // nodes: 130 names hold two groups of 64, while counting from the first name would give 3.
  put_u32(bytes, 130);
  for (int i = 0; i < 130; i++)
    bytes.push_back(0);
  steps = 0;
  load_progress_cb = [] { steps++; };
  RenderScene scene;
  Tab<TextureId> ids;
  MemoryLoadStream names(bytes.data(), int(bytes.size()));
  scene.loadTextureNames(names, ids);
  load_progress_cb = nullptr;
  EXPECT_EQ(steps, 2);
}

// A count, then u8-length names: each registered and acquired, length 0 giving -1.
TEST_F(SceneLoad, TextureNamesAreRegisteredAndAcquiredInOrder)
{
  BaseTexture *made[2] = {Driver3d::create_tex(nullptr, 4, 4, TEXFMT_A8R8G8B8, 1, "a"),
    Driver3d::create_tex(nullptr, 4, 4, TEXFMT_A8R8G8B8, 1, "b")};
  ASSERT_TRUE(made[0] && made[1]);
  const TextureId a = texmgr_add_texture("names/a", made[0]), b = texmgr_add_texture("names/b", made[1]);
  std::vector<uint8_t> bytes;
  put_u32(bytes, 3);
  // The last name differs from the registered one in case only and must still find the same
  // texture.
  for (const std::string name : {"names/a", "", "NAMES/B"})
  {
    bytes.push_back(uint8_t(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
  }
  RenderScene scene;
  Tab<TextureId> ids;
  // An entry left from before; the size of 3 checked below shows that the load replaces the list
  // and does not add to it.
  ids.append(77);
  MemoryLoadStream s(bytes.data(), int(bytes.size()));
  scene.loadTextureNames(s, ids);
  ASSERT_EQ(ids.size(), 3);
  EXPECT_EQ(ids[0], a);
  EXPECT_EQ(ids[1], BAD_TEXTUREID);
  EXPECT_EQ(ids[2], b);
  // One reference for each name read, given back by the releases at the end of the test.
  EXPECT_EQ(texmgr_get_refcount(a), 1);
  EXPECT_EQ(texmgr_get_refcount(b), 1);

  // A count past the stream meets its end as a read error, not a reservation.
  std::vector<uint8_t> longCount;
  // Only one empty name follows the count, so the second read already meets the end of the stream.
  // Reserving room for the stated count first would ask for about 2 billion ids.
  put_u32(longCount, 0x7FFFFFFF);
  longCount.push_back(0);
  MemoryLoadStream past(longCount.data(), int(longCount.size()));
  EXPECT_THAT(mvu::fatal_text_of([&] { scene.loadTextureNames(past, ids); }), testing::HasSubstr("read error"));
  // The reference goes before the entry is evicted, and the textures are destroyed only after
  // that, so no registered id is left naming a destroyed texture.
  for (TextureId id : {a, b})
  {
    texmgr_release(id);
    texmgr_evict(id);
  }
  for (BaseTexture *t : made)
    t->destroy();
}
