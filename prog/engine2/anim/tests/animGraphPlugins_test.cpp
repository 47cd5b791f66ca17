// The anim-graph plug-in registry: modules found by name, counted, asked for directors; the translator.
#include "animCtrlTestUtil.h"
#include <anim/mvu_animBlendCtrl.h>
#include <anim/mvu_animGraphPlugins.h>
#include <ioSys/mvu_memIo.h>
#include <pdl/mvu_pdl.h>
#include <osApiWrappers/mvu_basePath.h>
#include <peWriter.h>
#include <fstream>

namespace
{
// These three are shared by the module callbacks and the tests and are not reset between tests.
// ModulesAreSharedByNameAndCounted checks exact totals, so nothing may have loaded "dirplug"
// before it runs.
int directors_alive = 0, translator_calls = 0;
bool make_nothing = false;
IAnimGraphTranslator *given = nullptr;

struct TestDirector final : IAnimStateDirector
{
  TestDirector() { directors_alive++; }
  void destroy() override
  {
    directors_alive--;
    delete this;
  }
  IAnimStateDirector *clone(AnimGraphState *) override { return new TestDirector; }
  void attachIrqReceiver(IAnimIrqReceiver *) override {}
  void reset(bool) override {}
  void getExtraVelocity(Point3 &out) override { out = Point3(); }
  bool init(AnimationGraph *, AnimGraphState *) override { return true; }
  void act() override {}
  void irq(int, intptr_t) override {}

private:
  ~TestDirector() = default;
};

bool plugin_entry() { return true; }
// With make_nothing set, the module returns no director, which lets a test see what the registry
// does with a null result.
IAnimStateDirector *make_graph() { return make_nothing ? nullptr : new TestDirector; }
void set_translator(IAnimGraphTranslator *t)
{
  given = t;
  translator_calls++;
}
// The order of entries matters: half_module takes just the first two, so "set_translator" has to
// stay last.
const PdlBuiltinExport full_exports[] = {{"entry", reinterpret_cast<void *>(&plugin_entry)},
  {"make_graph", reinterpret_cast<void *>(&make_graph)}, {"set_translator", reinterpret_cast<void *>(&set_translator)}};
const PdlBuiltinModule full_module = {"dirplug.pdl", full_exports, 3, nullptr};
const PdlBuiltinModule half_module = {"halfplug.pdl", full_exports, 2, nullptr}; // no "set_translator"

struct PluginFixture : CtrlFixture
{
  ~PluginFixture() noexcept override {}
  // Runs once for the suite. The temporary stream is destroyed at the end of its statement, so
  // dirplug.pdl is flushed and closed before a test loads it.
  static void SetUpTestSuite()
  {
    add_base_path("");
    register_pdl_builtin_module(&full_module);
    register_pdl_builtin_module(&half_module);
    const std::vector<uint8_t> image = sample_plugin_image();
    std::ofstream("dirplug.pdl", std::ios::binary).write(reinterpret_cast<const char *>(image.data()), std::streamsize(image.size()));
  }
};
} // namespace

