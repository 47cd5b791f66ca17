// The shortcut input catcher's decisions on key, mouse and wheel events, and the shortcut dialog's
// saved control mode and its delayed close.
#include <guiBase/mvu_controlMode.h>
#include <guiBase/mvu_guiOsWindow.h>
#include <guiBase/mvu_userInput.h>
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_inputEventIds.h>
#include <guiLua/mvu_inputEvents.h>
#include <guiLua/mvu_shortcutDialog.h>
#include <nameMap/mvu_nameMap.h>
#include <osApiWrappers/mvu_basePath.h>
#include <workCycle/mvu_workCycle.h>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <vector>

namespace
{
// KEYBOARD and MOUSE are compared with the deviceId of a caught button, the KEY_ values with its
// buttonId.
constexpr int KEYBOARD = 2, MOUSE = 1, KEY_CTRL = 29, KEY_A = 30, KEY_B = 48, KEY_C = 46, KEY_D = 32, KEY_ESC = 1;

// Hands the event straight to the catcher, without a window, and returns its answer: 1 when the
// catcher used the event, 0 when it passes on.
int send(int input_event, int button, int event_id = GUI_PROCESS_KEYBOARD_EVENT)
{
  StdPcInputEvent e(event_id, input_event, button, 0, nullptr, nullptr, false);
  return shortcut_catcher().handleEvent(e, nullptr);
}
void down(int key) { send(KEYBOARD_DOWN_EVENT, key); }
void up(int key) { send(KEYBOARD_UP_EVENT, key); }

std::vector<std::pair<int, int>> caught()
{
  // The catcher fills at most three buttons, also after four keys.
  ShortcutButton b[3];
  const int n = shortcut_catcher_buttons(b);
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < n; i++)
    out.push_back({b[i].deviceId, b[i].buttonId});
  return out;
}

using Buttons = std::vector<std::pair<int, int>>;

// A mode that only has a name.
struct NamedMode final : IControlMode
{
  const char *getName() override { return "test"; }
  void activate() override {}
  void deactivate() override {}
  bool onMouse(int, int, int, int, Event &) override { return false; }
  bool onKey(int, bool, Event &) override { return false; }
  bool onShortcut(int) override { return false; }
  void update(float, float) override {}
  void act() override {}
  void beforeGuiRender() override {}
  void getCameraTm(TMatrix &) override {}
  void setCameraTm(const TMatrix &) override {}
  void hook(void *) override {}
  bool showsCursor() override { return false; }
  bool query() override { return false; }
};
} // namespace

// Presses only collect. The first release of a collected key ends the capture, here with Ctrl
// still down, and the result keeps the order of the presses.
TEST(ShortcutCatcher, CtrlThenAEndsOnTheReleaseInPressOrder)
{
  shortcut_catcher_begin(KEY_ESC);
  down(KEY_CTRL);
  down(KEY_A);
  EXPECT_FALSE(shortcut_catcher_done());
  up(KEY_A);
  EXPECT_TRUE(shortcut_catcher_done());
  EXPECT_EQ(caught(), (Buttons{{KEYBOARD, KEY_CTRL}, {KEYBOARD, KEY_A}}));
}

TEST(ShortcutCatcher, KeysAfterTheCombinationPassOnAndCancelNothing)
{
  shortcut_catcher_begin(KEY_ESC);
  down(KEY_A);
  up(KEY_A);
  // Esc would cancel a running capture, but once the combination is complete it is answered with 0
  // and the caught key stays.
  EXPECT_EQ(send(KEYBOARD_DOWN_EVENT, KEY_ESC), 0);
  EXPECT_EQ(send(KEYBOARD_UP_EVENT, KEY_ESC), 0);
  EXPECT_TRUE(shortcut_catcher_done());
  EXPECT_EQ(caught(), (Buttons{{KEYBOARD, KEY_A}}));
}

TEST(ShortcutCatcher, FourKeysGiveTheFirstThree)
{
  shortcut_catcher_begin(KEY_ESC);
  for (int k : {KEY_A, KEY_B, KEY_C, KEY_D})
    down(k);
  // The fourth key is dropped without ending the capture; the end still comes with a release.
  up(KEY_C);
  EXPECT_TRUE(shortcut_catcher_done());
  EXPECT_EQ(caught(), (Buttons{{KEYBOARD, KEY_A}, {KEYBOARD, KEY_B}, {KEYBOARD, KEY_C}}));
}

TEST(ShortcutCatcher, TheWheelAloneEndsAtOnce)
{
  shortcut_catcher_begin(KEY_ESC);
  // The wheel sends no release to wait for, so its one event is both the press and the end.
  EXPECT_EQ(send(MOUSE_WHEEL_UP_EVENT, 3, GUI_PROCESS_MOUSE_EVENT), 1);
  EXPECT_TRUE(shortcut_catcher_done());
  EXPECT_EQ(caught(), (Buttons{{MOUSE, 3}}));
}

TEST(ShortcutCatcher, CancelEmptiesAndKeysHeldBeforeDoNotEnd)
{
  shortcut_catcher_begin(KEY_ESC);
  up(KEY_B); // held before the capture began
  EXPECT_FALSE(shortcut_catcher_done());
  down(KEY_A);
  // The release of Esc cancels even though no press was seen, and it discards the A that is still
  // held.
  up(KEY_ESC);
  EXPECT_TRUE(shortcut_catcher_done());
  EXPECT_TRUE(caught().empty());
  shortcut_catcher_begin(KEY_ESC);
  EXPECT_EQ(send(KEYBOARD_UP_EVENT, KEY_ESC, GUI_KEYBOARD_EVENT), 1); // cancel only as the node's own key event
  EXPECT_FALSE(shortcut_catcher_done());
}

