// The graph's parameter table, node tables and registration lists.
#include <anim/mvu_animBlendNodeLeaf.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphState.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>
#include <functional>

namespace
{
std::string fatal_of(std::function<void()> f, int *code = nullptr) { return mvu::fatal_text_of(f, code); }
} // namespace

TEST(AnimationGraph, ParamsOfOneNameShareAnIdAndTypesMustAgree)
{
  DObjectRef<AnimationGraph> g(new AnimationGraph);
  EXPECT_EQ(g->addParam("speed", ANIM_PARAM_FLOAT), 0);
  EXPECT_EQ(g->addParam("speed", ANIM_PARAM_FLOAT), 0);
  EXPECT_EQ(g->paramCount(), 1);
  int code = 0;
  // The clash is a fatal error and not a returned id, because two users of one parameter would
  // read its slot as different types.
  EXPECT_NE(fatal_of([&] { g->addParam("speed", ANIM_PARAM_INT); }, &code)
              .find("adding param <speed> type=2 while such param with type 1 already exists!"),
    std::string::npos);
  EXPECT_EQ(code, -1);
}

TEST(AnimationGraph, InlineBlocksTakeContinuationSlots)
{
  struct Case
  {
    // The first slot holds 4 bytes and a continuation holds 8 more, rounded up: 8 bytes need one,
    // 12 still fit in one, and 28 = 4 + 3 * 8 need three.
    int size, continuations;
  } cases[] = {{4, 0}, {8, 1}, {12, 1}, {28, 3}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.size);
    DObjectRef<AnimationGraph> g(new AnimationGraph);
    // Another parameter takes id 0 first, so the block and its continuations are checked at ids
    // that do not start at 0.
    g->addParam("before", ANIM_PARAM_INT);
    const int id = g->addInlinePtrParam("blk", c.size, ANIM_PARAM_FIFO3);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(g->paramCount(), 2 + c.continuations);
    for (int i = 0; i < c.continuations; i++)
    {
      EXPECT_EQ(g->paramType(id + 1 + i), ANIM_PARAM_INLINE_CONT);
      // Continuations sit in the ordinary name table as "blk?+0", "blk?+1" and so on, directly
      // behind the block's own id. Other parameters can therefore collide with them.
      EXPECT_EQ(g->paramNames.getNameId(("blk?+" + std::to_string(i)).c_str()), id + 1 + i);
    }
    EXPECT_EQ(g->addInlinePtrParam("blk", c.size, ANIM_PARAM_FIFO3), id);
    // What counts on reuse is the room in the slots, not the size first asked for. A block made
    // with 8 bytes has room for 12, so 13 is the first size that fails.
    const int capacity = 4 + 8 * c.continuations;
    int code = 0;
    const std::string text = fatal_of([&] { g->addInlinePtrParam("blk", capacity + 1, ANIM_PARAM_FIFO3); }, &code);
    EXPECT_NE(text.find("(max_size=" + std::to_string(capacity) + " need_size=" + std::to_string(capacity + 1) + ")!"), std::string::npos)
      << text;
    EXPECT_EQ(code, 1);
  }
}

TEST(AnimationGraph, InlineBlockClashes)
{
  DObjectRef<AnimationGraph> g(new AnimationGraph);
  g->addParam("plain", ANIM_PARAM_PB_DATA);
  // A plain parameter has no continuations, so it offers 4 bytes and cannot grow to 8 later.
  EXPECT_NE(fatal_of([&] { g->addInlinePtrParam("plain", 8, ANIM_PARAM_PB_DATA); }).find("max_size=4 need_size=8"), std::string::npos);
  // The size would fit here; the differing type alone is fatal, and the message then gives 0 as
  // the room.
  EXPECT_NE(fatal_of([&] { g->addInlinePtrParam("plain", 4, ANIM_PARAM_FIFO3); }).find("type=6 while such param with type 5 already exists (max_size=0"),
    std::string::npos);
  // Taking the first continuation's name beforehand makes the sequence for "x" fail at i=0.
  g->addParam("x?+0", ANIM_PARAM_FLOAT);
  EXPECT_NE(fatal_of([&] { g->addInlinePtrParam("x", 12, ANIM_PARAM_FIFO3); }).find("cannot create sequence for inlineptr: i=0; size_bytes=12, name=x"),
    std::string::npos);
}

TEST(AnimationGraph, NamedNodesReplaceAndRootHoldsAReference)
{
  DObjectRef<AnimationGraph> g(new AnimationGraph);
  DObjectRef<IAnimBlendNode> first(new IAnimBlendNode), second(new IAnimBlendNode);
  EXPECT_EQ(g->registerBlendNode(first.get(), "idle"), 0);
  EXPECT_EQ(g->registerBlendNode(second.get(), "walk"), 1);
  // One reference belongs to the local holder and one to the graph.
  EXPECT_EQ(first->getRefCount(), 2);
  // Registering under a used name keeps id 0, swaps the node and gives up the graph's reference to
  // the old one. The second node now stands under both names.
  EXPECT_EQ(g->registerBlendNode(second.get(), "idle"), 0);
  EXPECT_EQ(first->getRefCount(), 1);
  EXPECT_EQ(g->getBlendNode("idle"), second.get());
  EXPECT_EQ(g->getBlendNode("Idle"), nullptr);
  EXPECT_STREQ(g->getBlendNodeName(second.get()), "walk"); // the highest id
  EXPECT_EQ(g->getBlendNodeName(first.get()), nullptr);
  g->setRoot(first.get());
  EXPECT_EQ(first->getRefCount(), 2);
  g->setRoot(nullptr);
  EXPECT_EQ(first->getRefCount(), 1);
}

