// Post-blend controllers: alignNode and rotateNode on a node tree.
#include "animTestUtil.h"
#include <anim/mvu_animGraphState.h>
#include <anim/mvu_animPostBlendCtrl.h>
#include <dataBlock/mvu_dataBlock.h>
#include <nodeTree/mvu_geomNodeTree.h>
#include <nodeTreeWriter.h>
#include <testing/mvu_testing.h>
#include <cmath>

namespace
{
const float PI = 3.1415927f;

// The offset rotation's convention: X axis (cos a, 0, sin a).
TMatrix rot_about_y(float a)
{
  const float c = std::cos(a), s = std::sin(a);
  // Columns are the X, Y and Z axes and then the position. At 90 degrees X turns to +Z and Z to
  // -X.
  return {{Point3(c, 0, s), Point3(0, 1, 0), Point3(-s, 0, c), Point3()}};
}

TMatrix rot_about_z(float a)
{
  const float c = std::cos(a), s = std::sin(a);
  return {{Point3(c, s, 0), Point3(-s, c, 0), Point3(0, 0, 1), Point3()}};
}

TMatrix at(const TMatrix &r, const Point3 &p)
{
  TMatrix m = r;
  m.col[3] = p;
  return m;
}

// The quaternion of a matrix takes square roots of terms that cancel to near 0: about 1e-4 of noise.
void expect_axes(const TMatrix &got, const TMatrix &want, float eps = 1e-4f)
{
  // The fourth column is the position, so this compares the whole transform and not just the axes.
  for (int c = 0; c < 4; c++)
    expect_point(got.col[c], want.col[c], eps);
}

DataBlock blk(const std::string &text)
{
  DataBlock b;
  EXPECT_TRUE(b.loadTextCopy(text.data(), int(text.size()), "pb.blk"));
  return b;
}

struct PostBlendFixture : ::testing::Test
{
  ~PostBlendFixture() noexcept override {}
  DObjectRef<AnimationGraph> graph{new AnimationGraph};
  GeomNodeTree tree;
  TMatrix srcLocal = at(rot_about_z(0.3f), Point3(0, 1, 0));
  PostBlendFixture()
  {
    // The second value is the parent's index. Src, Tgt and A hang under Root, and B and C continue
    // A's chain, so indices run from 0 to 5 with parents ahead of children. Root's offset of 5
    // along Z makes local and world positions differ.
    std::vector<uint8_t> bytes = node_tree_bytes({{"Root", -1, at(TMatrix::IDENT, Point3(0, 0, 5))}, {"Src", 0, srcLocal},
      {"Tgt", 0, at(TMatrix::IDENT, Point3(1, 2, 3))}, {"A", 0}, {"B", 3}, {"C", 4}});
    MemoryLoadStream in(bytes.data(), int(bytes.size()));
    tree.load(in);
  }
  // The reader registers the controller in the graph under its name, and it is fetched back by
  // that name. The cast is unchecked, so Ctrl has to match the reader; an unknown name gives null.
  template <class Ctrl>
  Ctrl *read(const std::string &text, void (*reader)(AnimationGraph &, const DataBlock &), const char *name)
  {
    DataBlock b = blk(text);
    reader(*graph, b);
    return static_cast<Ctrl *>(graph->getBlendNode(name));
  }
  const TMatrix &world(int i)
  {
    // Recalculates first, so changes to local matrices show up. The result refers into the tree
    // and changes with it; take a copy to compare before and after.
    tree.calcWtm();
    return tree.getNode(i)->world;
  }
};
} // namespace

