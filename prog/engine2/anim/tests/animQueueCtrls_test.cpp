// Controllers of timed transitions: fifo, fifo3, paramSwitch, BIS and blender.
#include "animCtrlTestUtil.h"
#include <anim/mvu_animBlendCtrl.h>

namespace
{
struct Receiver : IAnimIrqReceiver
{
  std::vector<int> types;
  int irq(int type, intptr_t, intptr_t, intptr_t) override
  {
    types.push_back(type);
    return 0;
  }
};

struct QueueFixture : CtrlFixture
{
  ~QueueFixture() noexcept override {}
  // The graph comes from the base class and is complete before this member is built on it.
  DObjectRef<AnimBlendCtrlFifo3> fifo3{new AnimBlendCtrlFifo3(*graph, "f3")};
  // Gives the live block inside the state, which later calls change. Tests copy it when they need
  // a snapshot.
  AnimFifo3Block &block(AnimGraphState &s) { return *s.getFifo3Block(fifo3->blockParam); }
  // Sets the clock directly, without the other work of advance().
  void at(AnimGraphState &s, float t) { s.setParamFloat(graph->globalTimeParam, t); }
};
} // namespace

TEST_F(QueueFixture, Fifo3SwitchBackAtThirtyPercentContinuesAtSeventy)
{
  AnimGraphState s(*graph);
  fifo3->enqueue(s, a.get(), 0);
  // The fade starts at time 0 and lasts 1 s, so at 0.3 the weights are 0.7 and 0.3.
  fifo3->enqueue(s, b.get(), 1.0f);
  at(s, 0.3f);
  expect_weights(blend(s, *fifo3), {0.7f, 0.3f, 0});
  fifo3->enqueue(s, b.get(), 0.2f); // the node fading in: nothing changes
  expect_weights(blend(s, *fifo3), {0.7f, 0.3f, 0});
  // The two nodes swap roles, and the new fade starts as if already 70% done so that no weight
  // jumps. With a length of 0.5 its start has to lie at 0.3 - 0.35 = -0.05.
  fifo3->enqueue(s, a.get(), 0.5f);
  const AnimFifo3Block after = block(s);
  EXPECT_EQ(after.node0, b.get());
  EXPECT_EQ(after.node1, a.get());
  EXPECT_FLOAT_EQ(after.morphTime, 0.5f);
  expect_weights(blend(s, *fifo3), {0.7f, 0.3f, 0});
}

TEST_F(QueueFixture, Fifo3SwitchBackAfterAZeroLengthFadeIsNoDivision)
{
  AnimGraphState s(*graph);
  AnimFifo3Block &b0 = block(s);
  // The block is filled by hand to get a fade of length 0 that still has two nodes.
  b0.node0 = a.get();
  b0.node1 = b.get();
  b0.count = 2;
  b0.morphTime = 0;
  b0.morphStart = 0;
  at(s, 0.4f);
  expect_weights(blend(s, *fifo3), {0, 1, 0}); // a finished fade
  fifo3->enqueue(s, a.get(), 0.5f);
  // The finished fade left b at full weight, so the way back starts at 0% and its start is the
  // current time.
  const AnimFifo3Block after = block(s);
  EXPECT_FLOAT_EQ(after.morphStart, 0.4f);
  expect_weights(blend(s, *fifo3), {0, 1, 0});
}

TEST_F(QueueFixture, Fifo3WaitingNodeFadesInWhenTheFadeEnds)
{
  AnimGraphState s(*graph);
  fifo3->enqueue(s, a.get(), 0);
  EXPECT_EQ(a->entered, 0);
  fifo3->enqueue(s, b.get(), 0.5f);
  // The first two places are taken by the running fade, so c waits in the third with its own fade
  // time and is not entered yet.
  fifo3->enqueue(s, c.get(), 0.25f);
  EXPECT_EQ(c->entered, 0);
  // The first fade ends here: b moves to the front, and c moves up, is entered with a restart and
  // begins its 0.25 s fade.
  s.advance(0.5f);
  const AnimFifo3Block now = block(s);
  EXPECT_EQ(now.node0, b.get());
  EXPECT_EQ(now.node1, c.get());
  EXPECT_EQ(now.node2, nullptr);
  EXPECT_FLOAT_EQ(now.morphTime, 0.25f);
  EXPECT_EQ(c->entered, 1);
  EXPECT_TRUE(c->lastRestart);
  s.advance(0.25f);
  EXPECT_EQ(AnimFifo3Block(block(s)).count, 1);
  expect_weights(blend(s, *fifo3), {0, 0, 1});
  // With true the current node survives the reset; with false the queue ends up empty.
  fifo3->softReset(s, true);
  EXPECT_EQ(AnimFifo3Block(block(s)).node0, c.get());
  fifo3->softReset(s, false);
  EXPECT_EQ(AnimFifo3Block(block(s)).count, 0);
}

