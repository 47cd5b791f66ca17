// Instances of LOD sets: the level chosen by force or by the reference node's distance from the
// camera, node transforms and lighting recomputed only where they changed, out-of-range nodes.
#include "dynSceneFixture.h"

#include <shaders/mvu_frameCamera.h>

namespace
{
// Each test starts from a fresh three-level model, with ranges 10, 20 and 30 and one box node per
// level, and a camera at the origin. The name list holds two nodes, so an instance has two node
// transforms although each level stores one node. The tests move nodes or the camera, call
// update() and then read back the chosen level or the lighting, since neither follows a change
// before that call.
class DynSceneInstanceTest : public DynSceneDevice
{
protected:
  void SetUp() override
  {
    DynSceneDevice::SetUp();
    // The camera position is a global that outlives a test, so it is put back here for each one.
    camera_world_pos = Point3(0, 0, 0);
    ModelRecord m;
    m.block.materials = {material_record("model_lit")};
    m.nodeNames = {"a", "b"};
    // Each box adds its vertices to the block shared by the whole record, so all levels must be
    // built before model_bytes(m) runs.
    for (float range : {10.f, 20.f, 30.f})
    {
      ModelLodRecord lod;
      lod.range = range;
      ModelNodeRecord n;
      n.meshes = {box_mesh(m, 0, Point3(0, 0, 0), Point3(1, 1, 1))};
      lod.nodes = {n};
      m.lods.push_back(lod);
    }
    // The reference returned by load_lods is gone after this statement; hold() has added one of
    // its own by then.
    lods = hold(load_lods(model_bytes(m)));
  }
  void TearDown() override
  {
    // The meshes must be released while the device still exists, so this comes before the base
    // teardown.
    lods.reset();
    DynSceneDevice::TearDown();
  }
  static TMatrix at(const Point3 &p)
  {
    TMatrix tm = TMatrix::IDENT;
    tm.col[3] = p;
    return tm;
  }
  DynamicRenderableSceneResource *level(int i) const { return lods->lods[size_t(i)].scene.get(); }

  HeldRef<DynamicRenderableSceneLodsResource> lods;
};
} // namespace

TEST_F(DynSceneInstanceTest, LevelsChosenByForceAndByDistance)
{
  DynamicRenderableSceneInstance inst(lods.get());
  EXPECT_EQ(inst.nodeCount(), 2);
  EXPECT_EQ(inst.getCurrentScene(), level(0));
  // At 100 units a choice by distance would find no level, so level 0 staying current shows that
  // update() chose nothing.
  camera_world_pos = Point3(0, 0, 100);
  inst.update(); // no reference node, no forced level: unchanged
  EXPECT_EQ(inst.getCurrentScene(), level(0));

  // Forced level 5 does not exist among three levels, so the distance decides: 20 still counts as
  // inside the range 20 and gives level 1. Just past the last range, at 30.5, or with a reference
  // node the instance lacks, there is no scene.
  const struct
  {
    int forced, refNode;
    float z;
    int expected; // -1: no scene
  } cases[] = {{2, -1, 0, 2}, {5, 0, 20, 1}, {-1, 0, 20, 1}, {-1, 0, 9, 0}, {-1, 0, 30.5f, -1}, {-1, 7, 5, -1}};
  camera_world_pos = Point3(0, 0, 0);
  for (const auto &c : cases)
  {
    inst.forcedLod = c.forced;
    inst.lodRefNode = c.refNode;
    inst.setNodeTm(0, at(Point3(0, 0, c.z)));
    inst.update();
    EXPECT_EQ(inst.getCurrentScene(), c.expected < 0 ? nullptr : level(c.expected)) << c.forced << " " << c.z;
  }
  // Beyond every range nothing is drawn.
  inst.render(1);
  // The last case left the current scene null, and both render calls have to accept that.
  inst.renderTrans(1);
  Point3 ref;
  inst.lodRefNode = 1;
  inst.setNodeTm(1, at(Point3(1, 2, 3)));
  ASSERT_TRUE(inst.getLodRefPos(ref));
  EXPECT_EQ(ref, Point3(1, 2, 3));
  // Node 2 is one past the last of the two nodes.
  inst.lodRefNode = 2;
  EXPECT_FALSE(inst.getLodRefPos(ref));
}

TEST_F(DynSceneInstanceTest, NodesOutsideTheInstanceAreIdentityAndZero)
{
  DynamicRenderableSceneInstance inst(lods.get());
  inst.setNodeTm(2, at(Point3(5, 5, 5)));
  inst.setNodeTm(-1, at(Point3(5, 5, 5)));
  for (int node : {-1, 2, 100})
  {
    EXPECT_EQ(inst.getNodeTm(node), TMatrix::IDENT);
    // The address is compared: the shared zero constant itself is returned, not a copy of it.
    EXPECT_EQ(&inst.getNodeLighting(node), &sh3_zero_lighting);
  }
  // Node 0 is still identity, so neither of the writes above landed on a neighbouring node.
  EXPECT_EQ(inst.getNodeTm(0), TMatrix::IDENT);
  EXPECT_EQ(inst.getMorphWeight(0), 0.f);
  EXPECT_EQ(inst.getMorphWeight(-3), 0.f);
  BBox3 box;
  inst.getBoundingBox(box);
  EXPECT_TRUE(box.isEmpty());
}

TEST_F(DynSceneInstanceTest, NodeLightingIsRecomputedWhereItChanged)
{
  DynamicRenderableSceneInstance inst(lods.get());
  TMatrix turn = TMatrix::IDENT;
  // The node's y axis points along world x. Its y coefficient, sh[1], therefore becomes the world
  // x coefficient, sh[3], which is {0, 1, 0}.
  turn.col[0] = Point3(0, -1, 0);
  turn.col[1] = Point3(1, 0, 0);
  inst.setNodeTm(1, turn);
  SH3Lighting sh = {};
  sh.sh[1] = Color3{1, 0, 0};
  sh.sh[3] = Color3{0, 1, 0};
  inst.setLighting(sh);
  inst.update();
  EXPECT_EQ(inst.getNodeLighting(0).sh[1], (Color3{1, 0, 0}));
  EXPECT_EQ(inst.getNodeLighting(1).sh[1], (Color3{0, 1, 0})); // the y term takes the x one

  // Changed in place, the lighting leaves the nodes valid; a new transform makes only its node stale.
  inst.getLighting().sh[1] = Color3{0, 0, 1};
  inst.setNodeTm(1, TMatrix::IDENT);
  inst.update();
  EXPECT_EQ(inst.getNodeLighting(0).sh[1], (Color3{1, 0, 0}));
  EXPECT_EQ(inst.getNodeLighting(1).sh[1], (Color3{0, 0, 1}));
  // Handing over the same values is enough to make every node stale, so node 0 now picks up the
  // colour written in place earlier.
  inst.setLighting(inst.getLighting());
  inst.update();
  EXPECT_EQ(inst.getNodeLighting(0).sh[1], (Color3{0, 0, 1}));
}
