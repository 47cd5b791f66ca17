// Render scenes drawn headless: LOD choice and cross-fade, near and far limits, the far clip plane,
// the sorted and the file-order transparent pass, decal nodes, reveal fading and its drawing, and
// the passes of an image-space light renderer.
#include "nullLightRender.h"
#include "sceneDrawFixture.h"

#include <gmock/gmock.h>
#include <osApiWrappers/mvu_timer.h>

#include <math.h>
#include <thread>

using SceneDraw = SceneDrawDevice;

namespace
{
// Covers the whole frame, so any pixel can be sampled.
const ClipQuad FULL = {-1, -1, 1, 1, 0.5f};
} // namespace

// The fade weight works out as w = 1 - d2 / 100. Below 0.18 LOD 1 comes in with weight 1 - w /
// 0.18, and LOD 0 keeps the rest. The two materials add red and green, so one pixel shows both
// weights.
TEST_F(SceneDraw, LodChoiceAndCrossFade)
{
  // LOD 0 adds red, LOD 1 (from distance 10, 100 squared) adds green.
  const struct
  {
    float d2;
    uint8_t fileFlags;
    // A negative value stands for LOD 0 not being drawn at all, which differs from weight 0 in
    // curLod.
    float fade; // expected weight of LOD 1
  } cases[] = {
    {25, 0, 0},      // w 0.75: no fade
    {82, 0, 0},      // w exactly 0.18: no fade
    {90, 0, 1 - 0.1f / 0.18f},
    {90, 0x10, 0},   // no cross-fade
    {100, 0, 1},     // on the switch distance: LOD 0 kept at weight 0
    {110, 0, -1},    // LOD 1 alone
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.d2 << " " << int(c.fileFlags));
    SceneBodyRecord r;
    // The record is new in each case, so indices from the previous one would point at materials it
    // does not have.
    materialIndex.clear();
    setQuads(r, {FULL});
    SceneNodeRecord n = node({quadMesh(mat(r, "draw_red_add"), 0), quadMesh(mat(r, "draw_green_add"), 0)});
    // Given as a plain distance, while the cases list squared ones.
    n.lodDistances = {10};
    n.fileFlags = c.fileFlags;
    r.nodes = {n};
    RenderScene *s = load(r);
    ASSERT_TRUE(s);
    // The node's centre is the origin, so the squared distance comes out as d2.
    camera_world_pos = Point3(sqrtf(c.d2), 0, 0);
    const Frame f = drawScene(*s);
    const float fade = c.fade < 0 ? 0 : c.fade;
    // Each colour is scaled by the square root of its weight. For d2 = 90, w is 0.1 and the fade
    // 0.444: red is 0.745 x 255 = 190, green 0.667 x 255 = 170.
    const uint32_t want = c.fade < 0 ? 0x00FF00u : scaled_rgb(1, 0, 0, sqrtf(1 - fade)) | scaled_rgb(0, 1, 0, sqrtf(fade));
    EXPECT_PRED2(near_rgb, f.at(0.5f, 0.5f), want);
    // Stays 0 throughout the fade, even on the switch distance where LOD 0 has no weight left.
    EXPECT_EQ(s->nodes[0]->curLod, c.fade < 0 ? 1 : 0);
    unloadLast();
  }
}

TEST_F(SceneDraw, NearAndFarLimitsHideByTheSquaredDistance)
{
  SceneBodyRecord r;
  setQuads(r, {FULL});
  SceneNodeRecord n = node({quadMesh(mat(r, "draw_blue"), 0)});
  // Unlike lodDistances these are already squared: distances 2 and 30. The near limit itself is
  // shown, the far limit itself is hidden.
  n.nearLimit = 4, n.farLimit = 900;
  r.nodes = {n};
  RenderScene *s = load(r);
  ASSERT_TRUE(s);
  for (const auto &[d2, shown] : std::vector<std::pair<float, bool>>{{3.9f, false}, {4, true}, {899, true}, {900, false}})
  {
    camera_world_pos = Point3(0, sqrtf(d2), 0);
    EXPECT_PRED2(near_rgb, drawScene(*s).at(0.5f, 0.5f), shown ? 0x0000FFu : 0u) << d2;
    // The flag is the one left by the draw on the line above.
    EXPECT_EQ((s->nodes[0]->renderFlags & RSN_VISIBLE) != 0, shown) << d2;
  }
}

