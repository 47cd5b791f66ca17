// Channel blending: weights to node transforms, the post-blend pass and origin velocities.
#include "animTestUtil.h"
#include <anim/mvu_animBlendNodeLeaf.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphState.h>
#include <nodeTree/mvu_geomNodeTree.h>
#include <testing/mvu_testing.h>
#include <cmath>

namespace
{
// A quaternion holds half the angle, hence 360 and not 180: 90 degrees give a y and a w of about
// 0.7071.
Quat rot_y(float degrees)
{
  const float h = degrees * 3.14159265f / 360;
  return Quat(0, std::sin(h), 0, std::cos(h));
}

// Passes fixed shares of its weight to its children.
struct Mix : IAnimBlendNode
{
  std::vector<std::pair<IAnimBlendNode *, float>> children;
  void buildBlendingList(IAnimGraphState &state, float w, float *weights) override
  {
    for (auto &[node, share] : children)
      node->buildBlendingList(state, w * share, weights);
  }
};

// Both tracks have a single key at time 0 on node "n". The weight here belongs to the tracks and
// is multiplied by the weight of the leaf.
AnimWriterClip pose(const Point3 &pos, const Quat &rot, float weight = 1.0f)
{
  AnimWriterClip c;
  c.track(ANIM_KIND_POINT3, CHANNEL_POS, "n", weight).point3(0, pos);
  c.track(ANIM_KIND_QUAT, CHANNEL_ROT, "n", weight).quat(0, rot);
  return c;
}

struct BlendFixture : ::testing::Test
{
  ~BlendFixture() noexcept override {} // the counted holders below may not throw here
  DObjectRef<AnimationGraph> graph{new AnimationGraph};
  DObjectRef<Mix> root{new Mix};
  std::vector<AnimBlendNodeStillLeaf *> leaves;
  std::unique_ptr<AnimGraphState> state;

  AnimBlendNodeStillLeaf *add(const AnimWriterClip &c, float share)
  {
    AnimBlendNodeStillLeaf *leaf = new AnimBlendNodeStillLeaf(*graph, load_clip(c).get(), 0);
    leaves.push_back(leaf);
    root->children.push_back({leaf, share});
    return leaf;
  }
  // Shares go by position in the list of children, and children past the end of the given list
  // keep theirs.
  void setShares(std::vector<float> shares)
  {
    for (size_t i = 0; i < shares.size(); i++)
      root->children[i].second = shares[i];
  }
  bool blend()
  {
    // The state is made at the first blend, after a test has added its first nodes to the graph. A
    // test that needs to set parameters earlier makes the state itself.
    if (!state)
      state = std::make_unique<AnimGraphState>(*graph);
    graph->buildBlendState();
    return graph->blend(*state, root.get());
  }
  TMatrix nodeTm(const char *name)
  {
    // If the lookup fails, the test goes on with a zero matrix, so later comparisons of the axes
    // fail as well.
    TMatrix tm = TMatrix::ZERO;
    EXPECT_TRUE(graph->getNodeTm(graph->nodeNames().getNameId(name), tm));
    return tm;
  }
};
} // namespace

TEST_F(BlendFixture, PositionsAreWeightedAverages)
{
  add(pose({1, 0, 0}, Quat()), 0.25f);
  add(pose({5, 0, 0}, Quat()), 0.75f);
  ASSERT_TRUE(blend());
  // The stored leaf weight is the raw share, before any division by the sum.
  EXPECT_EQ(graph->leafWeights()[leaves[1]->leafIndex], 0.75f);
  expect_point(nodeTm("n").col[3], {4, 0, 0});
  // Shares that sum to 2 are divided by their sum: (1 + 5) / 2 = 3.
  setShares({1, 1});
  ASSERT_TRUE(blend());
  expect_point(nodeTm("n").col[3], {3, 0, 0});
}

TEST_F(BlendFixture, OneSampleIsTakenWhateverItsWeight)
{
  // With a single sample the weight cancels out: even at 0.01 the node takes the full position and
  // rotation.
  add(pose({2, 3, 4}, rot_y(90)), 0.01f);
  ASSERT_TRUE(blend());
  const TMatrix tm = nodeTm("n");
  expect_point(tm.col[3], {2, 3, 4});
  expect_point(tm.col[0], {0, 0, -1});
  expect_point(tm.col[2], {1, 0, 0});
}

TEST_F(BlendFixture, RotationsMixOneAfterAnother)
{
  const Quat q[3] = {rot_y(0), rot_y(30), Quat(0.5f, 0.5f, 0.5f, 0.5f)};
  for (const Quat &r : q)
    add(pose({0, 0, 0}, r), 1.0f);
  ASSERT_TRUE(blend());
  // Each sample is mixed into the result so far by its part of the weight seen up to then: 1 / 2
  // for the second and 1 / 3 for the third. The order matters, as this mixing is not associative.
  const Quat expected = quat_corrected_nlerp(quat_corrected_nlerp(q[0], q[1], 0.5f), q[2], 1.0f / 3);
  expect_quat(graph->blender.rotAccum[0].values[0], expected);
}