TEST_F(QueueFixture, FifoCrossFadesFromHeadToSecondEntry)
{
  DObjectRef<AnimBlendCtrlFifo> fifo(new AnimBlendCtrlFifo(*graph, "q"));
  AnimGraphState s(*graph);
  AnimFifoRecord &r = *s.getFifoRecord(fifo->fifoParam);
  // The record's entries hold counted references. Appending directly bypasses that count, so it is
  // raised by hand.
  a->addRef();
  b->addRef();
  r.entries.append({a.get(), 1.0f, 0, 0});
  r.entries.append({b.get(), 1.0f, 0.5f, 0});
  r.mode = 2;
  expect_weights(blend(s, *fifo), {1, 0, 0});
  s.advance(1.0f);
  s.advance(0.1f);
  EXPECT_EQ(r.mode, 3);
  // The fade runs from the step that switched the mode, so it is at 0.25 / 0.5, or half. Measured
  // from 1.0 s it would already be at 0.7.
  s.advance(0.25f);
  expect_weights(blend(s, *fifo), {0.5f, 0.5f, 0});
  r.entries.erase(1); // a damaged record: mode 3 with one entry blends nothing
  // Gives back the reference taken for b above, now that its entry is gone.
  b->delRef();
  expect_weights(blend(s, *fifo), {0, 0, 0});
}

TEST_F(QueueFixture, ParamSwitchKeepsItsSelectionPerCharacter)
{
  DObjectRef<AnimBlendCtrlParamSwitch> ps(new AnimBlendCtrlParamSwitch(*graph, "speed"));
  // Without a morph time a switch shows in full at the next blend.
  ps->morphTime = 0;
  ps->addChild(a.get(), 0, 1);
  ps->addChild(b.get(), 1, 2);
  AnimGraphState s1(*graph), s2(*graph);
  ps->resetState(s1);
  ps->resetState(s2);
  s1.setParamFloat(ps->switchParam, 0.5f);
  s2.setParamFloat(ps->switchParam, 0.5f);
  expect_weights(blend(s1, *ps), {1, 0, 0});
  expect_weights(blend(s2, *ps), {1, 0, 0}); // the other character switches too
  // The selection lives in the state and not in the shared controller, so moving one character to
  // b leaves the other on a.
  s1.setParamFloat(ps->switchParam, 1.5f);
  expect_weights(blend(s1, *ps), {0, 1, 0});
  expect_weights(blend(s2, *ps), {1, 0, 0});
  s1.setParamFloat(ps->switchParam, 2.5f); // no range: the last selection plays on
  expect_weights(blend(s1, *ps), {0, 1, 0});
}

TEST_F(QueueFixture, BisRoutesByMaskedBits)
{
  DObjectRef<AnimBISCtrl> bis(new AnimBISCtrl(*graph, "mask", 0x3, 0x1));
  bis->setNodes(a.get(), b.get(), 0, 0);
  bis->setFifo(fifo3.get());
  AnimGraphState s(*graph);
  // The bits under mask 3 are compared with 1: 5 & 3 = 1 goes to the first node like 1 itself,
  // while 0, 2 and 3 go to the second.
  for (int v : {1, 5, 0, 2, 3})
  {
    s.setParamInt(bis->maskParam, v);
    // The controller adds no weight itself. It only queues the chosen node in fifo3, so it has to
    // be blended before the fifo.
    expect_weights(blend(s, *bis), {0, 0, 0});
    expect_weights(blend(s, *fifo3), v == 1 || v == 5 ? std::vector<float>{1, 0, 0} : std::vector<float>{0, 1, 0});
  }
}

TEST_F(QueueFixture, BlenderFadesOnItsTimerAndInterruptsOnce)
{
  DObjectRef<AnimBlendCtrlBlender> bl(new AnimBlendCtrlBlender(*graph, "t"));
  bl->setNode(0, a.get());
  bl->setNode(1, b.get());
  bl->setNode(2, c.get()); // ignored
  bl->setDuration(2);
  bl->setMorph(0.5f);
  AnimGraphState s(*graph);
  Receiver r;
  s.setIrqReceiver(&r);
  // The morph takes 0.5 s of the 2 s duration, so a timer of 0.25 is halfway through it.
  s.setParamFloat(bl->timerParam, 0.25f);
  expect_weights(blend(s, *bl), {0.5f, 0.5f, 0});
  s.setParamFloat(bl->timerParam, 1.0f);
  expect_weights(blend(s, *bl), {0, 1, 0});
  EXPECT_FLOAT_EQ(bl->tellRel(s), 0.5f);
  // Past the duration nothing is blended. The second call must not repeat the interrupt, and the
  // relative position stops at 1, although 2.1 / 2 is more.
  s.setParamFloat(bl->timerParam, 2.1f);
  expect_weights(blend(s, *bl), {0, 0, 0});
  expect_weights(blend(s, *bl), {0, 0, 0});
  EXPECT_EQ(r.types, (std::vector<int>{ANIM_IRQ_END}));
  EXPECT_FLOAT_EQ(bl->tellRel(s), 1.0f);
  bl->onEnter(s, true);
  EXPECT_EQ(s.getParamFloat(bl->timerParam), 0.0f);
  // Entering is passed on to both children, once each.
  EXPECT_EQ(a->entered + b->entered, 2);
  EXPECT_TRUE(bl->isAliasOf(s, b.get()));
  EXPECT_FALSE(bl->isAliasOf(s, nullptr));
}
