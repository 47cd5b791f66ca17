// Script keyboard shortcuts: the actions of `keyboard_shortcuts` as hotkeys of the group "script",
// their handlers called once per change, groups switched on and off, and nothing while the console
// is visible.
#include "scriptTestVm.h"
#include <console/mvu_console.h>
#include <dataBlock/mvu_dataBlock.h>
#include <guiBase/mvu_shortcuts.h>
#include <guiBase/mvu_userInput.h>
#include <scriptShortcuts.h>
#include <set>

namespace
{
// Button ids used on both sides of a test: bind() writes one into the shortcut block and hold()
// puts the same one into the held set.
constexpr int KEY_H = 35, KEY_G = 34;

// A button counts as down exactly while its id is in held, so a test presses a key by inserting
// the id and releases it by erasing it.
struct HeldKeys final : InputState
{
  unsigned getButtonWord() const override { return 0; }
  bool isButtonDown(int id) const override { return held.count(id) != 0; }
  InputStateSource *getSource() override { return nullptr; }
  std::set<int> held;
};

// The device type 2 equals the deviceId that bind() writes, so keep the two in step.
struct FakeKeyboardSource final : InputStateSource
{
  int getDeviceType() override { return 2; }
  int getKind() override { return 1; }
  bool isKindOf(int) override { return true; }
  InputState &getState() override { return state; }
  void writeSnapshot(UserInputBuffer &) override {}
  InputState *readSnapshot(UserInputBuffer &) override { return nullptr; }
  const char *getButtonName(int) override { return "key"; }
  HeldKeys state;
};

struct VisibleConsole final : ConsoleDriver
{
  void init(const char *) override {}
  void shutdown() override {}
  void puts(const char *) override {}
  void show() override {}
  void hide() override {}
  bool isVisible() override { return visible; }
  float getHeight() override { return 0; }
  void setHeight(float) override {}
  void saveToFile(const char *) override {}
  void getLines(ConsoleStrList &) override {}
  void setLines(const ConsoleStrList &) override {}
  bool visible = true;
};

// Builds event { name, shortcut { button { deviceId, buttonId } } } and loads it as a player's
// saved binding would be. The tests call it after load_script_shortcuts(), when the script's
// actions have been read.
void bind(const char *action, int key)
{
  DataBlock blk;
  DataBlock *e = blk.addBlock("event");
  e->addStr("name", action);
  DataBlock *b = e->addBlock("shortcut")->addBlock("button");
  b->addInt("deviceId", 2);
  b->addInt("buttonId", key);
  load_shortcuts(blk);
}

class ScriptShortcuts : public GameScriptTest
{
protected:
  void SetUp() override
  {
    GameScriptTest::SetUp();
    // The keyboard is a member of the fixture, so the source set before it has to be put back
    // before the fixture dies.
    previous = get_gui_keyboard_state();
    set_gui_keyboard_state(&keyboard);
  }
  void TearDown() override
  {
    // The handlers are script functions, so they are dropped while the script machine still runs;
    // the base class shuts it down last.
    clear_script_shortcuts();
    set_gui_keyboard_state(previous);
    GameScriptTest::TearDown();
  }
  // Changes the key and polls once, so each call stands for one frame in which the key moved.
  void hold(int key, bool down)
  {
    if (down)
      keyboard.state.held.insert(key);
    else
      keyboard.state.held.erase(key);
    call_script_shortcuts();
  }
  FakeKeyboardSource keyboard;
  InputStateSource *previous = nullptr;
};

// Three kinds of action: horn has every handler, lights sits in a named group, and quiet has no
// handler but still counts, which makes the expected count 3.
const char *const horn_script = "keyboard_shortcuts <- {"
                                "  horn = { keydown = function() { log(\"down\") } keyup = function() { log(\"up\") }"
                                "           keystate = function(on) { log(on ? \"on\" : \"off\") } }"
                                "  lights = { group = \"CarControl\" keydown = function() { log(\"lights\") } }"
                                "  quiet = {}"
                                "}";
} // namespace

TEST_F(ScriptShortcuts, NoTableMeansNoGroup)
{
  load_script_shortcuts();
  EXPECT_EQ(script_shortcut_count(), 0);
  for (int i = 0; i < get_shortcut_groups_count(); i++)
    EXPECT_STRNE(get_shortcut_group_name(i), "script");
  call_script_shortcuts(); // nothing to poll
}

TEST_F(ScriptShortcuts, HoldingAKeyCallsEachHandlerOnce)
{
  run(horn_script);
  load_script_shortcuts();
  ASSERT_EQ(script_shortcut_count(), 3);
  bind("script/horn", KEY_H);
  // This poll logs "down on ". The next two see no change and add nothing, and the release adds
  // "up off ".
  hold(KEY_H, true);
  call_script_shortcuts();
  call_script_shortcuts();
  hold(KEY_H, false);
  call_script_shortcuts();
  EXPECT_EQ(log, "down on up off ");
}

TEST_F(ScriptShortcuts, AGroupIsSilentUntilEnabledAndAnEmptyNameDoesNothing)
{
  run(horn_script);
  load_script_shortcuts();
  bind("script/lights", KEY_G);
  hold(KEY_G, true);
  EXPECT_EQ(log, "");
  enableShortcuts("", true);
  call_script_shortcuts();
  EXPECT_EQ(log, "");
  run("game.enableShortcuts(\"CarControl\", true)");
  call_script_shortcuts(); // held since before: the down comes at once
  EXPECT_EQ(log, "lights ");
  enableShortcuts("CarControl", false);
  // The poll inside hold() runs with the group off. Since lights has no keyup handler, the log can
  // only show that no second keydown is made.
  hold(KEY_G, false);
  enableShortcuts("CarControl", true);
  call_script_shortcuts(); // disabled while it came up: the change is seen now
  EXPECT_EQ(log, "lights ");
}

TEST_F(ScriptShortcuts, NothingWhileTheConsoleIsVisible)
{
  run(horn_script);
  load_script_shortcuts();
  bind("script/horn", KEY_H);
  VisibleConsole visible;
  console::set_driver(&visible, "");
  hold(KEY_H, true);
  hold(KEY_H, false);
  // The key is up again by now, as it was before the console opened, so this poll has no change to
  // report.
  visible.visible = false;
  call_script_shortcuts();
  // The driver is a local object and must be replaced before the test returns.
  console::set_driver(nullptr, "null");
  EXPECT_EQ(log, ""); // down and up while the console was open: nothing
}

TEST_F(ScriptShortcuts, AFailingHandlerIsFatal)
{
  run("keyboard_shortcuts <- { bad = { keydown = function() { throw \"no\" } } }");
  load_script_shortcuts();
  bind("script/bad", KEY_H);
  // The key is set directly because hold() would poll at once and raise the error outside
  // fatal_text_of().
  keyboard.state.held.insert(KEY_H);
  EXPECT_THAT(mvu::fatal_text_of([] { call_script_shortcuts(); }),
    testing::HasSubstr("exception: SquirrelError(_T(\"SquirrelFunction<> call failed\"))"));
}