TEST_F(SceneDraw, FarClipPlaneFollowsTheZFarScale)
{
  // Left quad at depth 0.3, right quad at 0.7.
  SceneBodyRecord r;
  // With the planes of the cases, 0.5 cuts off the right quad and 0.8 lets it through; the left
  // one is in front of both.
  setQuads(r, {{-1, -1, 0, 1, 0.3f}, {0, -1, 1, 1, 0.7f}});
  r.nodes = {node({quadMesh(mat(r, "draw_red"), 0)}), node({quadMesh(mat(r, "draw_green"), 1)})};
  RenderScene *s = load(r);
  // The same record under the other tag, so only the kind of scene differs.
  RenderScene *envi = load(r, DUMP_TAG_ENVI);
  ASSERT_TRUE(s && envi);
  const struct
  {
    // The scale moves the plane through this range: 0.1 puts it at the start, 1.05 halfway, 2 at
    // the end. The order of the cases matters, as the zero range has to switch off the plane set
    // by the case before it.
    Point2 range;
    float scale;
    bool envi, rightShown;
  } cases[] = {
    {{0.2f, 0.8f}, 1.05f, false, false}, // 0.2 + 0.6 x 0.5 = 0.5
    {{0.2f, 0.8f}, 2.0f, false, true},   // 0.8
    {{0.5f, 0.9f}, 0.1f, false, false},  // 0.5
    {{0, 0}, 1.0f, false, true},         // no plane; the one before was switched off
    {{0.2f, 0.8f}, 1.05f, true, true},   // an ENVI scene sets none
  };
  for (const auto &c : cases)
  {
    scene_zfar_range = c.range;
    scene_zfar_scale = c.scale;
    const Frame f = drawScene(c.envi ? *envi : *s);
    EXPECT_PRED2(near_rgb, f.left(), 0xFF0000u) << c.range.x << " " << c.scale;
    EXPECT_PRED2(near_rgb, f.right(), c.rightShown ? 0x00FF00u : 0u) << c.range.x << " " << c.scale;
    if (c.envi)
      Driver3d::set_clip_plane_enable(0);
  }
  // TearDown resets the range but not the scale.
  scene_zfar_scale = 1;
}

TEST_F(SceneDraw, TransparentNodesSortByOrderThenFarthestFirst)
{
  // Two full-screen transparent quads that replace what is below them: the last drawn shows.
  const struct
  {
    // The camera is at the origin and the centres lie on the z axis, so these are the nodes'
    // distances.
    float redDist, greenDist;
    uint8_t redOrder, greenOrder;
    bool sorted;
    // The node drawn last. In the third case red is nearer and would come last by distance, but
    // its order 1 against 0 puts it first, and green covers it.
    uint32_t want;
  } cases[] = {
    {5, 2, 0, 0, true, 0x00FF00},  // green nearer: drawn last
    {2, 5, 0, 0, true, 0xFF0000},
    {2, 5, 1, 0, true, 0x00FF00},  // red's higher order draws it first
    {5, 2, 0, 3, true, 0xFF0000},
    {2, 5, 0, 0, false, 0x00FF00}, // file order: green is the second node
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.redDist << " " << int(c.redOrder) << " " << c.sorted);
    SceneBodyRecord r;
    materialIndex.clear();
    setQuads(r, {FULL});
    SceneNodeRecord red = node({quadMesh(mat(r, "draw_red_trans"), 0, true)}, Point3(0, 0, c.redDist));
    SceneNodeRecord green = node({quadMesh(mat(r, "draw_green_trans"), 0, true)}, Point3(0, 0, c.greenDist));
    red.sortOrder = c.redOrder, green.sortOrder = c.greenOrder;
    r.nodes = {red, green};
    RenderScene *s = load(r);
    ASSERT_TRUE(s);
    RElemCache::sortTransparent = c.sorted;
    EXPECT_PRED2(near_rgb, drawScene(*s).at(0.5f, 0.5f), c.want);
    // One entry per node when sorting. The scene is loaded anew for each case, so in file order
    // the list has never been filled.
    EXPECT_EQ(s->sortScratch.size(), c.sorted ? 2 : 0);
    unloadLast();
  }
  // A global that TearDown leaves alone.
  RElemCache::sortTransparent = true;
}

