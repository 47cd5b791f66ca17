// The text edit's keys as sequences of input events: typing under the limit, Backspace and
// Delete at the ends, Enter, caret moves, the held-key repeat on the time step, focus by clicks
// and its properties.
#include "inputFakes.h"
#include "widgetInput.h"
#include <guiBase/mvu_guiTextEdit.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <workCycle/mvu_mainWindow.h>
#include <gtest/gtest.h>
#include <algorithm>

namespace
{
using Lines = std::vector<std::string>;

// Codes sent as key events and looked up in KeymapKeyboard. Those missing from its table, such as
// K_BACK or K_PAD_ENTER, have no character there, so the edit has to recognise them by code.
enum
{
  K_BACK = 14,
  K_A = 30,
  K_B = 48,
  K_C = 46,
  K_D = 32,
  K_ONE = 2,
  K_ENTER = 28,
  K_PAD_ENTER = 156,
  K_HOME = 199,
  K_LEFT = 203,
  K_RIGHT = 205,
  K_END = 207,
  K_DELETE = 211,
  K_F1 = 59,
  K_LSHIFT = 42,
};

// The keyboard's characters by scan code, with shift from its modifier bits.
struct KeymapKeyboard final : IKeyboardDevice
{
  const char *getName() override { return "kbd"; }
  const KeyboardRawState &getRawState() override { return raw; }
  // No client is kept: the tests hand key events to the edit themselves, and this device just
  // answers for characters and modifiers.
  void setClient(IKeyboardClient *) override {}
  IKeyboardClient *getClient() override { return nullptr; }
  int getKeyCount() override { return 256; }
  const char *getKeyName(int) override { return nullptr; }
  int getKeyChar(int code, bool printable_only) override
  {
    // Either shift bit is enough. The bits are read at each call, so a test can change
    // raw.modifiers between two keys.
    const bool shift = raw.modifiers & (MODIFIER_LSHIFT | MODIFIER_RSHIFT);
    static const struct
    {
      int code;
      char plain, shifted;
    } keys[] = {{K_A, 'a', 'A'}, {K_B, 'b', 'B'}, {K_C, 'c', 'C'}, {K_D, 'd', 'D'}, {K_ONE, '1', '!'}, {K_ENTER, 13, 13}};
    for (const auto &k : keys)
      if (k.code == code)
      {
        const int c = shift ? k.shifted : k.plain;
        // Control characters count as none when just printable ones are asked for: Enter gives 13
        // normally and 0 with printable_only.
        return printable_only && c < 32 ? 0 : c;
      }
    return 0;
  }
  KeyboardRawState raw{};
};

// The keys a keyboard snapshot shows held.
struct HeldKeys final : InputDeviceState
{
  explicit HeldKeys(std::vector<int> k) : keys(std::move(k)) {}
  unsigned getButtonWord() const override { return 0; }
  bool isButtonDown(int code) const override { return std::find(keys.begin(), keys.end(), code) != keys.end(); }
  std::vector<int> keys;
};

enum Kind
{
  DOWN,
  UP,
  STEP,
};

// One row of a key sequence: the input, then the state expected right after it. {"b", DOWN, K_B,
// {}, 1, "ab", 2, 1} presses b and expects the event handled, the text "ab", the caret at 2 and
// one change event.
struct Step
{
  const char *what;
  Kind kind;
  int key;          // or the time step in milliseconds
  std::vector<int> held; // keys still down in the snapshot
  // Compared for key rows alone; time step rows write 0 and it is not looked at.
  int result;
  const char *text;
  int cursor;
  int changes; // GUI_TEXT_EDIT_CHANGED events sent
};

struct TextEdit : ::testing::Test
{
  void SetUp() override
  {
    global_keyboard_driver = &driver;
    edit.rect.left = 10, edit.rect.top = 10, edit.rect.width = 100, edit.rect.height = 20;
    edit.setHittester(new GuiHittester);
    edit.initControlHandlers();
  }
  void TearDown() override
  {
    // These globals point at members of the fixture, so they are cleared before the driver and the
    // edit are destroyed; otherwise the next test would start with dangling pointers.
    global_keyboard_driver = nullptr;
    set_keyboard_focus(nullptr);
    set_mouse_capture(nullptr);
  }
  // The snapshot lists the keys down after the event, so a release leaves out its own key. The
  // event goes straight to the edit, which is why typing tests need no click for focus first.
  int key(int input, int code, std::vector<int> held = {})
  {
    StdPcInputEvent e(GUI_PROCESS_KEYBOARD_EVENT, input, code, 0, nullptr, new HeldKeys(std::move(held)), true);
    return edit.handleEvent(e, nullptr);
  }
  void run(const std::vector<Step> &steps)
  {
    // The state carries over from row to row, and from one run() to the next within a test, so
    // rows cannot be reordered or dropped on their own.
    for (const Step &s : steps)
    {
      if (s.kind == STEP)
        send_timestep(edit, float(s.key) / 1000.f);
      else
      {
        EXPECT_EQ(key(s.kind == DOWN ? KEYBOARD_DOWN_EVENT : KEYBOARD_UP_EVENT, s.key, s.held), s.result) << s.what;
      }
      EXPECT_STREQ(edit.getText(), s.text) << s.what;
      EXPECT_EQ(edit.cursor, s.cursor) << s.what;
      // Taking the events also removes them from the log, so each row counts just its own changes.
      EXPECT_EQ(int(log.take("GUI_TEXT_EDIT_CHANGED").size()), s.changes) << s.what;
    }
  }
  KeymapKeyboard keyboard;
  // Member order matters: the driver takes the keyboard's address and the log is built on the
  // edit, so each follows what it refers to and is destroyed before it.
  FakeDriver driver{&keyboard};
  GuiTextEdit edit;
  EventLog log{edit};
};
} // namespace

