// Posed models drawn on the headless device: each node in its transform and with its own rotated
// lighting, hidden meshes left out, the opaque and transparent passes by opacity, material and light
// passes, skin and morph constants made for the draw; and rays traced against the posed meshes.
#include "dynSceneFixture.h"
#include "nullLightRender.h"
// The portal rooms of the portal visibility tests, read through the same mesh reader.
#include "../../lib3d/tests/portalRooms.h"

#include <shaders/mvu_frameCamera.h>

using ::testing::HasSubstr;

namespace
{
struct RejectingHook final : DynSceneInstanceHook
{
  int tested = 0; // spheres right of x = 0.25 are rejected
  BSphere3 last;
  std::vector<bool> marks, ends;
  bool released = false;
  bool testSphere(const BSphere3 &s, int) override { return last = s, tested++, s.c.x < 0.25f; }
  void markRejected(bool on) override { marks.push_back(on); }
  void endRejected(bool on) override { ends.push_back(on); }
  void releaseHook() override { released = true; }
};

struct CountingLights final : NullLightRender
{
  unsigned passes = 1;
  int begun = 0, ended = 0;
  std::vector<int> selected;
  unsigned preparePasses(const BBox3 &, bool, bool) override { return begun++, passes; }
  void setPass(const BBox3 &, unsigned pass, bool) override { selected.push_back(int(pass)); }
  void endPasses() override { ended++; }
};

// Node 0 (identity) holds a box left of centre, a named box above it and a transparent box below
// it; node 1 holds a square that its pose turns a quarter about z and moves right. The colour is
// the node's y term of the lighting: red from the instance's y term, green from its x term.
class DynSceneDraw : public DynSceneDevice
{
protected:
  void SetUp() override
  {
    DynSceneDevice::SetUp();
    camera_world_pos = Point3(0, 0, 0);
    ModelRecord m;
    m.block.materials = {material_record("model_lit"), material_record("model_trans"), material_record("model_two_pass")};
    m.nodeNames = {"left", "right"};
    m.meshNames = {"top"};
    ModelLodRecord lod;
    ModelNodeRecord left, right;
    left.nodeId = 0;
    right.nodeId = 1;
    left.meshes = {box_mesh(m, material, Point3(-0.8f, -0.3f, 0.2f), Point3(-0.2f, 0.3f, 0.8f)),
      box_mesh(m, 0, Point3(-0.8f, 0.5f, 0.2f), Point3(-0.2f, 0.9f, 0.8f), 0),
      box_mesh(m, 1, Point3(-0.8f, -0.9f, 0.2f), Point3(-0.2f, -0.5f, 0.8f))};
    right.meshes = {box_mesh(m, 0, Point3(-0.3f, -0.3f, 0.2f), Point3(0.3f, 0.3f, 0.8f))};
    ModelMeshRecord morphBox = box_mesh(m, 0, Point3(0.5f, 0.5f, 0.2f), Point3(0.9f, 0.9f, 0.8f));
    right.morphs = {{-1, {3, 4}, 0.25f, 0.75f, morphBox.mesh}};
    lod.nodes = {left, right};
    SkinVariantRecord skin;
    skin.bones.resize(2);
    skin.bones[1].node = 1;
    skin.parts = {{{1, 0}, 0}};
    const ModelMeshRecord skinBox = box_mesh(m, 0, Point3(0.5f, -0.9f, 0.2f), Point3(0.9f, -0.5f, 0.8f));
    lod.skins = {skinned_mesh_bytes({40}, {skin_variant_bytes(skin, skinBox.mesh)})};
    m.lods = {lod};
    lods = hold(load_lods(model_bytes(m)));
    inst = std::make_unique<DynamicRenderableSceneInstance>(lods.get());
    TMatrix pose = TMatrix::IDENT;
    pose.col[0] = Point3(0, -1, 0);
    pose.col[1] = Point3(1, 0, 0);
    pose.col[3] = Point3(0.5f, 0, 0);
    inst->setNodeTm(1, pose);
    SH3Lighting sh = {};
    sh.sh[1] = Color3{1, 0, 0};
    sh.sh[3] = Color3{0, 1, 0};
    inst->setLighting(sh);
    inst->update();
  }
  void TearDown() override
  {
    isl_light_render = nullptr;
    inst.reset();
    lods.reset();
    DynSceneDevice::TearDown();
  }
  Frame draw(float opaque, float trans)
  {
    return draw_frame([&] {
      shadermesh_reset_state();
      if (opaque > 0)
        inst->render(opaque);
      if (trans > 0)
        inst->renderTrans(trans);
      shadermesh_end_render();
    });
  }