TEST_F(SceneDraw, EqualTransparentNodesCompareEqual)
{
  SceneBodyRecord r;
  setQuads(r, {FULL});
  const auto m = quadMesh(mat(r, "draw_red_trans"), 0, true);
  // Nodes 0 and 1 are both 3 away from the camera, along different axes, so they tie without being
  // the same node. Node 2 has the higher order and goes before them.
  r.nodes = {node({m}, Point3(0, 0, 3)), node({m}, Point3(3, 0, 0)), node({m}, Point3(0, 0, 4))};
  r.nodes[2].sortOrder = 1;
  RenderScene *s = load(r);
  ASSERT_TRUE(s);
  // A tie has to read as 0 in both directions, and for a node against itself, or the sort would
  // have no consistent order to work with.
  EXPECT_EQ(compare_trans_nodes(s->nodes, 0, 1), 0);
  EXPECT_EQ(compare_trans_nodes(s->nodes, 1, 0), 0);
  EXPECT_EQ(compare_trans_nodes(s->nodes, 0, 0), 0);
  // Positive means the first node is drawn after the second.
  EXPECT_GT(compare_trans_nodes(s->nodes, 0, 2), 0);
  EXPECT_LT(compare_trans_nodes(s->nodes, 2, 0), 0);
}

TEST_F(SceneDraw, DecalNodesAndTransparentOnlyNodesStayOutOfTheOpaquePass)
{
  SceneBodyRecord r;
  setQuads(r, {{-1, -1, 0, 1, 0.5f}, {0, -1, 1, 1, 0.5f}});
  r.nodes = {node({quadMesh(mat(r, "scene_decal"), 0)}), node({quadMesh(mat(r, "draw_green_trans"), 1, true)})};
  RenderScene *s = load(r);
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->nodes[0]->renderFlags & RSN_DECAL);
  // The opaque frame is drawn first. The transparent quad on the right may appear in the second
  // frame only.
  const Frame opaque = drawScene(*s, false), both = drawScene(*s);
  EXPECT_PRED2(near_rgb, opaque.right(), 0u);
  EXPECT_PRED2(near_rgb, both.right(), 0x00FF00u);
  EXPECT_FALSE(s->nodes[0]->renderFlags & RSN_VISIBLE); // never tested
}

TEST_F(SceneDraw, RevealedNodesDrawDimmedInTheTransparentPass)
{
  SceneBodyRecord r;
  setQuads(r, {{-1, -1, 0, 1, 0.5f}, {0, -1, 1, 1, 0.5f}});
  r.nodes = {node({quadMesh(mat(r, "draw_red"), 0)}), node({quadMesh(mat(r, "draw_blue"), 1)})};
  RenderScene *s = load(r);
  ASSERT_TRUE(s);
  // Set by hand, so the test needs neither a reveal sphere nor a running clock. Any factor below 1
  // would do to take the node out of the opaque pass; 0.5 makes the dimming easy to measure.
  s->revealFactors[0] = 0.5f;
  for (bool sorted : {false, true})
  {
    RElemCache::sortTransparent = sorted;
    const Frame opaque = drawScene(*s, false), both = drawScene(*s);
    EXPECT_PRED2(near_rgb, opaque.left(), 0u) << sorted;
    EXPECT_PRED2(near_rgb, opaque.right(), 0x0000FFu);
    // The sorted pass visits only nodes with transparent elements.
    EXPECT_PRED2(near_rgb, both.left(), sorted ? 0u : scaled_rgb(1, 0, 0, 0.5f)) << sorted;
    // The dimming goes through a global shader variable; it has to be back at 1 after the pass, or
    // later draws would be dimmed as well.
    float transp = 0;
    EXPECT_TRUE(get_shader_global_real(get_shader_variable_id("global_transp_r"), transp));
    EXPECT_EQ(transp, 1.f);
  }
  RElemCache::sortTransparent = true;
}

