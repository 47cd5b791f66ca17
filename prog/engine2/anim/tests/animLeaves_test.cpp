// Leaves: key ranges and rates, end interrupts, parametric keys and named ranges.
#include "animTestUtil.h"
#include <anim/mvu_animBlendNodeLeaf.h>
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphState.h>
#include <dataBlock/mvu_dataBlock.h>
#include <testing/mvu_testing.h>

namespace
{
// Records what it is told and returns a preset answer, which a single leaf uses to decide how its
// end is handled.
struct Receiver : IAnimIrqReceiver
{
  int answer = 0;
  std::vector<int> types;
  std::vector<intptr_t> nodes;
  int irq(int type, intptr_t node, intptr_t, intptr_t) override
  {
    types.push_back(type);
    nodes.push_back(node);
    return answer;
  }
};

DObjectRef<AnimData> labelled_clip()
{
  AnimWriterClip c;
  // The labels are the keys the tests count with: "start" to "end" spans 30 keys, "a" to "b" spans
  // 101, and "sync" lies in the middle of the first range.
  c.notes = {{"start", 0}, {"end", 29}, {"a", 100}, {"b", 200}, {"sync", 15}};
  c.track(ANIM_KIND_POINT3, CHANNEL_POS, "n").point3(0, {0, 0, 0});
  return load_clip(c);
}

struct LeafFixture : ::testing::Test
{
  ~LeafFixture() noexcept override {} // the counted holders below may not throw here
  DObjectRef<AnimationGraph> graph{new AnimationGraph};
  DObjectRef<AnimData> clip = labelled_clip();
  Receiver receiver;
  // Indexed by leafIndex. Blending adds to these values and does not clear them, so two calls in
  // one test accumulate.
  float weights[8] = {};
  // The returned pointer is not an owner: the graph holds the reference, and the leaf lives as
  // long as it stays registered there.
  template <class Leaf>
  Leaf *make(const char *param)
  {
    return new Leaf(*graph, clip.get(), param);
  }
};
} // namespace

TEST_F(LeafFixture, RangesCountBothEndsAndMayRunBackward)
{
  AnimBlendNodeContinuousLeaf *leaf = make<AnimBlendNodeContinuousLeaf>("t");
  // The span counts both ends and carries the direction: 10 to 20 is 11, 20 to 10 is -11, and a
  // single key counts as -1. The rate is span / seconds. The offset is truncated toward zero, so
  // half of 11 keys moves 5 and gives 15 either way. Times past the end wrap: 1.5 s at 30 keys per
  // second is 45, which becomes key 15.
  struct Case
  {
    int start, end;
    float seconds;
    int span;
    float rate;
    float t;
    int key;
  } cases[] = {{10, 20, 1.0f, 11, 11.0f, 0.5f, 15}, {20, 10, 1.0f, -11, -11.0f, 0.5f, 15}, {20, 10, 1.0f, -11, -11.0f, 0.0f, 20},
    {5, 5, 2.0f, -1, -0.5f, 1.0f, 5}, {0, 29, 1.0f, 30, 30.0f, 1.5f, 15}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.start * 100 + c.end);
    leaf->setRange(c.start, c.end, c.seconds);
    EXPECT_EQ(leaf->keySpan, c.span);
    EXPECT_FLOAT_EQ(leaf->rate, c.rate);
    EXPECT_EQ(leaf->currentKey, c.start);
    EXPECT_EQ(leaf->keyAt(c.t), c.key);
  }
  // A duration this close to 0 is a fatal error, since the span is divided by it to get the rate.
  EXPECT_NE(mvu::fatal_text_of([&] { leaf->setRange(0, 10, 0.00005f); }).find("incorrect anim time=0.00005"), std::string::npos);
  leaf->setRangeByLabels("start", "end", 2.0f);
  EXPECT_EQ(leaf->keySpan, 30);
  EXPECT_FLOAT_EQ(leaf->rate, 15.0f);
  leaf->setSyncOffsetByLabel("sync");
  // The offset is stored in seconds: key 15 at 15 keys per second is 1.0. It depends on the rate,
  // so the range is set first.
  EXPECT_FLOAT_EQ(leaf->syncOffset, 1.0f);
}

