// Key combinations: taps within the window, the timeout, modifiers, one combination at a time, the
// stop on release, the scripts' table and the wrap of the transition ring.
#include "carTestVm.h"
#include "shortcutFake.h"
#include <dataBlock/mvu_dataBlock.h>
#include <keyCombos.h>
#include <string.h>

namespace
{
const char *combos_blk = R"(
pressTimeout:r=0.3
combo{
  a{ id:t="k/a"; pressed:b=yes; }
  b{ id:t="k/a"; pressed:b=no; }
  c{ id:t="k/a"; pressed:b=yes; }
  onStart:t="startTriple"
  onStop:t="stopTriple"
}
combo{
  x{ id:t="k/b"; }
  modifier:t="k/shift"
  onStart:t="startShifted"
}
combo{
  x{ id:t="k/c"; }
  onStart:t="startC"
  onStop:t="stopC"
}
)";

const char *script = R"(
log <- ""
key_combos <- {
  function startTriple() { ::log += "T"; this.seenThis <- true }
  function stopTriple() { ::log += "t" }
  function startShifted() { ::log += "S" }
  function startC() { ::log += "C" }
  function stopC() { ::log += "c" }
}
)";
} // namespace

class KeyCombosTest : public CarScriptTest
{
protected:
  void SetUp() override
  {
    CarScriptTest::SetUp();
    HeldShortcuts::install();
  }
  void TearDown() override
  {
    delete combos;
    combos = nullptr;
    CarScriptTest::TearDown();
  }
  void load(bool with_table = true)
  {
    if (with_table)
      run(script);
    DataBlock blk;
    ASSERT_TRUE(blk.loadTextCopy(combos_blk, int(strlen(combos_blk)), "KeyCombos.blk"));
    combos = new KeyCombos;
    combos->load(blk);
  }
  // The shortcut set, then one act step of dt.
  void step(const char *name, bool down, float dt = 0.05f)
  {
    if (name)
      HeldShortcuts::set(name, down);
    combos->update(dt);
  }
  static std::string log() { return run("return ::log").ToString(); }

  KeyCombos *combos = nullptr;
};

TEST_F(KeyCombosTest, TripleTapWithinTheWindowStartsOnTheThirdTransition)
{
  load();
  step("k/a", true);
  step("k/a", false);
  EXPECT_EQ(log(), "");
  step("k/a", true);
  EXPECT_EQ(log(), "T");
  // Called with the root table as this.
  EXPECT_TRUE(run("return \"seenThis\" in getroottable() && !(\"seenThis\" in key_combos)").ToBool());
  step(nullptr, false);
  EXPECT_EQ(log(), "T");
  step("k/a", false); // the last step's shortcut released: stopped in the next update, once
  EXPECT_EQ(log(), "Tt");
  step(nullptr, false);
  EXPECT_EQ(log(), "Tt");
}

TEST_F(KeyCombosTest, APauseLongerThanTheTimeoutBreaksTheSequence)
{
  load();
  step("k/a", true, 0.35f);
  step("k/a", false);
  step("k/a", true);
  EXPECT_EQ(log(), "");
}

TEST_F(KeyCombosTest, OtherShortcutsBetweenTheStepsDoNotBreakIt)
{
  load();
  step("k/a", true, 0.02f);
  step("k/b", true, 0.02f); // k/b without the shift modifier: nothing of its own
  step("k/a", false, 0.02f);
  step("k/b", false, 0.02f);
  step("k/a", true, 0.02f);
  EXPECT_EQ(log(), "T");
}

TEST_F(KeyCombosTest, AModifierMustBeHeld)
{
  load();
  step("k/b", true);
  step("k/b", false);
  EXPECT_EQ(log(), "");
  HeldShortcuts::set("k/shift", true); // modifiers are not watched: no transition of their own
  step("k/b", true);
  EXPECT_EQ(log(), "S");
}

TEST_F(KeyCombosTest, OneRunningCombinationBlocksTheOthers)
{
  load();
  step("k/c", true);
  EXPECT_EQ(log(), "C");
  step("k/a", true, 0.02f);
  step("k/a", false, 0.02f);
  step("k/a", true, 0.02f);
  EXPECT_EQ(log(), "C");
  // Releasing k/c stops it first; the release is a new transition, and the taps are still in the window.
  step("k/c", false, 0.02f);
  EXPECT_EQ(log(), "CcT");
}

TEST_F(KeyCombosTest, WithoutTheScriptTableNothingLoads)
{
  load(false);
  EXPECT_EQ(combos->combos.size(), 0);
  EXPECT_EQ(combos->watched.size(), 0);
  step("k/a", true, 0.25f);
  step("k/a", false, 0.25f);
  EXPECT_FLOAT_EQ(combos->time, 0.5f);
}

TEST_F(KeyCombosTest, LoadsStepsModifiersAndTheWatchedList)
{
  load();
  ASSERT_EQ(combos->combos.size(), 3);
  EXPECT_EQ(combos->combos[0]->steps.size(), 3);
  EXPECT_FALSE(combos->combos[0]->steps[1].pressed);
  EXPECT_TRUE(combos->combos[1]->steps[0].pressed); // pressed by default
  EXPECT_EQ(combos->combos[1]->modifiers.size(), 1);
  EXPECT_EQ(combos->watched.size(), 3); // k/a once, k/b, k/c; not the modifier
  EXPECT_FLOAT_EQ(combos->pressTimeout, 0.3f);
}

TEST_F(KeyCombosTest, TheRingWrapsAndStillMatches)
{
  load();
  // 13 transitions of k/b, then the triple of k/a: the newest lands in slot 15.
  for (int i = 0; i < 13; i++)
    step("k/b", i % 2 == 0, 0.5f);
  step("k/a", true, 0.02f);
  step("k/a", false, 0.02f);
  EXPECT_EQ(combos->historyIndex, 15);
  step("k/a", true, 0.02f);
  EXPECT_EQ(combos->historyIndex, 0);
  EXPECT_EQ(log(), "T");
  // The 17th and later overwrite the oldest; a new triple after the stop still matches.
  step("k/a", false, 0.5f);
  step(nullptr, false, 0.5f);
  step("k/a", true, 0.02f);
  step("k/a", false, 0.02f);
  step("k/a", true, 0.02f);
  EXPECT_EQ(log(), "TtT");
}