TEST_F(TextEdit, TypingStopsAtTheLimitAndALowerLimitCutsWithoutAnEvent)
{
  edit.setMaxCharCount(3);
  run({{"a", DOWN, K_A, {}, 1, "a", 1, 1}, {"a up", UP, K_A, {}, 1, "a", 1, 0}, {"b", DOWN, K_B, {}, 1, "ab", 2, 1},
    {"b up", UP, K_B, {}, 1, "ab", 2, 0}, {"c", DOWN, K_C, {}, 1, "abc", 3, 1}, {"c up", UP, K_C, {}, 1, "abc", 3, 0},
    {"d beyond the limit", DOWN, K_D, {}, 0, "abc", 3, 0}, {"its release answers the same", UP, K_D, {}, 0, "abc", 3, 0}});
  PropertiesAccess *pa = edit.getPropertiesAccess();
  // The real value is cut to a whole number, 2.9 to 2. The text "abc" then loses its last
  // character and the caret moves from 3 to 2 with it.
  ASSERT_TRUE(pa->setReal(pa->getPropIndex("maxCharCount"), 2.9f));
  EXPECT_EQ(edit.maxCharCount, 2);
  EXPECT_STREQ(edit.getText(), "ab");
  EXPECT_EQ(edit.cursor, 2);
  // The name given is matched as the start of longer ones, so this covers change and Enter events
  // alike.
  EXPECT_TRUE(log.take("GUI_TEXT_EDIT").empty());
}

TEST_F(TextEdit, ShiftGivesTheKeymapsOtherCharacter)
{
  keyboard.raw.modifiers = MODIFIER_LSHIFT;
  run({{"A", DOWN, K_A, {}, 1, "A", 1, 1}, {"!", DOWN, K_ONE, {}, 1, "A!", 2, 1}});
  keyboard.raw.modifiers = 0;
  run({{"1", DOWN, K_ONE, {}, 1, "A!1", 3, 1}, {"a key without a character", DOWN, K_F1, {}, 0, "A!1", 3, 0}});
}