TEST_F(LeafFixture, ContinuousEndInterruptWrapsOnce)
{
  AnimBlendNodeContinuousLeaf *leaf = make<AnimBlendNodeContinuousLeaf>("t");
  leaf->setRange(0, 29, 1.0f); // ends at 1 - 1.5 / 30 = 0.95
  leaf->setEoaIrq(true);
  AnimGraphState state(*graph);
  state.setIrqReceiver(&receiver);
  // The timer is past the end at 0.95 but still short of the full second. Wrapping subtracts the
  // whole duration, 0.96 - 1.0, and so leaves it slightly negative.
  state.setParamFloat(leaf->timerParam, 0.96f);
  leaf->buildBlendingList(state, 0.5f, weights);
  ASSERT_EQ(receiver.types, std::vector<int>{ANIM_IRQ_WRAP});
  EXPECT_EQ(receiver.nodes[0], reinterpret_cast<intptr_t>(leaf));
  EXPECT_NEAR(state.getParamFloat(leaf->timerParam), -0.04f, 1e-6f);
  EXPECT_EQ(leaf->currentKey, -1); // truncate(-0.04 * 30) keeps its sign
  EXPECT_FLOAT_EQ(weights[leaf->leafIndex], 0.5f);
  // The wrapped timer is below the end again, so no second interrupt comes, while the weight adds
  // up to 0.5 + 0.5.
  leaf->buildBlendingList(state, 0.5f, weights);
  EXPECT_EQ(receiver.types.size(), 1u);
  EXPECT_FLOAT_EQ(weights[leaf->leafIndex], 1.0f);
  // A paused timer never wraps.
  state.setParamFloat(leaf->timerParam, 2.0f);
  state.setParamFlags(leaf->timerParam, ANIM_PARAM_PAUSED, ANIM_PARAM_PAUSED);
  leaf->buildBlendingList(state, 0.5f, weights);
  EXPECT_EQ(receiver.types.size(), 1u);
}

TEST_F(LeafFixture, SingleLeafEndFollowsTheHandlersAnswer)
{
  struct Case
  {
    // Answer 1 rewinds by a full duration, 1.2 - 1.0 = 0.2, and plays on. Answer 3 holds the timer
    // at the end, 0.95, without pausing it. The others, including the unknown 7, stop at 0.95 and
    // pause.
    int answer;
    float timer;
    bool paused;
  } cases[] = {{0, 0.95f, true}, {1, 0.2f, false}, {2, 0.95f, true}, {3, 0.95f, false}, {7, 0.95f, true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.answer);
    AnimBlendNodeSingleLeaf *leaf = make<AnimBlendNodeSingleLeaf>("single");
    leaf->setRange(0, 29, 1.0f);
    AnimGraphState state(*graph);
    Receiver r;
    r.answer = c.answer;
    state.setIrqReceiver(&r);
    state.setParamFloat(leaf->timerParam, 1.2f);
    float w[8] = {};
    leaf->buildBlendingList(state, 1.0f, w);
    EXPECT_EQ(r.types, std::vector<int>{ANIM_IRQ_END});
    EXPECT_NEAR(state.getParamFloat(leaf->timerParam), c.timer, 1e-6f);
    EXPECT_EQ(state.getParamFlags(leaf->timerParam, ANIM_PARAM_PAUSED) != 0, c.paused);
    EXPECT_EQ(w[leaf->leafIndex], 1.0f); // it keeps contributing at its position
    EXPECT_EQ(leaf->currentKey, leaf->keyAt(c.timer));
    // Gives the slot back and drops the graph's reference, so the leaf must not be touched after
    // this line.
    graph->unregisterLeaf(leaf->leafIndex, leaf);
  }
}

TEST_F(LeafFixture, StoppedSingleLeafRestartsOnEnter)
{
  AnimBlendNodeSingleLeaf *leaf = make<AnimBlendNodeSingleLeaf>("single");
  leaf->setRange(0, 29, 1.0f);
  leaf->setSyncOffsetByLabel("sync");
  AnimGraphState state(*graph);
  state.setParamFloat(leaf->timerParam, 3.0f);
  leaf->buildBlendingList(state, 1.0f, weights); // no receiver: answer 0, stays paused
  // The pause flag keeps the timer at the end even though time moves on.
  state.advance(0.5f);
  EXPECT_NEAR(state.getParamFloat(leaf->timerParam), 0.95f, 1e-6f);
  // Entering with a restart clears the pause and puts the timer at the sync point: key 15 at 30
  // keys per second is 0.5 s.
  leaf->onEnter(state, true);
  EXPECT_EQ(state.getParamFlags(leaf->timerParam, ANIM_PARAM_PAUSED), 0);
  EXPECT_FLOAT_EQ(state.getParamFloat(leaf->timerParam), 0.5f);
  // At key 15 the leaf is at its sync point; from key 3 it is 12 keys away.
  EXPECT_NEAR(leaf->timeToSync(state, 0), 0.0f, 1e-5f);
  state.setParamFloat(leaf->timerParam, 0.1f);
  // The distance is (15 - 3) / 30 = 0.4 s.
  EXPECT_NEAR(leaf->timeToSync(state, 0), 0.4f, 1e-5f);
  EXPECT_NEAR(leaf->tellRel(state), 0.1f, 1e-6f);
  leaf->seekRel(state, 0.5f);
  EXPECT_FLOAT_EQ(state.getParamFloat(leaf->timerParam), 0.5f);
}

TEST_F(LeafFixture, AdditiveLeafComputesItsKeyButAddsNoWeight)
{
  AnimBlendNodeContinuousLeaf *leaf = make<AnimBlendNodeContinuousLeaf>("t");
  leaf->setRange(0, 29, 1.0f);
  leaf->setAdditive(true);
  AnimGraphState state(*graph);
  state.setParamFloat(leaf->timerParam, 0.5f);
  leaf->buildBlendingList(state, 1.0f, weights);
  EXPECT_EQ(leaf->currentKey, 15);
  // The key is up to date for whoever samples the leaf, but the normal weight list stays
  // untouched.
  EXPECT_EQ(weights[leaf->leafIndex], 0.0f);
}