  int material = 0;
  HeldRef<DynamicRenderableSceneLodsResource> lods;
  std::unique_ptr<DynamicRenderableSceneInstance> inst;
};

constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLACK = 0;
struct Spot
{
  float x, y; // of the frame, from the top left
};
constexpr Spot MIDDLE_LEFT{0.25f, 0.5f}, MIDDLE_RIGHT{0.75f, 0.5f}, TOP_LEFT{0.25f, 0.15f}, BOTTOM_LEFT{0.25f, 0.85f};
} // namespace

TEST_F(DynSceneDraw, PosedNodesWithTheirOwnLightingInBothPasses)
{
  const struct
  {
    bool cached;
    float opaque, trans;
    bool hideTop;
    uint32_t left, right, top, bottom;
  } cases[] = {
    {true, 1, 0, false, RED, GREEN, RED, BLACK},    // the opaque pass: first lists only
    {false, 1, 0, false, RED, GREEN, RED, BLACK},
    {true, 0, 1, false, BLACK, BLACK, BLACK, RED},  // the transparent pass: second lists only
    {true, 1, 1, true, RED, GREEN, BLACK, RED},     // a hidden mesh is not drawn
    {true, 0.5f, 0, false, BLACK, BLACK, BLACK, BLACK}, // see-through: nothing in the opaque pass
    {true, 0, 0.5f, false, RED, GREEN, RED, RED},   // ... and everything in the transparent one
  };
  for (const auto &c : cases)
  {
    RElemCache::setEnabled(c.cached);
    lods->setMeshHidden(0, c.hideTop);
    const Frame f = draw(c.opaque, c.trans);
    EXPECT_PRED2(near_rgb, f.at(MIDDLE_LEFT.x, MIDDLE_LEFT.y), c.left) << c.opaque << " " << c.trans;
    EXPECT_PRED2(near_rgb, f.at(MIDDLE_RIGHT.x, MIDDLE_RIGHT.y), c.right) << c.opaque << " " << c.trans;
    EXPECT_PRED2(near_rgb, f.at(TOP_LEFT.x, TOP_LEFT.y), c.top) << c.opaque << " " << c.trans;
    EXPECT_PRED2(near_rgb, f.at(BOTTOM_LEFT.x, BOTTOM_LEFT.y), c.bottom) << c.opaque << " " << c.trans;
  }
}

TEST_F(DynSceneDraw, WorldLightingSkinAndMorphConstantsAreSetForTheDraw)
{
  draw(1, 1);
  Color4 v;
  ASSERT_TRUE(get_shader_global_color4(get_shader_variable_id("light_sphharm_world_1m1"), v));
  EXPECT_EQ(v, (Color4{1, 0, 0, 1}));
  ASSERT_TRUE(get_shader_global_color4(get_shader_variable_id("light_specular_color"), v));
  EXPECT_EQ(v, (Color4{1, 1, 0, 0}));
  ASSERT_TRUE(get_shader_global_color4(get_shader_variable_id("light_dir"), v));
  // World lighting last (after the skinned mesh): d = (-lum(green), -lum(red), 0) normalised.
  const float gx = -0.587f, ry = -0.299f, len = sqrtf(gx * gx + ry * ry);
  EXPECT_NEAR(v.r, gx / len, 1e-5f);
  EXPECT_NEAR(v.g, ry / len, 1e-5f);

  const DynamicRenderableSceneResource &scene = *inst->getCurrentScene();
  const ShaderSkinnedMesh &skin = *scene.skins[0]->getMesh();
  ASSERT_EQ(skin.parts[0].constants.size(), 6u);
  EXPECT_EQ(skin.parts[0].constants[0].w, 0.5f); // bone 1 rides node 1: its translation row
  EXPECT_EQ(skin.parts[0].constants[3].w, 0.f);  // bone 0 rides node 0
  const ShaderMorphMesh &morph = *scene.nodes[1].morphs[0].resource->getMesh();
  ASSERT_EQ(morph.vectors.size(), 2);
  EXPECT_EQ(morph.vectors[1], (Point4{0.25f, 0, 0.75f, 0}));
  // Without a hook the first node's sphere is rejected and no other is tested.
  EXPECT_EQ(scene.nodes[0].flags & 1, 1);
  EXPECT_EQ(scene.nodes[1].flags & 1, 0);
}