TEST_F(TextEdit, EditingKeysAtTheEndsAreHandledAndChangeNothing)
{
  // Setting the text puts the caret behind it, at 3, where the first row expects it.
  edit.setText("abc");
  // A result of 1 means handled, even where nothing can change; the event is sent just for real
  // changes. From caret 3, Left goes to 2, and Backspace then removes the b before it, giving "ac"
  // with the caret at 1.
  run({{"Delete at the end", DOWN, K_DELETE, {}, 1, "abc", 3, 0}, {"Left", DOWN, K_LEFT, {}, 1, "abc", 2, 0},
    {"Backspace", DOWN, K_BACK, {}, 1, "ac", 1, 1}, {"Home", DOWN, K_HOME, {}, 1, "ac", 0, 0},
    {"Backspace at 0", DOWN, K_BACK, {}, 1, "ac", 0, 0}, {"Left at 0", DOWN, K_LEFT, {}, 1, "ac", 0, 0},
    {"Delete", DOWN, K_DELETE, {}, 1, "c", 0, 1}, {"insert at the caret", DOWN, K_A, {}, 1, "ac", 1, 1},
    {"End", DOWN, K_END, {}, 1, "ac", 2, 0}, {"Right at the end", DOWN, K_RIGHT, {}, 1, "ac", 2, 0}});
}

TEST_F(TextEdit, EnterIsReportedOnlyWhenTheEditHandlesIt)
{
  const struct
  {
    bool handle;
    int key, result;
    size_t events;
  } cases[] = {{false, K_ENTER, 0, 0}, {false, K_PAD_ENTER, 0, 0}, {true, K_ENTER, 1, 1}, {true, K_PAD_ENTER, 1, 1}};
  // The keymap gives character 13 for K_ENTER, yet the text must stay empty whether or not the
  // edit handles the key.
  for (const auto &c : cases)
  {
    edit.handleEnterKey = c.handle;
    EXPECT_EQ(key(KEYBOARD_DOWN_EVENT, c.key), c.result) << c.handle << " " << c.key;
    EXPECT_EQ(log.take("GUI_TEXT_EDIT_ENTER_KEY").size(), c.events) << c.handle << " " << c.key;
    EXPECT_STREQ(edit.getText(), "");
    key(KEYBOARD_UP_EVENT, c.key);
  }
}

TEST_F(TextEdit, AHeldKeyRepeatsAfterTheDelayAndTheLastKeyPressedKeepsRepeating)
{
  // The delay is 0.5 s: 0.3 + 0.25 = 0.55 passes it and types the second a. Pressing b takes over
  // the repeat without a new delay, as b comes again after just 0.02 + 0.02 s. Releasing a does
  // not stop it; releasing b does.
  run({{"a down", DOWN, K_A, {K_A}, 1, "a", 1, 1}, {"0.3 s", STEP, 300, {}, 0, "a", 1, 0},
    {"0.25 s more: past the delay", STEP, 250, {}, 0, "aa", 2, 1}, {"0.02 s: under the interval", STEP, 20, {}, 0, "aa", 2, 0},
    {"0.02 s more: the gathered time passes it", STEP, 20, {}, 0, "aaa", 3, 1},
    {"b down", DOWN, K_B, {K_A, K_B}, 1, "aaab", 4, 1}, {"a up, b still held", UP, K_A, {K_B}, 0, "aaab", 4, 0},
    {"0.02 s", STEP, 20, {}, 0, "aaab", 4, 0}, {"0.02 s: b repeats", STEP, 20, {}, 0, "aaabb", 5, 1},
    {"b up", UP, K_B, {}, 1, "aaabb", 5, 0}, {"no more repeats", STEP, 600, {}, 0, "aaabb", 5, 0},
    {"", STEP, 40, {}, 0, "aaabb", 5, 0}});
}

