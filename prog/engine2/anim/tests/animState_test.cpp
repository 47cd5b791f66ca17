// The per-character state: timers, queues, snapshots and the save stream.
#include <anim/mvu_animGraph.h>
#include <anim/mvu_animGraphState.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>
#include <array>
#include <cstring>

namespace
{
using Nodes = std::array<IAnimBlendNode *, 3>;
// By value: the block's pointers are only 4-byte aligned.
Nodes nodes_of(const AnimFifo3Block &b) { return {b.node0, b.node1, b.node2}; }

// Each test gets a new graph with parameters of several kinds and three registered nodes. States
// are made in the tests, after the constructor has declared the parameters. Declaration order is
// also the order of the save stream, so inserting or moving a parameter breaks the byte offsets in
// DamagedStreamsAreRefused and the tail checks in BlockNodeNamesArePaddedToFourBytes.
struct StateFixture : ::testing::Test
{
  ~StateFixture() noexcept override {} // the counted holders below may not throw here
  DObjectRef<AnimationGraph> graph{new AnimationGraph};
  int time, speed, plain, paused, count, blob, fifo, block, pb;
  // The holders keep one reference per node and registration adds another, so a node that no queue
  // or snapshot holds has a count of 2. The tests below count from there.
  DObjectRef<IAnimBlendNode> walk{new IAnimBlendNode}, run{new IAnimBlendNode}, jump{new IAnimBlendNode};
  StateFixture()
  {
    // The graph has to know which timer is the global one: the queue and the transition block
    // measure their fades against it.
    time = graph->globalTimeParam = graph->addParam("::GlobalTime", ANIM_PARAM_TIMER);
    speed = graph->addParam("speed", ANIM_PARAM_FLOAT);
    plain = graph->addParam("plain", ANIM_PARAM_TIMER);
    paused = graph->addParam("paused", ANIM_PARAM_TIMER);
    count = graph->addParam("count", ANIM_PARAM_INT);
    // Sits between count and blob, yet the stream offsets used below leave no bytes for it.
    pb = graph->addInlinePtrParam("pb", 8, ANIM_PARAM_PB_DATA);
    blob = graph->addParam("blob", ANIM_PARAM_BLOB);
    fifo = graph->addParam("fifo", ANIM_PARAM_FIFO);
    // Has to stay the last parameter: two tests find its node names by counting back from the end
    // of the stream.
    block = graph->addInlinePtrParam("block", sizeof(AnimFifo3Block), ANIM_PARAM_FIFO3);
    graph->registerBlendNode(walk.get(), "walk");
    graph->registerBlendNode(run.get(), "run12"); // 5 characters: 3 bytes of padding
    graph->registerBlendNode(jump.get(), "jump");
  }
  // Appends straight to the queue, so it takes the reference that the state later gives back, and
  // it leaves the record's mode alone. Tests that need a mode set it themselves.
  void push(AnimGraphState &s, IAnimBlendNode *node, float wait, float morph = 0, int flags = 0)
  {
    node->addRef();
    s.getFifoRecord(fifo)->entries.append({node, wait, morph, flags});
  }
  AnimBlob *make_blob(const char *text)
  {
    // The size counts its own 4-byte field and no terminating zero: "hello" gives 4 + 5 = 9.
    const int32_t size = 4 + int32_t(strlen(text));
    AnimBlob *b = static_cast<AnimBlob *>(data_allocator->alloc(size));
    b->size = size;
    memcpy(b + 1, text, strlen(text));
    return b;
  }
  std::vector<uint8_t> saved(AnimGraphState &s)
  {
    MemorySaveStream out;
    s.save(out);
    return out.bytes();
  }
};
} // namespace

TEST_F(StateFixture, TimersAdvanceBySpeedUnlessPaused)
{
  AnimGraphState s(*graph);
  s.setTimerSpeedParam(plain, speed);
  s.setParamFloat(speed, 0.5f);
  // The flags come with a mask of the bits to change.
  s.setParamFlags(paused, ANIM_PARAM_PAUSED, ANIM_PARAM_PAUSED);
  // With speed at 0.5 the plain timer gains 0.2 * 0.5 = 0.1, while the global timer has no speed
  // parameter and gains the full 0.2.
  s.advance(0.2f);
  EXPECT_FLOAT_EQ(s.getParamFloat(time), 0.2f);
  EXPECT_FLOAT_EQ(s.getParamFloat(plain), 0.1f);
  EXPECT_EQ(s.getParamFloat(paused), 0.0f);
  EXPECT_EQ(s.getParamFloat(speed), 0.5f); // floats are not timers
  // The mask lets through just the low byte: 0xF0F2 under 0x00FF leaves 0xF2, and the high byte
  // stays zero.
  s.setParamFlags(paused, 0xF0F2, 0x00FF);
  EXPECT_EQ(s.getParamFlags(paused, 0xFFFF), 0xF2);
}