TEST_F(SceneDraw, RevealFadesNodesBetweenTheCameraAndTheSphere)
{
  // Camera at z = -10 looking along +z at a sphere at z = 10: a node at the origin is in between,
  // one at x = 50 is not. Node 0 falls to 0.33, node 1 (file flags bit 2) to 0, node 2 stays.
  SceneBodyRecord r;
  setQuads(r, {FULL});
  const auto m = quadMesh(mat(r, "draw_red"), 0);
  r.nodes = {node({m}), node({m}, Point3(0, 0, 1)), node({m}, Point3(50, 0, 0))};
  // The flags choose how far a node fades: 1 stops at 0.33, 4 goes down to 0.
  r.nodes[0].fileFlags = 1, r.nodes[1].fileFlags = 4, r.nodes[2].fileFlags = 1;
  RenderScene *a = load(r), *b = load(r);
  ASSERT_TRUE(a && b);
  // Fading goes by elapsed time, so the timer has to run before the first update.
  init_cpu_timer();
  camera_world_pos = Point3(0, 0, -10);
  camera_world_tm = TMatrix::IDENT;
  // The identity looks along +z; the position goes into the last column as well as into
  // camera_world_pos.
  camera_world_tm.col[3] = camera_world_pos;
  // The radius is followed by its square.
  BSphere3 sphere{Point3(0, 0, 10), 2, 4};
  a->updateReveal(sphere), b->updateReveal(sphere); // the first update only starts the clock
  for (RenderScene *s : {a, b})
    EXPECT_EQ(s->revealFactors[0], 1.f);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  a->updateReveal(sphere), b->updateReveal(sphere);
  // Both scenes of the frame fade by the frame's time.
  for (RenderScene *s : {a, b})
  {
    // Caught midway: after about 100 ms the fade has begun but has not reached its floor.
    EXPECT_LT(s->revealFactors[0], 0.95f);
    EXPECT_GT(s->revealFactors[0], 0.33f);
    EXPECT_EQ(s->revealFactors[2], 1.f);
  }
  // Each scene keeps its own stamp. With a clock in common, the update of a would use up the
  // elapsed time and b would stay near 1.
  EXPECT_NEAR(a->revealFactors[0], b->revealFactors[0], 0.05f);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  a->updateReveal(sphere);
  // By now the fade has had ample time and is clamped, so the value can be compared exactly.
  EXPECT_EQ(a->revealFactors[0], 0.33f);
  EXPECT_EQ(a->revealFactors[1], 0.f);
  // Out of the pyramid they come back, never above 1.
  sphere.c = Point3(0, 50, 10);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  a->updateReveal(sphere);
  EXPECT_EQ(a->revealFactors[0], 1.f);
  EXPECT_EQ(a->revealFactors[1], 1.f);
  // A negative radius changes nothing.
  const int64_t stamp = a->revealStamp;
  // The default sphere has a negative radius. Not even the clock moves, as the unchanged stamp
  // shows.
  a->updateReveal(BSphere3{});
  EXPECT_EQ(a->revealStamp, stamp);
}

namespace
{
// Records what the scene asks of the light renderer.
class CountingLights final : public NullLightRender
{
public:
  // Asked for nodes without a light record; those with one go through preparePassesForRecord.
  unsigned preparePasses(const BBox3 &, bool skipRecordLights, bool basePass) override
  {
    EXPECT_TRUE(skipRecordLights);
    EXPECT_FALSE(basePass);
    return passes;
  }
  unsigned preparePassesForRecord(const SceneLightRecord &record, const BBox3 &) override
  {
    lightSeen = record.id;
    return passes;
  }
  // Packs both values into one number: pass 1 gives 11 when additive and 10 when not.
  void setPass(const BBox3 &, unsigned pass, bool additive) override { passLog.push_back(int(pass) * 10 + additive); }
  void endPasses() override { ends++; }
  void matchSceneLights(const SceneLightRecord *, int count) override { matched = count; }
  unsigned passes = 2;
  int32_t lightSeen = 0;
  std::vector<int> passLog;
  // matched starts at -1 to tell a call with no lights from no call at all.
  int ends = 0, matched = -1;
};
} // namespace