TEST_F(DynSceneDraw, TheHookHearsOfTheFirstRejectedNode)
{
  RejectingHook hook;
  inst->hook = &hook;
  draw(1, 0.5f); // the transparent pass tests spheres only when see-through
  EXPECT_EQ(hook.tested, 4);
  EXPECT_EQ(hook.marks, (std::vector<bool>{true, true}));
  EXPECT_EQ(hook.ends, (std::vector<bool>{true, true}));
  EXPECT_EQ(hook.last.c, Point3(0.5f, 0, 0)); // node 1's sphere carried by its pose
  EXPECT_EQ(hook.last.r, 1000.f);
  EXPECT_EQ(hook.last.r2, 1000.f * 1000.f);
  const DynamicRenderableSceneResource &scene = *inst->getCurrentScene();
  EXPECT_EQ(scene.nodes[0].flags & 1, 0);
  EXPECT_EQ(scene.nodes[1].flags & 1, 1);
  inst->releaseHook();
  EXPECT_TRUE(hook.released);
  EXPECT_FALSE(inst->hook);
}

TEST_F(DynSceneDraw, PortalsHideAnInstanceOutsideTheVisibleSectors)
{
  PortalInstancesCleanup cleanup;
  RoomMeshBuilder b;
  b.room(Point3(0, 0, 0), Point3(8, 8, 6), 0);
  create_portal_visibility(*b.mesh());
  inst = std::make_unique<DynamicRenderableSceneInstance>(lods.get());
  ASSERT_TRUE(inst->portalProxy());
  SH3Lighting sh = {};
  sh.sh[1] = Color3{1, 0, 0};
  inst->setLighting(sh);
  inst->update();
  const Point3 cam(4, 4, 3);
  for (const auto &c : {std::pair{Point3(12, 4, 3), BLACK}, std::pair{Point3(4, 4, 3), RED}})
  {
    BBox3 box;
    box += c.first - Point3(0.5f, 0.5f, 0.5f);
    box += c.first + Point3(0.5f, 0.5f, 0.5f);
    inst->setBoundingBox(box);
    for (int i = 0; i < 2; i++) // placed with the states of the compute before
      portal_vis_compute(look_view(cam, Point3(1, 0, 0)), cam, 1.f, 1.f, 0.1f, nullptr);
    EXPECT_EQ(inst->portalProxy()->visibleCount, c.second == RED ? 1 : 0);
    const Frame f = draw(1, 1);
    EXPECT_PRED2(near_rgb, f.at(MIDDLE_LEFT.x, MIDDLE_LEFT.y), c.second);
  }
  inst.reset(); // unregistered before the portals go
}

TEST_F(DynSceneDraw, MaterialAndLightPasses)
{
  CountingLights lights;
  isl_light_render = &lights;
  // An empty box asks nothing of the light renderer.
  draw(1, 0);
  EXPECT_EQ(lights.begun, 0);

  BBox3 box;
  box += Point3(-1, -1, 0);
  box += Point3(1, 1, 1);
  inst->setBoundingBox(box);
  lights.passes = 0;
  Frame f = draw(1, 1);
  EXPECT_EQ(lights.begun, 2);
  EXPECT_EQ(lights.ended, 2);
  EXPECT_TRUE(lights.selected.empty());
  EXPECT_PRED2(near_rgb, f.at(MIDDLE_LEFT.x, MIDDLE_LEFT.y), BLACK);

  lights.passes = 2;
  f = draw(1, 0);
  EXPECT_EQ(lights.selected, (std::vector<int>{0, 1}));
  EXPECT_PRED2(near_rgb, f.at(MIDDLE_LEFT.x, MIDDLE_LEFT.y), RED);
  int pass = -1;
  ASSERT_TRUE(get_shader_global_int(material_pass_no_vid, pass));
  EXPECT_EQ(pass, 0);
}

TEST_F(DynSceneDraw, TwoPassMaterialsAreDrawnInEachPass)
{
  TearDown();
  material = 2;
  SetUp();
  EXPECT_EQ(inst->getCurrentScene()->passCount, 2);
  CountingLights lights;
  isl_light_render = &lights;
  BBox3 box;
  box += Point3(-1, -1, 0);
  box += Point3(1, 1, 1);
  inst->setBoundingBox(box);
  const Frame f = draw(1, 0);
  EXPECT_EQ(lights.selected, (std::vector<int>{0, 0}));
  EXPECT_PRED2(near_rgb, f.at(MIDDLE_LEFT.x, MIDDLE_LEFT.y), RED);
  int pass = -1;
  ASSERT_TRUE(get_shader_global_int(material_pass_no_vid, pass));
  EXPECT_EQ(pass, 0);
}