TEST_F(PluginFixture, ModulesAreSharedByNameAndCounted)
{
  const int before = AnimGraphPlugins::count();
  const int i = AnimGraphPlugins::loadByName("dirplug");
  ASSERT_GE(i, 0);
  EXPECT_EQ(translator_calls, 1);
  EXPECT_NE(given, nullptr);
  // The name is matched without regard to case. A second load returns the same index and adds a
  // reference, but does not hand over the translator again.
  EXPECT_EQ(AnimGraphPlugins::loadByName("DIRPLUG"), i);
  EXPECT_EQ(translator_calls, 1);
  EXPECT_EQ(AnimGraphPlugins::refCount(i), 2);
  const std::vector<uint8_t> image = sample_plugin_image();
  MemoryLoadStream stream(image.data(), int(image.size()));
  // This module has an entry and make_graph but lacks the translator export, so loading fails and
  // the count does not grow.
  EXPECT_EQ(AnimGraphPlugins::loadFromStream("halfplug", stream, int(image.size())), -1);
  EXPECT_EQ(AnimGraphPlugins::loadByName("nosuchplug"), -1); // nothing executable comes from data
  EXPECT_EQ(AnimGraphPlugins::count(), before + 1);

  IAnimStateDirector *d = AnimGraphPlugins::makeGraph(i);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(directors_alive, 1);
  IAnimStateDirector *copy = AnimGraphPlugins::cloneGraph(i, d, nullptr);
  EXPECT_EQ(AnimGraphPlugins::cloneGraph(i, nullptr, nullptr), nullptr);
  // Two loads, one made director and one clone give 4; cloning null took no reference.
  EXPECT_EQ(AnimGraphPlugins::refCount(i), 4);
  make_nothing = true;
  // A call that yields no director still raises the count from 4 to 5. The caller balances it with
  // destroyGraph(i, nullptr) below.
  EXPECT_EQ(AnimGraphPlugins::makeGraph(i), nullptr);
  make_nothing = false;
  EXPECT_EQ(AnimGraphPlugins::refCount(i), 5);
  AnimGraphPlugins::destroyGraph(i, d);
  AnimGraphPlugins::destroyGraph(i, copy);
  EXPECT_EQ(directors_alive, 0);
  AnimGraphPlugins::destroyGraph(-1, nullptr);
  AnimGraphPlugins::destroyGraph(i, nullptr);
  EXPECT_EQ(AnimGraphPlugins::refCount(i), 2);
  // Four releases meet a count of 2, so the last two must leave it at 0 and not go negative.
  for (int k = 0; k < 4; k++)
    AnimGraphPlugins::release(i);
  EXPECT_EQ(AnimGraphPlugins::refCount(i), 0);
  // The count is one past the last valid index, so no director comes back; release() likewise has
  // to tolerate an index out of range.
  EXPECT_EQ(AnimGraphPlugins::makeGraph(AnimGraphPlugins::count()), nullptr);
  AnimGraphPlugins::release(-5);
}

TEST_F(PluginFixture, TranslatorReachesTheGraphAndItsControllers)
{
  ASSERT_GE(AnimGraphPlugins::loadByName("dirplug"), 0);
  ASSERT_NE(given, nullptr);
  DObjectRef<AnimBlendCtrlFifo3> fifo(new AnimBlendCtrlFifo3(*graph, "queue"));
  graph->registerBlendNode(fifo.get(), "queue");
  graph->rangeNames.addNameId("step");
  // The id is kept in a variable because the fifo has already added parameters of its own to this
  // graph.
  const int speed = given->addParam(graph.get(), "speed", ANIM_PARAM_FLOAT);
  EXPECT_EQ(given->addParam(graph.get(), "speed", ANIM_PARAM_FLOAT), speed);
  EXPECT_EQ(given->addInlinePtrParam(graph.get(), "block", 12, ANIM_PARAM_PB_DATA), speed + 1);
  EXPECT_EQ(given->getNamedRangeId(graph.get(), "step"), 0);
  EXPECT_EQ(given->getNamedRangeId(graph.get(), "Step"), -1);
  EXPECT_EQ(given->getNode(graph.get(), "queue"), fifo.get());
  EXPECT_EQ(given->getNode(graph.get(), "none"), nullptr);
  EXPECT_TRUE(given->isFifo3(fifo.get()));
  EXPECT_FALSE(given->isFifo3(a.get()));
  EXPECT_FALSE(given->isFifo3(nullptr));
  AnimGraphState s(*graph);
  // With a fade time of 0 the node has full weight at once, so no clock has to be advanced.
  given->fifo3Enqueue(fifo.get(), &s, a.get(), 0, 0);
  expect_weights(blend(s, *fifo), {1, 0, 0});
  EXPECT_TRUE(given->isAliasOf(a.get(), &s, a.get()));
  given->onEnter(b.get(), &s, true);
  EXPECT_EQ(b->entered, 1);
  EXPECT_FLOAT_EQ(given->getDuration(b.get(), &s), 1.0f);
  // A soft reset with false empties the queue, which leaves no node with any weight.
  given->fifo3SoftReset(fifo.get(), &s, false);
  expect_weights(blend(s, *fifo), {0, 0, 0});
}