TEST_F(BlendFixture, AnEighthSampleIsFatal)
{
  for (int i = 0; i < 8; i++)
    add(pose({float(i), 0, 0}, Quat()), 1.0f);
  int code = 0;
  const std::string text = mvu::fatal_text_of([&] { blend(); }, &code);
  EXPECT_NE(text.find("pos: Need to increase max anims for node 7 and name=n, j=0, targetChN=0: 7"), std::string::npos) << text;
  EXPECT_EQ(code, -1);
  // Seven samples are still allowed: positions 0 to 6 average 21 / 7 = 3. The eighth leaf stays in
  // the graph but gets no weight.
  root->children.pop_back();
  EXPECT_TRUE(blend());
  expect_point(nodeTm("n").col[3], {3, 0, 0});
}

TEST_F(BlendFixture, WithoutWeightThePoseStays)
{
  add(pose({1, 2, 3}, rot_y(90)), 1.0f);
  add(pose({9, 9, 9}, Quat()), 0.0f);
  ASSERT_TRUE(blend());
  const TMatrix before = nodeTm("n");
  // Both shares are above zero yet under the blend threshold, so blend reports false and the node
  // keeps its earlier matrix.
  setShares({0.0005f, 0.0009f});
  EXPECT_FALSE(blend());
  EXPECT_EQ(nodeTm("n"), before);
  // A track weight scales the leaf weight below the threshold: that node gets no sample.
  setShares({0, 1});
  leaves[1]->anim = load_clip(pose({9, 9, 9}, Quat(), 0.0005f)).get();
  // Blend succeeds because the leaf itself has weight 1, although its track weight of 0.0005
  // leaves the node without a sample.
  EXPECT_TRUE(blend());
  EXPECT_EQ(nodeTm("n"), before);
}

TEST_F(BlendFixture, MissingChannelsGiveUnitScaleAndIdentityAxes)
{
  AnimWriterClip c;
  c.track(ANIM_KIND_POINT3, CHANNEL_POS, "moved").point3(0, {1, 2, 3});
  c.track(ANIM_KIND_QUAT, CHANNEL_ROT, "turned").quat(0, rot_y(90));
  c.track(ANIM_KIND_POINT3, CHANNEL_SCL, "turned").point3(0, {2, 2, 2});
  add(c, 1.0f);
  ASSERT_TRUE(blend());
  const TMatrix moved = nodeTm("moved");
  EXPECT_EQ(moved.col[0], Point3(1, 0, 0));
  EXPECT_EQ(moved.col[1], Point3(0, 1, 0));
  EXPECT_EQ(moved.col[2], Point3(0, 0, 1));
  EXPECT_EQ(moved.col[3], Point3(1, 2, 3));
  const TMatrix turned = nodeTm("turned");
  // The quarter turn takes the x axis to -z and the scale doubles it. The node has no position
  // track, so it sits at the origin.
  expect_point(turned.col[0], {0, 0, -2});
  expect_point(turned.col[3], {0, 0, 0});
}

TEST_F(BlendFixture, NodeIndexesAndUnanimatedNodes)
{
  AnimWriterClip first, second;
  first.track(ANIM_KIND_POINT3, CHANNEL_POS, "a").point3(0, {1, 0, 0});
  second.track(ANIM_KIND_POINT3, CHANNEL_POS, "b").point3(0, {2, 0, 0});
  second.track(ANIM_KIND_POINT3, CHANNEL_POS, "c").point3(0, {3, 0, 0});
  add(first, 0.0f);
  add(second, 1.0f);
  ASSERT_TRUE(blend());
  // The last leaf's names come first, each kind's in reverse order.
  EXPECT_EQ(graph->nodeNames().getNameId("c"), 0);
  EXPECT_EQ(graph->nodeNames().getNameId("b"), 1);
  EXPECT_EQ(graph->nodeNames().getNameId("a"), 2);
  TMatrix tm = TMatrix::IDENT;
  // Index 2 is a real node, but its only leaf has weight 0; 3 is past the end and -1 is no node.
  // None of the failed calls may touch tm.
  EXPECT_FALSE(graph->getNodeTm(2, tm)); // never sampled since the build
  EXPECT_FALSE(graph->getNodeTm(3, tm));
  EXPECT_FALSE(graph->getNodeTm(-1, tm));
  EXPECT_EQ(tm, TMatrix::IDENT);
  // A new leaf clears the build; the next blend rebuilds every table.
  add(first, 1.0f);
  EXPECT_FALSE(graph->blender.built);
  ASSERT_TRUE(blend());
  // The new leaf is now the last one, so its name "a" takes index 0 and the old indices no longer
  // hold.
  EXPECT_EQ(graph->nodeNames().getNameId("a"), 0);
  expect_point(nodeTm("a").col[3], {1, 0, 0});
}