namespace
{
// A 2-unit box at node 1, which the instance moves to x = 5.
class DynSceneTrace : public DynSceneDevice
{
protected:
  void make(const char *cls, const std::vector<ShaderChannel> &layout, int padTo)
  {
    ModelRecord m;
    m.block.materials = {material_record(cls)};
    m.nodeNames = {"root", "box"};
    ModelLodRecord lod;
    ModelNodeRecord n;
    n.nodeId = 1;
    n.meshes = {box_mesh(m, 0, Point3(-1, -1, -1), Point3(1, 1, 1), 0, layout, padTo)};
    lod.nodes = {n};
    m.lods = {lod};
    lods = hold(load_lods(model_bytes(m)));
    inst = std::make_unique<DynamicRenderableSceneInstance>(lods.get());
    TMatrix tm = TMatrix::IDENT;
    tm.col[3] = Point3(5, 0, 0);
    inst->setNodeTm(1, tm);
  }
  void TearDown() override
  {
    inst.reset();
    lods.reset();
    DynSceneDevice::TearDown();
  }
  bool trace(const Point3 &from, const Point3 &dir, float &maxT, Point3 &normal)
  {
    return lods->lods[0].scene->traceRay(*inst, from, dir, maxT, normal);
  }

  HeldRef<DynamicRenderableSceneLodsResource> lods;
  std::unique_ptr<DynamicRenderableSceneInstance> inst;
};
} // namespace

TEST_F(DynSceneTrace, HitsThePosedMeshInEveryLayout)
{
  const std::vector<ShaderChannel> normalFirst = {{CHANNEL_FLOAT3, CHANNEL_USAGE_NORMAL, 0}, {CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}};
  const std::vector<ShaderChannel> packed = {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}, {CHANNEL_D3DCOLOR, CHANNEL_USAGE_NORMAL, 0}};
  const struct
  {
    const char *cls;
    std::vector<ShaderChannel> layout;
    int padTo;
    float tolerance;
  } cases[] = {
    {"model_lit", position_normal_layout(), 0, 0},
    {"model_normal_first", normalFirst, 0, 0},
    {"model_packed_normal", packed, 0, 0.01f},
    {"model_lit", position_normal_layout(), 70000, 0}, // 32-bit indices
  };
  for (const auto &c : cases)
  {
    make(c.cls, c.layout, c.padTo);
    float t = 100;
    Point3 n;
    ASSERT_TRUE(trace(Point3(5.2f, 0.3f, 10), Point3(0, 0, -1), t, n)) << c.cls << " " << c.padTo;
    EXPECT_NEAR(t, 9, 1e-5f) << c.cls;
    EXPECT_NEAR(n.x, 0, c.tolerance);
    EXPECT_NEAR(n.z, 1, c.tolerance);
    t = 100;
    ASSERT_TRUE(trace(Point3(0, 0.5f, 0.5f), Point3(1, 0, 0), t, n)) << c.cls;
    EXPECT_NEAR(t, 4, 1e-5f);
    EXPECT_NEAR(n.x, -1, c.tolerance);
    TearDown();
    SetUp();
  }
}

TEST_F(DynSceneTrace, OneSidedNearestAndHidden)
{
  make("model_lit", position_normal_layout(), 0);
  Point3 n(7, 7, 7);
  float t = 100;
  EXPECT_FALSE(trace(Point3(5, 0.1f, 0.2f), Point3(0, 0, -1), t, n)); // from inside: faces look away
  t = 8.5f;
  EXPECT_FALSE(trace(Point3(5.2f, 0.3f, 10), Point3(0, 0, -1), t, n)); // beyond maxT
  EXPECT_EQ(t, 8.5f);
  EXPECT_EQ(n, Point3(7, 7, 7));
  t = 100;
  EXPECT_FALSE(trace(Point3(5.2f, 0.3f, -10), Point3(0, 0, 1), t, n) && t > 11); // the near face wins
  EXPECT_NEAR(t, 9, 1e-5f);
  lods->setMeshHidden(0, true);
  t = 100;
  EXPECT_FALSE(trace(Point3(5.2f, 0.3f, 10), Point3(0, 0, -1), t, n));
}

TEST_F(DynSceneTrace, ElementsWithoutANormalAreNotTestedAndABadOneIsFatal)
{
  make("model_no_normal", {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}}, 0);
  float t = 100;
  Point3 n;
  EXPECT_FALSE(trace(Point3(5.2f, 0.3f, 10), Point3(0, 0, -1), t, n));
  TearDown();
  SetUp();
  make("model_bad_normal", {{CHANNEL_FLOAT3, CHANNEL_USAGE_POSITION, 0}, {CHANNEL_FLOAT2, CHANNEL_USAGE_NORMAL, 0}}, 0);
  EXPECT_THAT(mvu::fatal_text_of([&] { trace(Point3(5.2f, 0.3f, 10), Point3(0, 0, -1), t, n); }),
    HasSubstr("Invalid normal channel type"));
}
