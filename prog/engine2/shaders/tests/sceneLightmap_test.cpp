// Lightmaps of every kind drawn by the nodes that name them, the directional components of "BUMP"
// lightmaps (registered under names of their own, set as the four directional variables, gone with
// the scene), the water height read once per water mesh, and the portal placement of the nodes.
#include "sceneDrawFixture.h"

#include "../../lib3d/tests/portalRooms.h"
#include <shaders/mvu_renderSceneServices.h>
#include <workCycle/mvu_initVideo.h>

#include <tgaFixture.h>
#include <texWriters.h>

#include <set>

using SceneLightmaps = SceneDrawDevice;

namespace
{
std::vector<uint8_t> solid_dds(uint32_t rgb)
{
  std::vector<uint8_t> px;
  for (int i = 0; i < 16; i++)
    px.insert(px.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0xFF});
  return dds_argb_bytes(px.data(), 4, 4, 1);
}

std::vector<uint8_t> solid_tga(uint32_t rgb)
{
  TgaFields f;
  f.width = f.height = 4;
  std::vector<uint8_t> px;
  for (int i = 0; i < 16; i++)
    px.insert(px.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0xFF});
  return tga_file(f, px);
}
} // namespace

TEST_F(SceneLightmaps, EveryKindDrawsTheLightmapItsNodeNames)
{
  // Two lightmaps; the left quad shows lightmap 1, the right one lightmap 0.
  const struct
  {
    uint32_t kind, version;
    std::vector<uint8_t> (*make)(uint32_t);
    int components;
  } cases[] = {
    {LIGHTMAP_DDS, 0x20061207, solid_dds, 1},
    {LIGHTMAP_DDS, 0, solid_dds, 1},
    {LIGHTMAP_DUAL, 0x20061207, solid_dds, 1},
    {LIGHTMAP_TGA, 0x20061207, solid_tga, 1},
    {LIGHTMAP_TGA, 0, solid_tga, 1},
    {LIGHTMAP_BUMP, 0x20061207, solid_dds, 5},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(testing::Message() << std::hex << c.kind << " " << c.version);
    SceneBodyRecord r;
    materialIndex.clear();
    r.lightmapKind = c.kind;
    for (uint32_t rgb : {0x20C040u, 0xC02060u})
    {
      r.lightmaps.emplace_back();
      for (int k = 0; k < c.components; k++)
        r.lightmaps.back().push_back(c.make(k ? 0x808080u : rgb));
    }
    setQuads(r, {{-1, -1, 0, 1, 0.5f}, {0, -1, 1, 1, 0.5f}}, true);
    r.nodes = {node({quadMesh(mat(r, "draw_lightmap", 1), 0, false, 1)}),
      node({quadMesh(mat(r, "draw_lightmap", 0), 1, false, 1)})};
    RenderScene *s = load(r, DUMP_TAG_SCN, c.version);
    ASSERT_TRUE(s);
    const Frame f = drawScene(*s);
    EXPECT_PRED2(near_rgb, f.left(), 0xC02060u);
    EXPECT_PRED2(near_rgb, f.right(), 0x20C040u);
    unloadLast();
  }
}

// A lightmap whose first column is black and the rest white, over the whole frame: clamped, the frame's
// first column stays black and its last white; wrapped, both edges would blend with the other side.
TEST_F(SceneLightmaps, LightmapsAreClampedAtTheirEdges)
{
  std::vector<uint8_t> px;
  for (int i = 0; i < 16; i++)
  {
    const uint8_t v = i % 4 ? 0xFF : 0;
    px.insert(px.end(), {v, v, v, 0xFF});
  }
  std::vector<uint8_t> dds = dds_argb_bytes(px.data(), 4, 4, 1);
  TgaFields f;
  f.width = f.height = 4;
  for (const auto &lightmap : {std::pair{LIGHTMAP_DDS, dds}, std::pair{LIGHTMAP_TGA, tga_file(f, px)}})
  {
    SCOPED_TRACE(lightmap.first);
    SceneBodyRecord r;
    materialIndex.clear();
    r.lightmapKind = lightmap.first;
    r.lightmaps = {{lightmap.second}};
    setQuads(r, {{-1, -1, 1, 1, 0.5f}}, true);
    r.nodes = {node({quadMesh(mat(r, "draw_lightmap", 0), 0, false, 1)})};
    RenderScene *s = load(r, DUMP_TAG_SCN, 0x20061207);
    ASSERT_TRUE(s);
    const Frame frame = drawScene(*s);
    EXPECT_PRED2(near_rgb, frame.at(0, 0.5f), 0x000000u);
    EXPECT_PRED2(near_rgb, frame.at(float(frame.w - 1) / float(frame.w), 0.5f), 0xFFFFFFu);
    unloadLast();
  }
}