TEST_F(SceneDraw, LightPassesComeFromTheImageSpaceLightRenderer)
{
  // Node 0 has a light record; node 1 has none. Each adds a quarter of red per pass.
  SceneBodyRecord r;
  setQuads(r, {{-1, -1, 0, 1, 0.5f}, {0, -1, 1, 1, 0.5f}});
  r.nodes = {node({quadMesh(mat(r, "draw_red_add"), 0)}), node({quadMesh(mat(r, "draw_red_add"), 1)})};
  // An index into lightRecords, not the light's id. The record at index 0 has the id 7, and that
  // is what lightSeen receives.
  r.nodes[0].lightRecord = 0;
  r.lightRecords = {{7, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  RenderScene *s = load(r);
  ASSERT_TRUE(s);
  // Without the renderer a node tied to a light is not drawn.
  Frame f = drawScene(*s, false);
  EXPECT_PRED2(near_rgb, f.left(), 0u);
  EXPECT_PRED2(near_rgb, f.right(), 0xFF0000u);

  CountingLights lights;
  // The global points at a local object, so it is set back to null before the test returns.
  isl_light_render = &lights;
  f = drawScene(*s, false);
  EXPECT_EQ(lights.matched, 1);
  EXPECT_EQ(lights.lightSeen, 7);
  // Passes 0 and 1 additive for one node, then passes 0 and 1 not additive for the other.
  EXPECT_EQ(lights.passLog, (std::vector<int>{1, 11, 0, 10}));
  EXPECT_EQ(lights.ends, 2);
  EXPECT_PRED2(near_rgb, f.left(), 0xFF0000u);
  // With no passes to draw, a node without a light record disappears too.
  lights.passes = 0;
  f = drawScene(*s, false);
  EXPECT_PRED2(near_rgb, f.right(), 0u);
  isl_light_render = nullptr;
}

namespace
{
// Logs begin as pass + 1 and end as the negative of that. The added 1 is needed because pass 0 has
// no sign: it logs 1 and -1, pass 1 logs 2 and -2.
class CountingHook final : public RenderSceneNodeHook
{
public:
  bool test(const Point3 *, const BBox3 *) override { return accept; }
  void begin(int pass) override { log.push_back(pass + 1); }
  void end(int pass) override { log.push_back(-(pass + 1)); }
  void release() override { released = true; }
  bool accept = true, released = false;
  std::vector<int> log;
};
} // namespace

TEST_F(SceneDraw, HooksBracketTheNodesPartsTheyAccept)
{
  SceneBodyRecord r;
  setQuads(r, {FULL});
  // One mesh with an opaque and a transparent element over the same quad, so a single node takes
  // part in both passes.
  ShaderMeshRecord both;
  both.elems.push_back({mat(r, "draw_red"), 0, 0, 0, 4, 0, 2});
  both.transElems.push_back({mat(r, "draw_green_trans"), 0, 0, 0, 4, 0, 2});
  r.nodes = {node({shader_mesh_data_bytes(both)})};
  RenderScene *s = load(r);
  ASSERT_TRUE(s);
  CountingHook hook;
  s->nodes[0]->hook = &hook;
  drawScene(*s);
  EXPECT_EQ(hook.log, (std::vector<int>{1, -1, 2, -2}));
  hook.log.clear();
  hook.accept = false;
  // Green is the transparent element: it is still drawn after the hook refuses, but without a
  // begin or an end around it.
  EXPECT_PRED2(near_rgb, drawScene(*s).at(0.5f, 0.5f), 0x00FF00u);
  EXPECT_TRUE(hook.log.empty());
  // Unloaded here and not left to TearDown: destroying the node calls release on the hook, which
  // is a local of this test.
  unloadLast();
  EXPECT_TRUE(hook.released);
}

namespace
{
// A "decal" class taking the decal channels and the light variables the set-up looks up.
std::string decal_source(bool lightVars, const char *normalType = "131072")
{
  // Appends the class to the usual test source. The two parameters each break one thing the set-up
  // needs: lightVars false leaves out the variable names, and another normalType changes the type
  // of the second channel.
  std::string s = scene_test_source() + R"(class{ name:t="decal"
variant{ vertexSize:i=32
channel{ u:i=0; ui:i=0; t:i=131072; vbu:i=0; vbui:i=0; mod:i=0; }
channel{ u:i=1; ui:i=0; t:i=)" + std::string(normalType) + R"(; vbu:i=1; vbui:i=0; mod:i=0; }
channel{ u:i=3; ui:i=0; t:i=65536; vbu:i=3; vbui:i=0; mod:i=0; }
} }
global{ name:t="light_sky"; type:t="color4"; value:p4=1, 1, 1, 1; }
global{ name:t="lights_luminosity"; type:t="color4"; value:p4=1, 1, 1, 1; }
)";
  if (lightVars)
    for (const char *n : {"tex", "light_sphharm_world_00", "light_sphharm_world_1m1", "light_sphharm_world_10",
           "light_sphharm_world_1p1", "light_sphharm_world_2m2", "light_sphharm_world_2m1", "light_sphharm_world_20",
           "light_sphharm_world_2p1", "light_sphharm_world_2p2", "light_pos_0", "light_pos_1", "light_pos_2"})
      s += std::string("name:t=\"") + n + "\"\n";
  return s;
}
} // namespace