TEST_F(PostBlendFixture, AlignGivesTheTargetTheSourceAxesExchanged)
{
  // "tgt" is meant to find the node "Tgt": node names are matched without regard to case.
  auto *align = read<AnimPostBlendCtrlAlignNode>("name:t=\"al\"; targetNode:t=\"tgt\"; srcNode:t=\"Src\"", anim_read_align_node, "al");
  auto *turned = read<AnimPostBlendCtrlAlignNode>("name:t=\"al2\"; targetNode:t=\"Tgt\"; srcNode:t=\"Src\"; rot_euler:p3=0,90,0",
    anim_read_align_node, "al2");
  ASSERT_TRUE(align && align->isSubOf(ANIM_PB_ALIGN_NODE_CID) && align->isSubOf(ANIM_POST_BLEND_CID));
  AnimGraphState s(*graph);
  // Looks up the named nodes in this tree and stores their indices in the state. It has to come
  // before process(), which works with those indices.
  graph->initPostBlendCtrls(s, tree);
  const TMatrix src = world(1), before = world(2);
  // A weight this small counts as none, and the target keeps its transform.
  align->process(s, 0.001f, tree);
  expect_axes(world(2), before);
  align->process(s, 0.999f, tree); // from 0.999 on the result applies in full
  const TMatrix full = world(2);
  align->process(s, 1.0f, tree);
  const TMatrix t = world(2);
  expect_axes(full, t);
  // The target's X axis becomes the source's Z and its Z the source's X, with Y unchanged. Its own
  // position is kept.
  expect_point(t.col[0], src.col[2]);
  expect_point(t.col[1], src.col[1]);
  expect_point(t.col[2], src.col[0]);
  expect_point(t.col[3], before.col[3]);
  // The local matrix has to be updated along with the world one, or the next calcWtm() would bring
  // back the old pose.
  expect_axes(tree.getNode(2)->local, inverse(world(0)) * t);
  // At full weight the earlier alignment of this node has no influence. The offset of 90 degrees
  // comes after the source rotation and before the axis exchange.
  turned->process(s, 1.0f, tree);
  const TMatrix exchange = {{Point3(0, 0, 1), Point3(0, 1, 0), Point3(1, 0, 0), Point3()}};
  expect_axes(world(2), at(src * rot_about_y(PI / 2) * exchange, before.col[3]) * TMatrix::IDENT);
}

TEST_F(PostBlendFixture, AlignAtHalfWeightIsTheQuaternionMidpoint)
{
  auto *align = read<AnimPostBlendCtrlAlignNode>("name:t=\"al\"; targetNode:t=\"Tgt\"; srcNode:t=\"Src\"; scale:p3=1,1,1",
    anim_read_align_node, "al");
  AnimGraphState s(*graph);
  graph->initPostBlendCtrls(s, tree);
  const TMatrix exchange = align->scaleTm;
  // Both quaternions are read before process() changes the target. The exchange swaps X and Z and
  // is its own inverse, so applying it here takes it off the target, and applying it to the
  // midpoint puts it back.
  const Quat a = anim_quat_of_rotation(world(2) * exchange);
  Quat b = anim_quat_of_rotation(world(1));
  align->process(s, 0.5f, tree);
  const Quat mid = quat_corrected_nlerp(a, b, 0.5f);
  // A quaternion and its negative are the same rotation. Flipping b makes the sum follow the
  // shorter way, as the blend does.
  if (a.dot(b) < 0)
    b = -b;
  // The position stays the target's own: (1, 2, 3) under a root at z = 5.
  expect_axes(world(2), at(anim_rotation_of_quat(mid) * exchange, Point3(1, 2, 8)));
  const float n = std::sqrt((a.x + b.x) * (a.x + b.x) + (a.y + b.y) * (a.y + b.y) + (a.z + b.z) * (a.z + b.z) + (a.w + b.w) * (a.w + b.w));
  expect_quat(mid, Quat((a.x + b.x) / n, (a.y + b.y) / n, (a.z + b.z) / n, (a.w + b.w) / n));
}