TEST_F(TextEdit, HidingStopsTheRepeat)
{
  run({{"a down", DOWN, K_A, {K_A}, 1, "a", 1, 1}});
  edit.setVisible(false);
  edit.setVisible(true);
  // The first step alone is longer than the 0.5 s delay and would type a second a if the key still
  // counted as held.
  run({{"0.6 s", STEP, 600, {}, 0, "a", 1, 0}, {"0.04 s", STEP, 40, {}, 0, "a", 1, 0}});
}

TEST_F(TextEdit, AClickInsideTakesTheFocusAndOneOutsideDropsIt)
{
  const struct
  {
    const char *what;
    int input;
    float x, y;
    int result;
    // The steps build on each other: the move outside is answered with 1 just because the press
    // before it took the focus and the capture, and the press outside gives up both.
    bool focused;
  } steps[] = {{"a move inside", MOUSE_MOVE_EVENT, 20, 20, 1, false}, {"press inside", MOUSE_LBDOWN_EVENT, 20, 20, 1, true},
    {"a move outside keeps it", MOUSE_MOVE_EVENT, 200, 20, 1, true}, {"press outside", MOUSE_LBDOWN_EVENT, 200, 20, 0, false}};
  for (const auto &s : steps)
  {
    EXPECT_EQ(send_mouse(edit, s.input, s.x, s.y, 0), s.result) << s.what;
    EXPECT_EQ(get_keyboard_focus() == &edit, s.focused) << s.what;
    EXPECT_EQ(get_mouse_capture() == &edit, s.focused) << s.what;
  }
}

TEST_F(TextEdit, TheCaretBlinksEveryQuarterSecond)
{
  const struct
  {
    int ms;
    // Each step flips the caret at most once. 0.2 s is too short, 0.1 s more passes 0.25 s and
    // turns it off. The last step spans two quarter seconds but flips once; two flips would leave
    // it on.
    bool on;
  } steps[] = {{200, true}, {100, false}, {300, true}, {520, false}};
  for (const auto &s : steps)
  {
    send_timestep(edit, float(s.ms) / 1000.f);
    EXPECT_EQ(edit.caretOn, s.on) << s.ms;
  }
}

TEST_F(TextEdit, PropertiesFollowTheNodesEight)
{
  PropertiesAccess *pa = edit.getPropertiesAccess();
  EXPECT_EQ(pa->getPropCount(), 18);
  const char *names[] = {"textColor", "text", "font", "borderX", "borderY", "delayTime", "stepScroll", "centerAligned",
    "maxCharCount", "handleEnterKey"};
  // Indices 0 to 7 belong to the node, so the edit's ten names take 8 to 17, which makes the 18
  // above. The bare indices below follow this list: 9 is text, 11 borderX, 13 delayTime.
  for (int i = 0; i < 10; i++)
    EXPECT_EQ(pa->getPropIndex(names[i]), 8 + i) << names[i];
  EXPECT_TRUE(pa->setText(9, "hello"));
  EXPECT_STREQ(pa->getText(9), "hello");
  EXPECT_EQ(edit.cursor, 5);
  EXPECT_TRUE(log.take("GUI_TEXT_EDIT").empty()) << "setting the text sends nothing";
  EXPECT_FLOAT_EQ(pa->getSubProp(11)->getReal(0), 2.f);
  EXPECT_FALSE(pa->setInt(13, 1)) << "an integer write is refused";
  EXPECT_FALSE(pa->setColor(9, E3DCOLOR(0u)));
  EXPECT_FALSE(pa->setReal(8, 1.f));
  // Still the default, so the refused integer write did not change the delay.
  EXPECT_FLOAT_EQ(pa->getReal(13), 0.5f);
  EXPECT_TRUE(pa->setBool(17, true));
  EXPECT_TRUE(edit.handleEnterKey);
  // The default character limit; with it the repeat test can type five characters.
  EXPECT_FLOAT_EQ(pa->getReal(16), -1.f);
}