TEST_F(SceneDraw, DecalAndLightSetUpRunsWhileOptionBitZeroIsSet)
{
  SceneBodyRecord r;
  setQuads(r, {FULL});
  r.nodes = {node({quadMesh(mat(r, "draw_red"), 0)})};
  // The test classes have no "decal" class: no set-up.
  RenderScene *plain = load(r);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->decalMaterial, nullptr);
  EXPECT_EQ(plain->decalVDecl, -1);

  shader_dump.clear();
  load_dump_source(decal_source(true));
  // The shader classes were just replaced, so the material bytes saved from the old ones are
  // dropped together with their indices, and built again.
  materialIndex.clear();
  r.materials.clear();
  r.nodes = {node({quadMesh(mat(r, "draw_red"), 0)})};
  RenderScene *s = load(r);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->decalMaterial && s->decalElement);
  EXPECT_NE(s->decalVDecl, -1);
  EXPECT_EQ(s->decalStride, 32);
  drawScene(*s);
  Color4 sky;
  EXPECT_TRUE(get_shader_global_color4(get_shader_variable_id("light_sky"), sky));
  // The source declares light_sky as 1, 1, 1, 1, so this value can only come from the drawing.
  EXPECT_EQ(sky, (Color4{0, -10, 0, 1}));

  // Read while the scene is loaded. It is set back before the assertion, so a failed load does not
  // leave it at 0 for other tests.
  render_scene_options = 0;
  RenderScene *cleared = load(r);
  render_scene_options = 1;
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->decalMaterial, nullptr);
  EXPECT_EQ(cleared->decalElement, nullptr);

  // What the set-up needs must be there.
  for (const auto &[source, error] : std::vector<std::pair<std::string, std::string>>{
         {decal_source(false), "Shader variable 'tex' not found."},
         {decal_source(true, "65536"), "invalid channels for decal!"}})
  {
    while (!dumps.empty())
      unloadLast();
    shader_dump.clear();
    load_dump_source(source);
    // The set-up runs in the constructor, so an empty scene is enough to reach the error and no
    // level is needed.
    EXPECT_THAT(mvu::fatal_text_of([] { RenderScene scene; }), ::testing::HasSubstr(error));
  }
  // These ids were looked up in this test's shader source and are globals that would outlast it.
  light_sky_vid = lights_luminosity_vid = -1;
}

TEST_F(SceneDraw, PrecacheDrawsEveryNodeOnceAfterLoadingWhenEnabled)
{
  SceneBodyRecord r;
  setQuads(r, {FULL});
  const auto m = quadMesh(mat(r, "draw_red"), 0);
  r.nodes = {node({m}), node({m}), node({m})};
  int calls[2];
  for (bool on : {false, true})
  {
    render_scene_precache_enabled = on;
    // The driver's count is a running total, so the calls made by the load are the difference.
    const int before = Driver3d::get_draw_stats().calls;
    ASSERT_TRUE(load(r));
    calls[on] = Driver3d::get_draw_stats().calls - before;
  }
  render_scene_precache_enabled = false;
  EXPECT_EQ(calls[0], 0);
  // Three nodes with one element each, drawn without any call to drawScene.
  EXPECT_EQ(calls[1], 3);
  EXPECT_FALSE(RElemCache::isEnabled()); // the setting it found
}