TEST_F(BlendFixture, PostBlendControllersRunOnlyWithWeight)
{
  struct Ctrl : AnimPostBlendCtrl
  {
    using AnimPostBlendCtrl::AnimPostBlendCtrl;
    int inits = 0;
    std::vector<float> processed;
    void initNodes(IAnimGraphState &, GeomNodeTree &) override { inits++; }
    void process(IAnimGraphState &, float w, GeomNodeTree &) override { processed.push_back(w); }
  };
  add(pose({1, 0, 0}, Quat()), 1.0f);
  Ctrl *ctrl = new Ctrl(*graph);
  EXPECT_EQ(ctrl->weightIndex, 0);
  EXPECT_TRUE(ctrl->isSubOf(ANIM_POST_BLEND_CID));
  root->children.push_back({ctrl, 0.0f});
  GeomNodeTree tree;
  ASSERT_TRUE(blend());
  graph->initPostBlendCtrls(*state, tree);
  graph->applyPostBlendCtrls(*state, tree);
  // The nodes are initialized whatever the weight, while process is skipped at weight 0.
  EXPECT_EQ(ctrl->inits, 1);
  EXPECT_TRUE(ctrl->processed.empty());
  root->children.back().second = 0.5f;
  ASSERT_TRUE(blend());
  graph->applyPostBlendCtrls(*state, tree);
  // Process gets the controller's blended weight, here its share of 0.5, and the skipped pass has
  // left no entry.
  EXPECT_EQ(ctrl->processed, std::vector<float>{0.5f});
}

TEST_F(BlendFixture, OriginVelocitiesAreWeightedByLeavesAndRates)
{
  auto moving = [](float speed) {
    AnimWriterClip c = pose({0, 0, 0}, Quat());
    c.track(ANIM_KIND_POINT3, CHANNEL_ORIGIN_LIN_VEL, ORIGIN_LIN_VEL_NODE).point3(0, {0, 0, speed});
    c.track(ANIM_KIND_POINT3, CHANNEL_ORIGIN_ANG_VEL, ORIGIN_ANG_VEL_NODE).point3(0, {0, speed, 0});
    return c;
  };
  auto *a = new AnimBlendNodeContinuousLeaf(*graph, load_clip(moving(1)).get(), "ta");
  auto *b = new AnimBlendNodeContinuousLeaf(*graph, load_clip(moving(2)).get(), "tb");
  auto *off = new AnimBlendNodeContinuousLeaf(*graph, load_clip(moving(100)).get(), "tc");
  a->setRange(0, 29, 1.0f); // 30 keys per second
  b->setRange(0, 14, 1.0f); // 15
  off->setRange(0, 29, 1.0f);
  // The leaf must drop out of the divisor too: if its share of 1 counted in W, the velocities
  // below would be halved.
  off->setDisableOriginVel(true);
  b->setAddMoveVel({1, 0, 0});
  b->setTimeScaleParam("scale");
  root->children = {{a, 0.25f}, {b, 0.75f}, {off, 1.0f}};
  // Made only now, after setTimeScaleParam, so that the state has the parameter set on the next
  // line.
  state = std::make_unique<AnimGraphState>(*graph);
  // A time scale of 2 brings b from 15 to 30 keys per second and doubles its added move velocity
  // as well.
  state->setParamFloat(b->timeScaleParam, 2.0f);
  graph->buildBlendState();
  graph->calcOriginVel(*state, root.get(), true);
  // L = (1 * 30 * 0.25 + 2 * 30 * 0.75) on z, plus addMoveVel * 2 * 0.75 on x, over W = 1.
  expect_point(graph->originLinVel(), {1.5f, 0, 52.5f});
  expect_point(graph->originAngVel(), {0, 52.5f, 0});
  // Without rebuilding, the weights of the last blend count: none yet after clearing them here.
  setShares({0, 0, 1});
  // Without a rebuild the new shares are not read, so the result stays the same.
  graph->calcOriginVel(*state, root.get(), false);
  expect_point(graph->originLinVel(), {1.5f, 0, 52.5f});
  // The rebuild picks up the new shares: only the leaf with its origin velocity disabled has
  // weight, which leaves zero.
  graph->calcOriginVel(*state, root.get(), true);
  expect_point(graph->originLinVel(), {0, 0, 0});
}