TEST_F(SceneLightmaps, BumpComponentsAreNamedTexturesThatGoWithTheScene)
{
  SceneBodyRecord r;
  r.lightmapKind = LIGHTMAP_BUMP;
  r.lightmaps.assign(2, std::vector<std::vector<uint8_t>>(5, solid_dds(0x404040)));
  setQuads(r, {{-1, -1, 1, 1, 0.5f}});
  r.nodes = {node({quadMesh(mat(r, "draw_red"), 0)})};
  RenderScene *a = load(r), *b = load(r);
  ASSERT_TRUE(a && b);
  const char *const vars[BUMP_COMPONENTS] = {"ambient_color_tex", "directional_color_tex", "direction_and_size_tex",
    "direction_z_tex"};
  std::vector<TextureId> ids;
  std::set<std::string> names;
  for (RenderScene *s : {a, b})
  {
    ASSERT_TRUE(s->hasBumpComponents());
    for (int c = 0; c < BUMP_COMPONENTS; c++)
      for (int i = 0; i < 2; i++)
      {
        const TextureId id = s->bumpIds[c][i];
        ASSERT_NE(id, BAD_TEXTUREID);
        EXPECT_EQ(texmgr_acquire(id), s->bumpTextures[c][i]);
        texmgr_release(id);
        names.insert(texmgr_get_name(id));
        ids.push_back(id);
      }
  }
  EXPECT_EQ(names.size(), 16u);
  // The variables name lightmap 1's components; other indices change nothing.
  EXPECT_TRUE(b->setLightmapVars(1));
  EXPECT_FALSE(b->setLightmapVars(2));
  EXPECT_FALSE(b->setLightmapVars(-1));
  for (int c = 0; c < BUMP_COMPONENTS; c++)
  {
    TextureId id = BAD_TEXTUREID;
    EXPECT_TRUE(get_shader_global_texture(get_shader_variable_id(vars[c]), id));
    EXPECT_EQ(id, b->bumpIds[c][1]);
  }
  // Drawing clears them at the end of each pass.
  drawScene(*b);
  TextureId cleared = 0;
  get_shader_global_texture(get_shader_variable_id(vars[0]), cleared);
  EXPECT_EQ(cleared, BAD_TEXTUREID);
  int type = -1;
  get_shader_global_int(get_shader_variable_id("lightmap_type"), type);
  EXPECT_EQ(type, 0);

  unloadLast();
  unloadLast();
  for (TextureId id : ids)
    EXPECT_EQ(texmgr_get_name(id), nullptr) << id;

  // Without "useStaticBump" the components are read past and not made.
  use_static_bump = false;
  RenderScene *plain = load(r);
  use_static_bump = true;
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->hasBumpComponents());
  EXPECT_FALSE(plain->setLightmapVars(0));
  ASSERT_EQ(plain->lightmaps.size(), 2);
  EXPECT_TRUE(plain->lightmaps[1]);
}

namespace
{
class WaterLog final : public SceneWaterRender
{
public:
  bool isRenderingTargets() const override { return targets; }
  void markVisible(const RenderSceneNode *, float h) override { heights.push_back(h); }
  void setShaderVars(ShaderMaterial &) override { vars++; }
  void endVisibilityQuery() override { ends++; }
  bool targets = false;
  std::vector<float> heights;
  int vars = 0, ends = 0;
};
} // namespace