TEST_F(StateFixture, FifoSwitchesAfterWaitAndCrossFades)
{
  AnimGraphState s(*graph);
  AnimFifoRecord &f = *s.getFifoRecord(fifo);
  push(s, walk.get(), 0.1f);
  push(s, run.get(), 1.0f, 0.5f);
  // Mode 2 is a head waiting for its successor, 3 a running fade between the two, and 1 a single
  // entry left.
  f.mode = 2;
  s.advance(0.05f);
  EXPECT_NEAR(f.entries[0].wait, 0.05f, 1e-6f);
  // The head had 0.05 left and the step is 0.1, so the fade starts. Its wait becomes the 0.05 left
  // plus run's fade time of 0.5, hence 0.55, and morphStart takes the global time, 0.05 + 0.1 =
  // 0.15.
  s.advance(0.1f); // the head's time is up: the fade to run begins
  EXPECT_EQ(f.mode, 3);
  EXPECT_NEAR(f.entries[0].wait, 0.55f, 1e-6f);
  EXPECT_NEAR(f.morphStart, 0.15f, 1e-6f);
  s.advance(0.6f); // the fade is over: walk leaves the queue and its reference goes
  EXPECT_EQ(f.mode, 1);
  ASSERT_EQ(f.entries.size(), 1);
  EXPECT_EQ(f.entries[0].node, run.get());
  // Back to the holder and the graph: the queue has dropped the reference that push took.
  EXPECT_EQ(walk->getRefCount(), 2);
}

TEST_F(StateFixture, TransitionBlockMovesOnWhenTheFadeEnds)
{
  // Counts entries that ask for a restart; an entry without one adds 0.
  struct Entering : IAnimBlendNode
  {
    int entered = 0;
    void onEnter(IAnimGraphState &, bool restart) override { entered += restart; }
  };
  // Not registered in the graph, so this holder alone keeps the node alive. It is declared before
  // the state and therefore outlives it.
  DObjectRef<Entering> next(new Entering);
  AnimGraphState s(*graph);
  AnimFifo3Block &b = *s.getFifo3Block(block);
  // In order: three nodes, morphTime, nextMorphTime, count and morphStart. The nodes are stored
  // without taking references.
  b = {walk.get(), run.get(), next.get(), 0.5f, 0.25f, 2, 0.0f};
  // Global time 0.4 is still inside the first fade, which runs from 0 to 0.5, so nothing moves.
  s.advance(0.4f);
  EXPECT_EQ(nodes_of(b), Nodes({walk.get(), run.get(), next.get()}));
  // At 0.6 the first fade is over: the nodes shift down one place, nextMorphTime (0.25) becomes
  // morphTime, and the node that moves into second place is entered with a restart.
  s.advance(0.2f);
  EXPECT_EQ(nodes_of(b), Nodes({run.get(), next.get(), nullptr}));
  EXPECT_EQ(b.count, 2);
  EXPECT_FLOAT_EQ(b.morphTime, 0.25f);
  EXPECT_EQ(next->entered, 1);
  // At 0.9 the second fade of 0.25 has passed as well, which leaves a single node.
  s.advance(0.3f);
  EXPECT_EQ(nodes_of(b), Nodes({next.get(), nullptr, nullptr}));
  EXPECT_EQ(b.count, 1);
}

