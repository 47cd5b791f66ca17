// Plug-in state directors: named by the description next to it, acting and taking the high
// interrupts while active, cloned with the character, and the fatal set-up errors.
#include "charFixture.h"

#include <anim/mvu_animGraphPlugins.h>
#include <peWriter.h>
#include <pdl/mvu_pdl.h>

#include <cmath>

namespace
{
// Shared by all test directors and reset in SetUp(). It is global because the plug-in creates
// directors through a plain function that gives the test no handle on them.
struct Counts
{
  int alive = 0, acts = 0, resets = 0;
  std::vector<int> irqs;
} counts;
// What TestDirector::init() answers; false plays a director that refuses its set-up.
bool init_result = true;

// Counts itself in and out through counts.alive. The private destructor leaves destroy() as the
// way to end one from outside, so a nonzero count at the end of a test means a director was
// leaked.
struct TestDirector final : IAnimStateDirector
{
  TestDirector() { counts.alive++; }
  void destroy() override
  {
    counts.alive--;
    delete this;
  }
  IAnimStateDirector *clone(AnimGraphState *) override { return new TestDirector; }
  void attachIrqReceiver(IAnimIrqReceiver *) override {}
  void reset(bool) override { counts.resets++; }
  // A fixed velocity along the character's own z, so that a test can see whether the root's
  // rotation was applied to it.
  void getExtraVelocity(Point3 &out) override { out = Point3(0, 0, 2); }
  bool init(AnimationGraph *, AnimGraphState *) override { return init_result; }
  void act() override { counts.acts++; }
  void irq(int type, intptr_t) override { counts.irqs.push_back(type); }

private:
  ~TestDirector() = default;
};

bool plugin_entry() { return true; }
IAnimStateDirector *make_director() { return new TestDirector; }
// Exports the same names as the working plug-in but creates no director, which separates a failed
// creation from a failed init().
IAnimStateDirector *make_nothing() { return nullptr; }
void set_translator(IAnimGraphTranslator *) {}
const PdlBuiltinExport director_exports[] = {{"entry", reinterpret_cast<void *>(&plugin_entry)},
  {"make_graph", reinterpret_cast<void *>(&make_director)}, {"set_translator", reinterpret_cast<void *>(&set_translator)}};
const PdlBuiltinExport nothing_exports[] = {{"entry", reinterpret_cast<void *>(&plugin_entry)},
  {"make_graph", reinterpret_cast<void *>(&make_nothing)}, {"set_translator", reinterpret_cast<void *>(&set_translator)}};
// The 3 is the number of entries in the export array and has to change with it.
const PdlBuiltinModule director_module = {"chars/director.pdl", director_exports, 3, nullptr};
const PdlBuiltinModule nothing_module = {"chars/nothing.pdl", nothing_exports, 3, nullptr};

class Directors : public CharacterDevice
{
protected:
  void SetUp() override
  {
    CharacterDevice::SetUp();
    register_pdl_builtin_module(&director_module);
    register_pdl_builtin_module(&nothing_module);
    for (const char *file : {"chars/director.pdl", "chars/nothing.pdl"})
      write_bytes_file(file, sample_plugin_image());
    // The description says ./director while the module is chars/director.pdl: the name is taken
    // relative to the description's directory and the extension is added.
    write_text("chars/directed.blk", "scene{ dat:t=\"./walker.dsc\"; }\npdlGraph{ pdl:t=\"./director\"; }\n" + graph_text());
    write_text("chars/nothing.blk", "scene{ dat:t=\"./walker.dsc\"; }\npdlGraph{ pdl:t=\"./nothing\"; }\n" + graph_text());
    counts = Counts();
    // DirectorFailuresAreFatal leaves this false, so it is restored for whichever test runs next.
    init_result = true;
  }
};
} // namespace

TEST_F(Directors, TheDirectorActsAndTakesHighInterruptsWhileActive)
{
  IAnimCharacter2 *ch = loaded("chars/directed.blk");
  ASSERT_NE(ch->getDirector(), nullptr);
  EXPECT_EQ(counts.alive, 1);
  // Set-up must reset the director at least once; the exact number is left open.
  EXPECT_GE(counts.resets, 1);
  Point3 lin;
  ch->setVelocityOutputs(&lin, nullptr);
  ch->setRotation(0, float(M_PI / 2), 0); // z goes to -x
  ch->act(0.1f);
  EXPECT_EQ(counts.acts, 1);
  EXPECT_NEAR(lin.x, -2, 1e-6); // the director's extra velocity, turned by the root
  // These types lie at or above ANIM_IRQ_END, so the character passes them to its director and not
  // to handler lists.
  ch->getGraphState()->sendIrq(0x100000, nullptr, 0, 0);
  ch->getGraphState()->sendIrq(0x100001, nullptr, 0, 0);
  // From here the third interrupt and the second act() must not reach the director, so the counts
  // below stay at two interrupts and one act.
  ch->setDirectorActive(false);
  ch->getGraphState()->sendIrq(0x100000, nullptr, 0, 0);
  ch->act(0.1f);
  EXPECT_EQ(counts.irqs, (std::vector<int>{0x100000, 0x100001}));
  EXPECT_EQ(counts.acts, 1);
  // The output is written again without the extra velocity, so the -2 from the first act() must be
  // gone.
  EXPECT_NEAR(lin.x, 0, 1e-6);
}

TEST_F(Directors, ClonesGetTheirOwnDirectorAndDestructionFreesIt)
{
  IAnimCharacter2 *ch = loaded("chars/directed.blk");
  IAnimCharacter2 *copy = ch->clone(true);
  ASSERT_NE(copy->getDirector(), nullptr);
  EXPECT_NE(copy->getDirector(), ch->getDirector());
  // One director for each character: the clone went through TestDirector::clone(), which counts a
  // new one.
  EXPECT_EQ(counts.alive, 2);
  copy->destroy();
  EXPECT_EQ(counts.alive, 1);
  // A new graph takes the director with the old state.
  ch->setSceneAndTree(ch->getSceneResource(), nullptr);
  EXPECT_EQ(ch->getDirector(), nullptr);
  EXPECT_EQ(counts.alive, 0);
}

TEST_F(Directors, DirectorFailuresAreFatal)
{
  init_result = false;
  const struct
  {
    // The first plug-in creates a director whose init() fails; the second fails earlier, at
    // creation, so init_result plays no part in it.
    const char *file, *text;
  } cases[] = {{"chars/directed.blk", "can't init state director for animChar2"},
    {"chars/nothing.blk", "can't create state director for animChar2"}};
  for (const auto &c : cases)
  {
    IAnimCharacter2 *ch = keep(create_anim_char(false));
    const std::string text = mvu::fatal_text_of([&] { ch->load(c.file, nullptr, true, nullptr, nullptr); });
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    EXPECT_EQ(ch->getDirector(), nullptr);
  }
  // The director that failed init() must have been destroyed as well, not just left out of
  // getDirector().
  EXPECT_EQ(counts.alive, 0);
}