TEST_F(SceneLightmaps, WaterHeightComesFromTheFirstVertexOfEachNewWaterMesh)
{
  WaterLog water;
  scene_water_render = &water;
  // Scenes made and destroyed in turn: each new mesh gives its own height.
  for (int round = 0; round < 6; round++)
  {
    SceneBodyRecord r;
    materialIndex.clear();
    const float h = 0.1f * float(round + 1);
    setQuads(r, {{-1, h, 1, 1, 0.5f}});
    r.nodes = {node({quadMesh(mat(r, "scene_water"), 0)}), node({quadMesh(mat(r, "scene_water"), 0)})};
    RenderScene *s = load(r);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->hasWater);
    water.heights.clear();
    drawScene(*s);
    // Two nodes: the height of their (distinct) meshes' first vertex, read for each.
    EXPECT_EQ(water.heights, (std::vector<float>{h, h})) << round;
    unloadLast();
  }
  EXPECT_EQ(water.ends, 12);
  EXPECT_EQ(water.vars, 12);

  // While the targets are drawn, water nodes are not.
  SceneBodyRecord r;
  materialIndex.clear();
  setQuads(r, {{-1, -1, 1, 1, 0.5f}});
  r.nodes = {node({quadMesh(mat(r, "scene_water"), 0)})};
  RenderScene *s = load(r);
  ASSERT_TRUE(s);
  water.targets = true;
  water.heights.clear();
  drawScene(*s);
  EXPECT_TRUE(water.heights.empty());
  scene_water_render = nullptr;
}

TEST_F(SceneLightmaps, PortalPlacementPutsNodesIntoSectors)
{
  SceneBodyRecord r;
  setQuads(r, {{-1, -1, 1, 1, 0.5f}});
  const auto m = quadMesh(mat(r, "draw_red"), 0);
  r.nodes = {node({m}), node({m}), node({m})};
  // Node 0 in sector 1; node 1 outside; node 2 nowhere (always considered).
  std::vector<uint8_t> placement;
  for (uint32_t v : {0u, 0u, 1u, 1u, 0u, 0u, 1u, 0u, 0u})
    put_u32(placement, v);
  auto level = [&] {
    LevelDumpWriter w;
    w.scene(DUMP_TAG_SCN, scene_section_payload(0x20061207, 0, scene_section_body(0x20061207, r)));
    w.portalPlacement(placement);
    w.texture("after_placement", sample_dds());
    w.end();
    EXPECT_TRUE(w.save("placed.bin"));
    client.scenes.clear();
    BinaryDump *d = load_binary_dump("placed.bin", client, 0, nullptr);
    if (d)
      dumps.push_back(d);
    return d;
  };
  // Without portal visibility the placement is read past.
  BinaryDump *d = level();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->textureIds.size(), 1);
  EXPECT_EQ(client.scenes[0]->nodes[0]->portalObject, nullptr);

  PortalInstancesCleanup cleanup;
  RoomMeshBuilder rooms;
  rooms.room(Point3(0, 0, 0), Point3(4, 4, 3), 0, {{1, 1, 1, 3, 2}});
  rooms.room(Point3(4, 0, 0), Point3(8, 4, 3), 1, {{0, 1, 1, 2, 3}});
  PortalVisibility *pv = create_portal_visibility(*rooms.mesh());
  ASSERT_TRUE(pv);
  ASSERT_EQ(pv->sectors.size(), 2);
  d = level();
  ASSERT_TRUE(d);
  RenderScene &s = *client.scenes[0];
  ASSERT_TRUE(s.nodes[0]->portalObject && s.nodes[1]->portalObject);
  EXPECT_EQ(s.nodes[2]->portalObject, nullptr);
  ASSERT_EQ(pv->sectors[1]->objects.size(), 1);
  EXPECT_EQ(pv->sectors[1]->objects[0], s.nodes[0]->portalObject);
  // A node whose sectors are all hidden is not drawn.
  s.nodes[0]->portalObject->visibleCount = 0;
  EXPECT_FALSE(s.nodes[0]->testVisibility());
  s.nodes[0]->portalObject->visibleCount = 1;
  EXPECT_TRUE(s.nodes[0]->testVisibility());
  // Destroying the scene takes its objects out of the sectors.
  unloadLast();
  EXPECT_EQ(pv->sectors[1]->objects.size(), 0);
}