TEST(ShortcutCatcher, MovesAreInputAndOtherEventsPassOn)
{
  shortcut_catcher_begin(KEY_ESC);
  // A move is used up but adds no button and does not end the capture.
  EXPECT_EQ(send(MOUSE_MOVE_EVENT, 0, GUI_PROCESS_MOUSE_EVENT), 1);
  Event other(TIMESTEP_EVENT);
  EXPECT_EQ(shortcut_catcher().handleEvent(other, nullptr), 0);
  EXPECT_FALSE(shortcut_catcher_done());
}

TEST(ShortcutCatcher, ANullNodeGivesNoButtons)
{
  ShortcutButton out[3];
  // Starts at 7 so that the test sees the count being written on the null path too.
  int count = 7;
  run_shortcut_catcher(nullptr, out, count, KEY_ESC);
  EXPECT_EQ(count, 0);
}

class ShortcutDialog : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // The function's static adds the base paths once per process, however often the suite is set
    // up.
    static const bool paths = add_base_path("") && add_base_path(DEMO_DATA_FOLDER);
    (void)paths;
  }
  void SetUp() override
  {
    // The handle is only a number that tells windows apart; no system window stands behind it.
    window = create_gui_os_window(reinterpret_cast<HWND>(uintptr_t(128)));
    set_main_gui_os_window(window);
  }
  void TearDown() override
  {
    // Closing comes first because it sets the saved control mode again. The modes live in the test
    // bodies, so the mode is cleared after that, and the window goes last, since the dialog hangs
    // below its root node.
    close_shortcut_dialog();
    set_control_mode(nullptr);
    set_main_gui_os_window(nullptr);
    destroy_all_gui_os_windows();
  }
  GuiOsWindow *window = nullptr;
};

TEST_F(ShortcutDialog, OpenTwiceCloseOnceRestoresTheFirstMode)
{
  NamedMode mode;
  set_control_mode(&mode);
  open_shortcut_dialog("scripts/gui/shortcutdlg.gui");
  EXPECT_TRUE(is_shortcut_dialog_open());
  // An open dialog runs with no control mode; the mode before it is kept for the close.
  EXPECT_EQ(get_control_mode(), nullptr);
  EXPECT_EQ(get_shortcut_dialog_root()->parent, window->rootNode);
  // The second open finds no mode set and must not save that over the first one, or the close
  // would restore null.
  open_shortcut_dialog("gui/shortcutdlg.gui");
  close_shortcut_dialog();
  EXPECT_FALSE(is_shortcut_dialog_open());
  EXPECT_EQ(get_shortcut_dialog_root(), nullptr);
  EXPECT_EQ(get_control_mode(), &mode);
  EXPECT_EQ(window->rootNode->children.size(), 0);
}

TEST_F(ShortcutDialog, QuitDlgClosesAtTheNextPassOnly)
{
  NamedMode mode;
  set_control_mode(&mode);
  open_shortcut_dialog("gui/shortcutdlg.gui");
  lua_State *L = get_shortcut_dialog_lua_state();
  // quitDlg is called from a script in the dialog's own state, so closing at once would destroy
  // the state under the running call. It queues a request instead. The name of the hotkey block is
  // fetched only to see that the call works.
  ASSERT_EQ(luaL_dostring(L, "ShortcutDlg.quitDlg() ShortcutDlg.quitDlg() return ShortcutDlg.hotkeyBlkName()"), 0);
  EXPECT_TRUE(is_shortcut_dialog_open()); // still drawn until the pass begins
  perform_delayed_actions();               // both requests: the second only sets the saved mode again
  EXPECT_FALSE(is_shortcut_dialog_open());
  EXPECT_EQ(get_control_mode(), &mode);
}

TEST_F(ShortcutDialog, EscapeInTheDialogQueuesTheClose)
{
  open_shortcut_dialog("scripts/GUI/shortcutdlg.gui");
  StdPcInputEvent esc(GUI_KEYBOARD_EVENT, KEYBOARD_UP_EVENT, KEY_ESC, window->id, nullptr, nullptr, false);
  // The key goes in at the window, as real input would, and has to find its way to the dialog.
  window->handleEvent(esc, nullptr);
  EXPECT_TRUE(is_shortcut_dialog_open());
  perform_delayed_actions();
  EXPECT_FALSE(is_shortcut_dialog_open());
}

// A handler the dialog's script hangs outside the dialog's own tree outlives the dialog: once the
// dialog's state is closed it must answer nothing rather than call into that state.
TEST_F(ShortcutDialog, AHandlerLeftOnTheWindowAnswersNothingOnceTheDialogIsClosed)
{
  open_shortcut_dialog("gui/shortcutdlg.gui");
  // root_node.parent is the window's root node, so the handler is not removed together with the
  // dialog's tree.
  ASSERT_EQ(luaL_dostring(get_shortcut_dialog_lua_state(), "root_node.parent:addHandler('E', function() return 1 end)"), 0);
  Event e(event_class_name_map().addNameId("E"));
  event_class_name_map().delRef(e.eventId);
  // The 1 shows that the handler is in place; without it the 0 after the close would prove
  // nothing.
  EXPECT_EQ(window->rootNode->handleEvent(e, nullptr), 1);
  close_shortcut_dialog();
  EXPECT_EQ(window->rootNode->handleEvent(e, nullptr), 0);
}