TEST_F(StateFixture, SnapshotsRestoreValuesAndQueues)
{
  AnimGraphState s(*graph);
  s.setParamInt(count, 7);
  push(s, walk.get(), 1.0f);
  s.setParamBlob(blob, make_blob("abc"));
  AnimGraphSnapshot *snap = s.saveSnapshot();
  EXPECT_EQ(walk->getRefCount(), 4); // the test, the graph, the state, the snapshot
  // Every kind of value is now changed in place. The blob is overwritten through the state's own
  // pointer, so getting "abc" back proves that the snapshot holds separate bytes.
  s.setParamInt(count, 9);
  s.getFifoRecord(fifo)->entries[0].wait = 5;
  memcpy(s.getParamBlob(blob) + 1, "xyz", 3);
  s.setParamFlags(fifo, ANIM_PARAM_PAUSED, ANIM_PARAM_PAUSED);
  s.restoreSnapshot(snap);
  EXPECT_EQ(s.getParamInt(count), 7);
  ASSERT_EQ(s.getFifoRecord(fifo)->entries.size(), 1);
  EXPECT_EQ(s.getFifoRecord(fifo)->entries[0].wait, 1.0f);
  // Restoring swaps the queue's entries without gaining or losing a reference: the snapshot still
  // has its own until freeSnapshot.
  EXPECT_EQ(walk->getRefCount(), 4);
  EXPECT_EQ(memcmp(s.getParamBlob(blob) + 1, "abc", 3), 0);
  EXPECT_EQ(s.getParamFlags(fifo, ANIM_PARAM_PAUSED), ANIM_PARAM_PAUSED); // a queue's flags stay
  s.freeSnapshot(snap);
  EXPECT_EQ(walk->getRefCount(), 3);
  // Null is accepted by both calls, so a caller without a snapshot needs no test.
  s.restoreSnapshot(nullptr);
  s.freeSnapshot(nullptr);
}

TEST_F(StateFixture, SaveAndLoadRoundTrip)
{
  AnimGraphState s(*graph);
  s.setParamFloat(speed, 2.5f);
  s.setParamInt(count, -3);
  s.setTimerSpeedParam(plain, speed);
  s.setParamFloat(plain, 4.0f);
  s.setParamFlags(paused, ANIM_PARAM_PAUSED, ANIM_PARAM_PAUSED);
  s.setParamBlob(blob, make_blob("hello"));
  push(s, walk.get(), 0.5f, 0.25f, ANIM_FIFO_SYNC);
  push(s, jump.get(), 1.5f);
  s.getFifoRecord(fifo)->mode = 2;
  s.getFifoRecord(fifo)->morphStart = 3.0f;
  *s.getFifo3Block(block) = {run.get(), nullptr, jump.get(), 0.5f, 0.75f, 2, 1.25f};
  const std::vector<uint8_t> bytes = saved(s);

  AnimGraphState t(*graph);
  // The target starts with a longer queue than the saved one, three entries against two, so load
  // has to replace entries and also drop a surplus.
  push(t, run.get(), 9);
  push(t, run.get(), 9);
  push(t, run.get(), 9);
  // Holder, graph and three queue entries make 5. The block of s names run too but adds nothing,
  // as blocks do not count their nodes.
  EXPECT_EQ(run->getRefCount(), 5);
  MemoryLoadStream in(bytes.data(), int(bytes.size()));
  t.load(in);
  // Load must consume exactly what save wrote, or whatever follows in a larger stream would be
  // read from the wrong place.
  EXPECT_EQ(in.tell(), int(bytes.size()));
  EXPECT_EQ(run->getRefCount(), 2); // the entries replaced and the two extra released
  EXPECT_EQ(t.getParamFloat(speed), 2.5f);
  EXPECT_EQ(t.getParamInt(count), -3);
  EXPECT_EQ(t.getTimerSpeedParam(plain), speed);
  EXPECT_EQ(t.getParamFloat(plain), 4.0f);
  EXPECT_EQ(t.getParamFlags(paused, ANIM_PARAM_PAUSED), ANIM_PARAM_PAUSED);
  ASSERT_EQ(t.getParamBlob(blob)->size, 9);
  EXPECT_EQ(memcmp(t.getParamBlob(blob) + 1, "hello", 5), 0);
  const AnimFifoRecord &f = *t.getFifoRecord(fifo);
  ASSERT_EQ(f.entries.size(), 2);
  EXPECT_EQ(f.entries[0].node, walk.get());
  EXPECT_EQ(f.entries[0].wait, 0.5f);
  EXPECT_EQ(f.entries[0].morphTime, 0.25f);
  EXPECT_EQ(f.entries[0].flags, ANIM_FIFO_SYNC);
  EXPECT_EQ(f.entries[1].node, jump.get());
  EXPECT_EQ(f.mode, 2);
  EXPECT_EQ(f.morphStart, 3.0f);
  const AnimFifo3Block &b = *t.getFifo3Block(block);
  EXPECT_EQ(nodes_of(b), Nodes({run.get(), nullptr, jump.get()}));
  EXPECT_EQ(b.count, 2);
  EXPECT_EQ(b.morphStart, 1.25f);
  EXPECT_EQ(b.morphTime, 0.5f);
  EXPECT_EQ(b.nextMorphTime, 0.75f);
  // Saving the loaded state again compares the whole stream, including fields that have no check
  // of their own above.
  EXPECT_EQ(saved(t), bytes);
}