TEST_F(PostBlendFixture, QuaternionsOfRotationsRoundTrip)
{
  // Angles such as 3.0 are near half a turn, where w = cos(1.5) is only about 0.07 and dividing by
  // it would lose precision.
  for (const TMatrix &m : {TMatrix::IDENT, rot_about_y(2.5f), rot_about_z(-1.0f) * rot_about_y(0.7f), rot_about_z(3.0f)})
    expect_axes(anim_rotation_of_quat(anim_quat_of_rotation(m)), m, 1e-3f);
}

TEST_F(PostBlendFixture, RotateTurnsEachTargetByItsShareAndChildrenFollow)
{
  auto *rot = read<AnimPostBlendCtrlRotateNode>(
    "name:t=\"r\"; param:t=\"angle\"; axis_course:t=\"course\"; targetNode:t=\"C\"; targetNode:t=\"A\"; targetNode:t=\"B\"; "
    "targetNode:t=\"nothing\"",
    anim_read_rotate_node, "r");
  ASSERT_TRUE(rot->isSubOf(ANIM_PB_ROTATE_NODE_CID));
  AnimGraphState s(*graph);
  graph->initPostBlendCtrls(s, tree);
  const int32_t *idx = static_cast<const int32_t *>(s.getParamData(rot->stateParam));
  // The targets were named as C, A, B and a missing node. Their indices are stored in ascending
  // order, so parents are turned before children, with -1 for the missing one at the end.
  EXPECT_EQ(std::vector<int32_t>(idx, idx + 4), (std::vector<int32_t>{3, 4, 5, -1}));
  // The missing node still counts in the division, so the share is 1.2 / 4 and not 1.2 / 3.
  s.setParamFloat(rot->angleParam, 1.2f); // four targets: 0.3 each
  rot->process(s, 1.0f, tree);
  // Each node turns by 0.3 and also inherits its parent's turn, which adds up to 0.3, 0.6 and 0.9
  // down the chain.
  tree.calcWtmUpTo(5);
  expect_axes(tree.getNode(3)->world, at(rot_about_z(0.3f), Point3(0, 0, 5)));
  expect_axes(tree.getNode(4)->world, at(rot_about_z(0.6f), Point3(0, 0, 5)));
  expect_axes(tree.getNode(5)->world, at(rot_about_z(0.9f), Point3(0, 0, 5)));
}

TEST_F(PostBlendFixture, RotateCourseTurnsTheAxisAndRootNamesNodeZero)
{
  // A course of 90 degrees turns the rotation axis from Z to -X, so Y tips toward -Z.
  auto *rot = read<AnimPostBlendCtrlRotateNode>(
    "name:t=\"r\"; param:t=\"angle\"; axis_course:t=\"course\"; kCourseAdd:r=90; targetNode:t=\"::root\"", anim_read_rotate_node, "r");
  auto *other = read<AnimPostBlendCtrlRotateNode>(
    "name:t=\"r2\"; param:t=\"angle\"; axis_course:t=\"course\"; targetNode:t=\"::ROOT\"", anim_read_rotate_node, "r2");
  AnimGraphState s(*graph);
  graph->initPostBlendCtrls(s, tree);
  EXPECT_EQ(*static_cast<const int32_t *>(s.getParamData(rot->stateParam)), 0);
  // The special root name has to match in case, unlike ordinary node names; "::ROOT" is simply not
  // found.
  EXPECT_EQ(*static_cast<const int32_t *>(s.getParamData(other->stateParam)), -1);
  s.setParamFloat(rot->angleParam, 0.5f);
  rot->process(s, 1.0f, tree);
  // The world matrix is read without calcWtm(), so process() itself has to bring the turned node's
  // world matrix up to date.
  expect_point(tree.getNode(0)->world.col[1], Point3(0, std::cos(0.5f), -std::sin(0.5f)));
  const std::string fatal = mvu::fatal_text_of([&] { read<AnimPostBlendCtrlRotateNode>("name:t=\"x\"", anim_read_rotate_node, "x"); });
  EXPECT_NE(fatal.find("not found 'param' param"), std::string::npos);
}
