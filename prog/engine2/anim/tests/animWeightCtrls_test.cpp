// Controllers that weight their children: linear, linearPoly, hub, randomSwitch and directSync.
#include "animCtrlTestUtil.h"
#include "animTestUtil.h"
#include <anim/mvu_animBlendCtrl.h>
#include <anim/mvu_animBlendNodeLeaf.h>
#include <ioSys/mvu_memIo.h>
#include <math/mvu_random.h>
#include <set>

// Child a covers 0 to 2 and b covers 1 to 3. Inside the overlap b's weight grows from 0 to 1: at
// 1.1 it is (1.1 - 1) / (2 - 1) = 0.1 and a has the remaining 0.9. Where one range applies, that
// child gets 1; at 4, outside both, the weights are all 0.
TEST_F(CtrlFixture, LinearSplitsOverlappingRanges)
{
  DObjectRef<AnimBlendCtrlLinear> lin(new AnimBlendCtrlLinear(*graph, "v"));
  lin->addChild(a.get(), 0, 2);
  lin->addChild(b.get(), 1, 3);
  AnimGraphState s(*graph);
  struct Case
  {
    float v;
    std::vector<float> want;
  } cases[] = {{1.5f, {0.5f, 0.5f, 0}}, {1.1f, {0.9f, 0.1f, 0}}, {2.5f, {0, 1, 0}}, {0.5f, {1, 0, 0}}, {4, {0, 0, 0}}};
  for (const Case &k : cases)
  {
    s.setParamFloat(lin->paramId, k.v);
    expect_weights(blend(s, *lin), k.want);
  }
}

// Children are added out of order, at 3, 0 and 1, so the controller has to sort them. At 2,
// half-way between b at 1 and c at 3, both get 0.5. Unlike the linear controller, values beyond
// the ends stay on the end child: -5 gives a and 9 gives c.
TEST_F(CtrlFixture, LinearPolyInterpolatesBetweenSortedPoints)
{
  DObjectRef<AnimBlendCtrlLinearPoly> poly(new AnimBlendCtrlLinearPoly(*graph, "v"));
  poly->addChild(c.get(), 3);
  poly->addChild(a.get(), 0);
  poly->addChild(b.get(), 1);
  AnimGraphState s(*graph);
  poly->resetState(s);
  struct Case
  {
    float v;
    std::vector<float> want;
  } cases[] = {{2, {0, 0.5f, 0.5f}}, {-5, {1, 0, 0}}, {0.25f, {0.75f, 0.25f, 0}}, {9, {0, 0, 1}}};
  for (const Case &k : cases)
  {
    s.setParamFloat(poly->paramId, k.v);
    expect_weights(blend(s, *poly), k.want);
  }
  EXPECT_TRUE(poly->isAliasOf(s, c.get()));
}

TEST_F(CtrlFixture, HubWeightsArePerCharacterAndDisabledChildrenStillAlias)
{
  DObjectRef<AnimHubCtrl> hub(new AnimHubCtrl(*graph, "varhub"));
  hub->addChild(a.get(), true, 0.5f);
  hub->addChild(b.get(), false, 1.0f);
  hub->addChild(a.get(), true, 9.0f); // already a child: ignored
  // Without a name the hub makes no parameter: weightsParam stays -1 and the weights given to
  // addChild are used for every state. That is why it is blended below without a reset.
  DObjectRef<AnimHubCtrl> fixed(new AnimHubCtrl(*graph, nullptr));
  fixed->addChild(c.get(), true, 0.25f);
  AnimGraphState s1(*graph), s2(*graph);
  // The reset writes the default entries into the state's blob, which the test then edits for s2.
  hub->resetState(s1);
  hub->resetState(s2);
  expect_weights(blend(s1, *hub), {0.5f, 0, 0});
  EXPECT_TRUE(hub->isAliasOf(s1, b.get()));
  // The entries follow the blob's size field in the order the children were added: e[0] is a and
  // e[1] is b. Enabling b brings back its default weight of 1.
  AnimHubEntry *e = reinterpret_cast<AnimHubEntry *>(s2.getParamBlob(hub->weightsParam) + 1);
  e[1].enabled = 1;
  e[0].weight = 0.1f;
  expect_weights(blend(s2, *hub), {0.1f, 1, 0});
  expect_weights(blend(s1, *hub), {0.5f, 0, 0});
  expect_weights(blend(s1, *fixed), {0, 0, 0.25f});
  EXPECT_EQ(fixed->weightsParam, -1);
}