TEST_F(LeafFixture, ParametricLeafMapsItsParameterToAKey)
{
  AnimBlendNodeParametricLeaf *leaf = make<AnimBlendNodeParametricLeaf>("p");
  leaf->setRangeByLabels("a", "b", 0.0f, 1.0f); // keys 100 .. 200, span 101
  AnimGraphState state(*graph);
  // The key is 100 + truncate(p * 101), so 0.25 gives 100 + 25. With looping, 1.25 and -0.75 both
  // wrap to 0.25. Without it p is clamped to 0 .. 1, and the upper limit gives 100 + 101 = 201.
  struct Case
  {
    bool looping;
    float p;
    int key;
  } cases[] = {{true, 0.25f, 125}, {true, 1.25f, 125}, {true, -0.75f, 125}, {false, 1.25f, 201}, {false, -3.0f, 100}, {false, 0.5f, 150}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.p);
    leaf->setLooping(c.looping);
    state.setParamFloat(leaf->paramId, c.p);
    leaf->buildBlendingList(state, 1.0f, weights);
    EXPECT_EQ(leaf->currentKey, c.key);
  }
  // The parameter is scaled before it is mapped: 0.25 * 2 + 0 = 0.5, which is key 150.
  leaf->setMulAdd(2.0f, 0.0f);
  state.setParamFloat(leaf->paramId, 0.25f);
  leaf->buildBlendingList(state, 1.0f, weights);
  EXPECT_EQ(leaf->currentKey, 150);
}

TEST_F(LeafFixture, NamedRangesSpanRelativePartsOfLabelledRanges)
{
  DataBlock labels;
  DataBlock *step = labels.addNewBlock("step");
  step->addStr("start", "a");
  step->addStr("end", "b");
  // The range starts halfway from key 100 to key 200; with no relative end given, it runs to the
  // end label.
  step->addReal("relative_start", 0.5f);
  // A block without labels still gets its name an id in the graph, but adds no range to the leaf.
  labels.addNewBlock("unused");
  AnimBlendNodeContinuousLeaf *leaf = make<AnimBlendNodeContinuousLeaf>("t");
  leaf->setRange(100, 200, 101.0f / 30); // 30 keys per second
  leaf->setNamedRanges(&labels);
  const int stepId = graph->rangeNames.getNameId("step");
  EXPECT_GE(graph->rangeNames.getNameId("unused"), 0);
  ASSERT_EQ(leaf->namedRanges.size(), 1);
  EXPECT_EQ(leaf->namedRanges[0].startKey, 150);
  EXPECT_EQ(leaf->namedRanges[0].endKey, 200);
  AnimGraphState state(*graph);
  state.setParamFloat(leaf->timerParam, 2.0f); // key 160
  EXPECT_TRUE(leaf->isInNamedRange(state, stepId));
  state.setParamFloat(leaf->timerParam, 1.0f); // key 130
  EXPECT_FALSE(leaf->isInNamedRange(state, stepId));
  // A failed name lookup gives -1, and that id must match no range.
  EXPECT_FALSE(leaf->isInNamedRange(state, -1));
  leaf->setNamedRanges(nullptr);
  EXPECT_EQ(leaf->namedRanges.size(), 0);
}

TEST_F(LeafFixture, ResetLinksTheTimeScale)
{
  graph->addParam("zero", ANIM_PARAM_FLOAT); // id 0 is never a time scale
  AnimBlendNodeContinuousLeaf *leaf = make<AnimBlendNodeContinuousLeaf>("t");
  leaf->setTimeScaleParam("scale");
  AnimGraphState state(*graph);
  // The link between timer and scale is kept per state and is made by the reset. The reset also
  // leaves the scale at 1, so the timer runs at normal speed.
  leaf->resetState(state);
  EXPECT_EQ(state.getTimerSpeedParam(leaf->timerParam), leaf->timeScaleParam);
  EXPECT_EQ(state.getParamFloat(leaf->timeScaleParam), 1.0f);
  leaf->setTimeScaleParam(nullptr);
  // Clearing the parameter on the leaf reaches the state at this reset; 0 then means that no scale
  // is linked.
  leaf->resetState(state);
  EXPECT_EQ(state.getTimerSpeedParam(leaf->timerParam), 0);
}

TEST_F(LeafFixture, StillLeafHoldsItsKey)
{
  AnimBlendNodeStillLeaf *leaf = new AnimBlendNodeStillLeaf(*graph, clip.get(), 42);
  AnimGraphState state(*graph);
  leaf->buildBlendingList(state, 0.3f, weights);
  EXPECT_EQ(leaf->currentKey, 42);
  EXPECT_FLOAT_EQ(weights[leaf->leafIndex], 0.3f);
  EXPECT_EQ(leaf->getDuration(state), 0.0f);
  // After this call the leaf holds no animation, although it was built with a clip.
  leaf->reservedHook();
  EXPECT_FALSE(leaf->anim);
}