TEST_F(SceneDraw, NanCentresSortAsTheFarthest)
{
  SceneBodyRecord r;
  setQuads(r, {FULL});
  const auto m = quadMesh(mat(r, "draw_red_trans"), 0, true);
  // Indices divisible by 3 get a NaN centre: 0, 3, 6 and so on up to 39, 14 of the 40 nodes.
  for (int i = 0; i < 40; i++)
    r.nodes.push_back(node({m}, Point3(i % 3 ? float(i) : NAN, 0, 0)));
  RenderScene *s = load(r);
  ASSERT_TRUE(s);
  // Negative puts the NaN node first, where the farthest goes. Plain comparisons with NaN are all
  // false, so without a rule of its own it would tie with nodes that do not tie with each other.
  EXPECT_EQ(compare_trans_nodes(s->nodes, 0, 1), -1);
  EXPECT_EQ(compare_trans_nodes(s->nodes, 0, 3), 0);
  drawScene(*s);
  // Sorting the mixture neither loses nor repeats an entry.
  EXPECT_EQ(s->sortScratch.size(), 40);
}

namespace
{
// Reads the scene variables while its node is drawn.
class VarProbe final : public RenderSceneNodeHook
{
public:
  bool test(const Point3 *, const BBox3 *) override { return true; }
  // Runs after the pass has set its variables and before the node is drawn, so it sees the values
  // the draw uses.
  void begin(int) override
  {
    get_shader_global_real(get_shader_variable_id("lightmap_scale"), scale);
    get_shader_global_real(get_shader_variable_id("directional_lightmap_scale"), dirScale);
    get_shader_global_int(get_shader_variable_id("lightmap_type"), type);
    get_shader_global_color4(get_shader_variable_id("world_view_pos"), viewPos);
  }
  void end(int) override {}
  void release() override {}
  float scale = 0, dirScale = 0;
  // Not a value the test expects, so a variable that was never read is not mistaken for type 0.
  int type = -1;
  Color4 viewPos;
};
} // namespace

TEST_F(SceneDraw, PassesSetTheScenesLightmapVariables)
{
  const uint32_t psMask = Driver3d::get_driver_desc()->psVersionMask;
  ASSERT_GT(psMask, 7u); // the headless device has pixel shader 2.0
  for (uint32_t kind : {LIGHTMAP_DDS, LIGHTMAP_BUMP})
  {
    SceneBodyRecord r;
    materialIndex.clear();
    r.lightmapKind = kind;
    // Two different scales, so mixing them up would show.
    r.lightmapScale = 4, r.directionalLightmapScale = 6;
    // One lightmap, made of five images for the bump kind and one otherwise. The same sample
    // serves for all of them, as the pixels are not looked at.
    r.lightmaps = {std::vector<std::vector<uint8_t>>(kind == LIGHTMAP_BUMP ? 5 : 1, sample_dds())};
    setQuads(r, {FULL});
    r.nodes = {node({quadMesh(mat(r, "draw_red"), 0)})};
    RenderScene *s = load(r);
    ASSERT_TRUE(s);
    VarProbe probe;
    s->nodes[0]->hook = &probe;
    // Three different coordinates, so swapped axes would show in world_view_pos.
    camera_world_pos = Point3(1, 2, 3);
    drawScene(*s, false);
    EXPECT_EQ(probe.scale, 4.f);
    EXPECT_EQ(probe.dirScale, 6.f);
    EXPECT_EQ(probe.type, kind == LIGHTMAP_BUMP ? 1 : 0);
    EXPECT_EQ(probe.viewPos, (Color4{1, 2, 3, 1}));
    // Detached before the unload, so the scene has no hook to release.
    s->nodes[0]->hook = nullptr;
    unloadLast();
  }
}