TEST_F(CtrlFixture, HubBlobTooShortFromAStreamFallsBackToDefaults)
{
  DObjectRef<AnimHubCtrl> hub(new AnimHubCtrl(*graph, "varhub"));
  hub->addChild(a.get(), true, 0.5f);
  hub->addChild(b.get(), true, 0.25f);
  AnimGraphState s(*graph);
  hub->resetState(s);
  MemorySaveStream out;
  s.save(out);
  std::vector<uint8_t> bytes = out.bytes();
  // The hub blob follows the global time record: shrink it to one entry.
  const size_t at = 8 + 4;
  // Two entries make 4 + 2 * 8 = 20 and one makes 4 + 8 = 12. Both fit in the low byte, so
  // changing that byte is enough.
  bytes[at] = 12;
  // The blob ends the stream, so cutting 8 bytes removes exactly the second entry and the stream
  // still agrees with its size field.
  bytes.resize(bytes.size() - 8);
  MemoryLoadStream in(bytes.data(), int(bytes.size()));
  s.load(in);
  expect_weights(blend(s, *hub), {0.5f, 0.25f, 0});
}

namespace
{
// The children a random switch plays on n restarts.
std::vector<int> picks(AnimBlendCtrlRandomSwitch &sw, AnimGraphState &s, int n)
{
  std::vector<int> out;
  for (int i = 0; i < n; i++)
  {
    // A restart makes the switch draw again. The state must have been reset before, as the choice
    // depends on what was played last.
    sw.onEnter(s, true);
    out.push_back(s.getParamInt(sw.currentParam));
  }
  return out;
}

// Length of the longest stretch of equal values, 0 for an empty list: {0, 0, 1} gives 2.
int longest_run(const std::vector<int> &v)
{
  int best = 0, run = 0;
  for (size_t i = 0; i < v.size(); i++)
  {
    run = i > 0 && v[i] == v[i - 1] ? run + 1 : 1;
    best = std::max(best, run);
  }
  return best;
}
} // namespace

TEST_F(CtrlFixture, RandomSwitchHonoursMaxRepeatAndFollowsTheSharedSeed)
{
  for (int maxRepeat : {0, 1, 2})
  {
    // The name differs per round because the graph is shared, so each switch has parameters of its
    // own.
    DObjectRef<AnimBlendCtrlRandomSwitch> sw(new AnimBlendCtrlRandomSwitch(*graph, ("rs" + std::to_string(maxRepeat)).c_str()));
    sw->addChild(a.get(), 1, maxRepeat);
    sw->addChild(b.get(), 1, maxRepeat);
    // Turns the weights into running sums of their shares: 1 and 1 become 0.5 and 1.0, and a draw
    // picks the child whose span it falls in.
    sw->finishChances(false);
    EXPECT_FLOAT_EQ(sw->children[0].chance, 0.5f);
    EXPECT_FLOAT_EQ(sw->children[1].chance, 1.0f);
    AnimGraphState s1(*graph), s2(*graph);
    sw->resetState(s1);
    sw->resetState(s2);
    random_seed = 12345;
    const std::vector<int> first = picks(*sw, s1, 300);
    // The generator is global and the first run has moved it on, so it is set back before the
    // second state draws.
    random_seed = 12345;
    EXPECT_EQ(picks(*sw, s2, 300), first);
    // maxRepeat counts plays after the first. With 0 the two children simply alternate.
    EXPECT_LE(longest_run(first), maxRepeat + 1);
    EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), 2u);
  }
}