TEST(AnimationGraph, LeafSlotsAreReusedLowestFirst)
{
  DObjectRef<AnimationGraph> g(new AnimationGraph);
  AnimBlendNodeLeaf *leaves[5];
  for (int i = 0; i < 5; i++)
  {
    // The constructor registers the leaf with the graph, which holds the sole reference. The test
    // must not delete it.
    leaves[i] = new AnimBlendNodeStillLeaf(*g, nullptr, 0);
    EXPECT_EQ(leaves[i]->leafIndex, i);
    EXPECT_EQ(leaves[i]->getRefCount(), 1); // the graph's
  }
  g->buildBlendState();
  EXPECT_TRUE(g->blender.built);
  // This drops the last reference to leaves[2], so that pointer must not be used afterwards.
  // Removing a leaf keeps the built blend state, while adding one below invalidates it.
  g->unregisterLeaf(2, leaves[2]);
  EXPECT_TRUE(g->blender.built);
  AnimBlendNodeLeaf *again = new AnimBlendNodeStillLeaf(*g, nullptr, 0);
  EXPECT_EQ(again->leafIndex, 2);
  EXPECT_FALSE(g->blender.built);
  int code = 0;
  EXPECT_NE(fatal_of([&] { g->unregisterLeaf(7, again); }, &code).find("invalid id=7"), std::string::npos);
  // Slot 1 is valid but holds a different leaf, so the id and the pointer must agree before
  // anything is removed.
  EXPECT_NE(fatal_of([&] { g->unregisterLeaf(1, again); }).find("(bnl[1]="), std::string::npos);
  EXPECT_EQ(code, -1);
}

TEST(AnimationGraph, ClassIdsAnswerTheirOwnLine)
{
  DObjectRef<AnimationGraph> g(new AnimationGraph);
  EXPECT_TRUE(g->isSubOf(ANIMATION_GRAPH_CID));
  // The graph does not answer to its base class's id, so a check against DObject::classId fails
  // even though the cast would be valid.
  EXPECT_FALSE(g->isSubOf(DObject::classId));
  EXPECT_STREQ(g->getClassName(), "AnimationGraph");
  DObjectRef<IAnimBlendNode> plain(new IAnimBlendNode);
  EXPECT_TRUE(plain->isSubOf(ANIM_PLAIN_NODE_CID));
  EXPECT_TRUE(plain->isSubOf(ANIM_BLEND_NODE_CID));
  EXPECT_FALSE(plain->isSubOf(ANIM_LEAF_CID));
  struct Case
  {
    AnimBlendNodeLeaf *leaf;
    unsigned id;
  } cases[] = {{new AnimBlendNodeContinuousLeaf(*g, nullptr, "t1"), ANIM_CONTINUOUS_LEAF_CID},
    {new AnimBlendNodeSingleLeaf(*g, nullptr, "t2"), ANIM_SINGLE_LEAF_CID}, {new AnimBlendNodeStillLeaf(*g, nullptr, 0), ANIM_STILL_LEAF_CID},
    {new AnimBlendNodeParametricLeaf(*g, nullptr, "p"), ANIM_PARAMETRIC_LEAF_CID}};
  for (const Case &c : cases)
  {
    EXPECT_TRUE(c.leaf->isSubOf(c.id));
    EXPECT_TRUE(c.leaf->isSubOf(ANIM_LEAF_CID));
    EXPECT_TRUE(c.leaf->isSubOf(ANIM_BLEND_NODE_CID));
    EXPECT_FALSE(c.leaf->isSubOf(ANIM_PLAIN_NODE_CID));
    // The leaf kinds share one class name, so isSubOf() is the way to tell them apart.
    EXPECT_STREQ(c.leaf->getClassName(), "AnimBlendNodeLeaf");
  }
  EXPECT_FALSE(cases[0].leaf->isSubOf(ANIM_SINGLE_LEAF_CID));
  EXPECT_FALSE(cases[1].leaf->isSubOf(ANIM_CONTINUOUS_LEAF_CID));
}

TEST(AnimationGraph, ResetReachesNamedNodesOnly)
{
  // Counts through a pointer to the caller's integer, so the total can be read without access to
  // the node.
  struct Counting : IAnimBlendNode
  {
    int *resets;
    explicit Counting(int *r) : resets(r) {}
    void resetState(IAnimGraphState &) override { ++*resets; }
  };
  int named = 0, unnamed = 0;
  DObjectRef<AnimationGraph> g(new AnimationGraph);
  g->registerBlendNode(new Counting(&named), "a");
  DObjectRef<IAnimBlendNode> loose(new Counting(&unnamed));
  // Being the root is not enough to be reset: the walk goes over the named nodes, and this one was
  // never registered under a name.
  g->setRoot(loose.get());
  AnimGraphState state(*g);
  g->resetBlendNodes(state);
  // Exactly 1 also shows that constructing the state did not reset the node by itself.
  EXPECT_EQ(named, 1);
  EXPECT_EQ(unnamed, 0);
}
