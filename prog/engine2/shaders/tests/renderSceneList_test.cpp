// The level's scene list: slots freed and reused, trimmed off the end, one scene per removal,
// destruction order; and two loaded scenes drawn through it, water scenes after the others in the
// opaque pass and slot order in the transparent one, with the reveal sphere handed on.
#include "sceneDrawFixture.h"

#include <osApiWrappers/mvu_timer.h>
#include <shaders/mvu_renderSceneList.h>

#include <memory>

#include <string>
#include <vector>

using RenderSceneListTest = SceneDrawDevice;

namespace
{
// Tells when its scene is destroyed: a node's hook is released with the node.
class DestroyLog final : public RenderSceneNodeHook
{
public:
  DestroyLog(std::string &log, char name) : log(log), name(name) {}
  bool test(const Point3 *, const BBox3 *) override { return true; }
  void begin(int) override {}
  void end(int) override {}
  void release() override { log += name; }

private:
  std::string &log;
  char name;
};

struct LoggedScenes
{
  std::string log;
  std::vector<std::unique_ptr<DestroyLog>> hooks;
  RenderScene *make(char name)
  {
    RenderScene *s = new RenderScene;
    RenderSceneNode *n = new RenderSceneNode;
    hooks.push_back(std::make_unique<DestroyLog>(log, name));
    n->hook = hooks.back().get();
    s->nodes.append(n);
    return s;
  }
};

std::vector<int> ids_of(const RenderSceneList &list)
{
  return std::vector<int>(list.dumpIds.begin(), list.dumpIds.end());
}
} // namespace

TEST_F(RenderSceneListTest, FreedSlotsAreReusedAndTrimmedOffTheEnd)
{
  LoggedScenes made;
  RenderSceneList list;
  RenderScene *a = made.make('a');
  EXPECT_EQ(list.add(a, 1), 0);
  EXPECT_EQ(list.add(made.make('b'), 2), 1);
  EXPECT_EQ(list.add(made.make('c'), 3), 2);

  // A freed slot in the middle stays and is taken by the next scene.
  list.removeById(2);
  EXPECT_EQ(made.log, "b");
  EXPECT_EQ(ids_of(list), (std::vector<int>{1, -1, 3}));
  EXPECT_EQ(list.scenes[1], nullptr);
  EXPECT_EQ(list.add(made.make('d'), 4), 1);
  EXPECT_EQ(ids_of(list), (std::vector<int>{1, 4, 3}));

  // Freed at the end: trimmed back to the last used slot, so the next scene is appended there.
  list.removeById(1);
  list.removeById(3);
  EXPECT_EQ(made.log, "bac");
  EXPECT_EQ(ids_of(list), (std::vector<int>{-1, 4}));
  EXPECT_EQ(list.scenes.size(), 2);
  EXPECT_EQ(list.add(made.make('e'), 5), 0);
  list.removeById(4);
  EXPECT_EQ(ids_of(list), (std::vector<int>{5}));
  // An id nobody holds changes nothing.
  list.removeById(9);
  EXPECT_EQ(ids_of(list), (std::vector<int>{5}));
  EXPECT_EQ(made.log, "bacd");
}

TEST_F(RenderSceneListTest, OneSceneGoesPerRemovalTheLowerSlotFirst)
{
  LoggedScenes made;
  RenderSceneList list;
  list.add(made.make('a'), 7);
  list.add(made.make('b'), 8);
  list.add(made.make('c'), 7);
  list.removeById(7);
  EXPECT_EQ(made.log, "a");
  EXPECT_EQ(ids_of(list), (std::vector<int>{-1, 8, 7}));
  list.removeById(7);
  EXPECT_EQ(made.log, "ac");
  EXPECT_EQ(ids_of(list), (std::vector<int>{-1, 8}));
  list.removeById(7);
  EXPECT_EQ(made.log, "ac");
}

TEST_F(RenderSceneListTest, ClearAndTheDestructorDestroyFromTheLastSlot)
{
  LoggedScenes made;
  {
    RenderSceneList list;
    for (char c : {'a', 'b', 'c'})
      list.add(made.make(c), c);
    list.removeById('b');
    list.clear();
    EXPECT_EQ(made.log, "bca");
    EXPECT_EQ(list.scenes.size(), 0);
    EXPECT_EQ(list.dumpIds.size(), 0);
    for (char c : {'d', 'e'})
      list.add(made.make(c), c);
  }
  EXPECT_EQ(made.log, "bcaed");
}

TEST_F(RenderSceneListTest, WaterScenesDrawTheirOpaquePartAfterTheOthers)
{
  // Each scene: an opaque quad over the left half, a transparent one over the right half.
  auto scene_of = [&](const char *colour) {
    SceneBodyRecord r;
    materialIndex.clear();
    setQuads(r, {{-1, -1, 0, 1, 0.5f}, {0, -1, 1, 1, 0.5f}});
    ShaderMeshRecord m;
    m.elems.push_back({mat(r, std::string("draw_") + colour), 0, 0, 0, 4, 0, 2});
    m.transElems.push_back({mat(r, std::string("draw_") + colour + "_trans"), 0, 0, 4, 4, 6, 2});
    r.nodes = {node({shader_mesh_data_bytes(m)})};
    return load(r);
  };
  RenderSceneList list;
  RenderScene *red = scene_of("red"), *blue = scene_of("blue");
  ASSERT_TRUE(red && blue);
  list.add(red, 0);
  list.add(blue, 1);

  const struct
  {
    bool redLate, blueLate;
    uint32_t left;
  } cases[] = {{false, false, 0x0000FFu}, {true, false, 0xFF0000u}, {false, true, 0x0000FFu}, {true, true, 0x0000FFu}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.redLate << " " << c.blueLate);
    red->hasWater = c.redLate, blue->hasWater = c.blueLate;
    const Frame f = draw_frame([&] {
      shadermesh_reset_state();
      list.renderOpaque();
      list.renderTrans();
      shadermesh_end_render();
    });
    EXPECT_PRED2(near_rgb, f.left(), c.left);
    EXPECT_PRED2(near_rgb, f.right(), 0x0000FFu);
  }

  // The reveal sphere reaches the scenes only while enabled: its first update starts each scene's clock.
  init_cpu_timer();
  red->revealList.append(0);
  list.revealSphere = BSphere3{Point3(0, 0, 10), 2, 4};
  shadermesh_reset_state();
  list.renderOpaque();
  EXPECT_EQ(red->revealStamp, -1);
  list.revealEnabled = true;
  list.renderOpaque();
  shadermesh_end_render();
  EXPECT_GE(red->revealStamp, 0);

  // The list owns the scenes now; the dumps go without them.
  list.clear();
  for (BinaryDump *d : dumps)
    unload_binary_dump(d, false);
  dumps.clear();
}