TEST_F(CtrlFixture, RandomSwitchWhoseOnlyChanceIsTheRepeatedChildPlaysItAgain)
{
  DObjectRef<AnimBlendCtrlRandomSwitch> sw(new AnimBlendCtrlRandomSwitch(*graph, "rs"));
  // a may not repeat and b has no chance, so no draw can satisfy both rules. The repeat limit
  // gives way.
  sw->addChild(a.get(), 1, 0);
  sw->addChild(b.get(), 0, 0);
  sw->finishChances(false);
  AnimGraphState s(*graph);
  sw->resetState(s);
  random_seed = 1;
  EXPECT_EQ(picks(*sw, s, 3), (std::vector<int>{0, 0, 0})); // ends instead of drawing for ever
  expect_weights(blend(s, *sw), {1, 0, 0});
  EXPECT_EQ(a->entered, 3);
  // An index outside the children answers as the base node.
  s.setParamInt(sw->currentParam, 7);
  EXPECT_FLOAT_EQ(sw->getDuration(s), 1.0f);
  // The bad index is also cleared in the state, not just skipped for this call.
  EXPECT_EQ(s.getParamInt(sw->currentParam), -1);
}

TEST_F(CtrlFixture, DirectSyncFollowsItsLinkedLeafAndForgetsALoadedResolution)
{
  AnimWriterClip clip;
  clip.track(ANIM_KIND_POINT3, CHANNEL_POS, "n").point3(0, {0, 0, 0});
  DObjectRef<AnimData> data = load_clip(clip);
  // The graph's registration holds the reference to this leaf, so it needs no holder here.
  AnimBlendNodeContinuousLeaf *leaf = new AnimBlendNodeContinuousLeaf(*graph, data.get(), "::GlobalTime");
  leaf->setRange(0, 9, 1.0f);
  graph->registerBlendNode(leaf, "walk");
  DObjectRef<AnimDirectSyncCtrl> sync(new AnimDirectSyncCtrl(*graph, "varsync"));
  // a follows the leaf "walk" with offset 0.1 and scale 0.5, limited to 0 to 0.999: position 0.5
  // gives 0.1 + 0.5 * 0.5 = 0.35. No leaf is named "nothing", so b is neither seeked nor weighted.
  sync->addChild(a.get(), "walk", 0.1f, 0.5f, 0.0f, 0.999f);
  sync->addChild(b.get(), "nothing", 0, 1, 0, 1);
  graph->buildBlendState();
  AnimGraphState s(*graph);
  expect_weights(blend(s, *sync), {0, 0, 0}); // not attached yet
  sync->attach(graph.get(), s);
  s.setParamFloat(graph->globalTimeParam, 0.5f);
  float w[4] = {};
  leaf->buildBlendingList(s, 1, w); // key 5 of 10: relative position 0.5
  // No full blend runs here, so the weight that notify reads for the leaf is written by hand.
  graph->blender.weights[leaf->leafIndex] = 0.7f;
  sync->notify(s);
  EXPECT_FLOAT_EQ(a->seekPos, 0.35f);
  EXPECT_FLOAT_EQ(b->seekPos, -1);
  expect_weights(blend(s, *sync), {0.7f, 0, 0});
  MemorySaveStream out;
  s.save(out);
  AnimGraphState loaded(*graph);
  MemoryLoadStream in(out.bytes().data(), int(out.bytes().size()));
  loaded.load(in);
  expect_weights(blend(loaded, *sync), {0, 0, 0});
  // A loaded state knows its links only after attach, and the weights follow with the next notify.
  // The blender belongs to the graph, so the 0.7 is still there for the second state.
  sync->attach(graph.get(), loaded);
  sync->notify(loaded);
  expect_weights(blend(loaded, *sync), {0.7f, 0, 0});
  sync->detach(loaded);
  expect_weights(blend(loaded, *sync), {0, 0, 0});
  DObjectRef<AnimationGraph> other(new AnimationGraph);
  // Attaching to a graph without "walk" drops the link made earlier.
  sync->attach(other.get(), s);
  expect_weights(blend(s, *sync), {0, 0, 0});
}