TEST_F(StateFixture, BlockNodeNamesArePaddedToFourBytes)
{
  // The tail is a 4-byte presence mark, the 4-byte name length and the letters, then zeros up to a
  // multiple of 4. "run12" stores length 5, not 8, followed by 3 zeros.
  struct Case
  {
    IAnimBlendNode *node;
    std::vector<uint8_t> tail;
  } cases[] = {
    {walk.get(), {1, 0, 0, 0, 4, 0, 0, 0, 'w', 'a', 'l', 'k'}},
    {run.get(), {1, 0, 0, 0, 5, 0, 0, 0, 'r', 'u', 'n', '1', '2', 0, 0, 0}},
  };
  for (const Case &c : cases)
  {
    AnimGraphState s(*graph);
    s.getFifo3Block(block)->node2 = c.node;
    const std::vector<uint8_t> bytes = saved(s);
    ASSERT_GE(bytes.size(), c.tail.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - c.tail.size(), bytes.end()), c.tail);
  }
}

TEST_F(StateFixture, SavingAQueueNodeWithoutNameIsFatal)
{
  AnimGraphState s(*graph);
  DObjectRef<IAnimBlendNode> stranger(new IAnimBlendNode);
  push(s, stranger.get(), 1);
  EXPECT_NE(mvu::fatal_text_of([&] { saved(s); }).find("exception: IGenSave::SaveException(\"FIFO node not from AnimGraph\", cb.tell())"),
    std::string::npos);
  // Once the entry is null the state can no longer release the node, so the reference taken by
  // push is given back by hand.
  s.getFifoRecord(fifo)->entries[0].node = nullptr;
  stranger->delRef();
  EXPECT_NE(mvu::fatal_text_of([&] { saved(s); }).find("\"null FIFO node\""), std::string::npos);
}

TEST_F(StateFixture, DamagedStreamsAreRefused)
{
  AnimGraphState s(*graph);
  push(s, walk.get(), 1);
  *s.getFifo3Block(block) = {walk.get(), nullptr, nullptr, 0, 0, 1, 0};
  const std::vector<uint8_t> good = saved(s);
  // Layout: 5 plain records of 8 bytes, the blob (flags, speed, size 4), then the queue.
  const size_t blobSize = 5 * 8 + 4, entries = blobSize + 4 + 4, firstName = entries + 4 + 2;
  // Each case overwrites bytes in place and keeps the stream's length, so the error comes from the
  // damaged value and not from a short read. The two name cases change one letter: "walk" becomes
  // "Walk" or "Jalk", and the lookup is case-sensitive.
  struct Case
  {
    const char *what;
    size_t at;
    std::vector<uint8_t> bytes;
    const char *message;
  } cases[] = {
    {"blob shorter than its size field", blobSize, {3, 0, 0, 0}, "bad blob size"},
    {"negative blob size", blobSize, {0, 0, 0, 0x80}, "bad blob size"},
    {"negative entry count", entries, {0xFF, 0xFF, 0xFF, 0xFF}, "bad FIFO entry count"},
    {"unknown queue node", firstName, {'W'}, "FIFO node not in AnimGraph"},
    {"unknown block node", good.size() - 12, {'J'}, "FIFO node not in AnimGraph"}, // node0's name
    {"timer speed outside the table", 2 * 8 + 2, {100, 0}, "bad timer speed param"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = good;
    memcpy(&bad[c.at], c.bytes.data(), c.bytes.size());
    // A new state per case, so that a load broken off half-way cannot affect the next one.
    AnimGraphState t(*graph);
    MemoryLoadStream in(bad.data(), int(bad.size()));
    EXPECT_NE(mvu::fatal_text_of([&] { t.load(in); }).find(c.message), std::string::npos);
  }
  // Short streams end in the stream's own error.
  for (size_t cut : {size_t(0), size_t(3), good.size() - 1})
  {
    AnimGraphState t(*graph);
    MemoryLoadStream in(good.data(), int(cut));
    EXPECT_NE(mvu::fatal_text_of([&] { t.load(in); }).find("read error"), std::string::npos);
  }
}
