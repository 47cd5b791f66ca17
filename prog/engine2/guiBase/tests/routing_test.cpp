/*
 * Follows input events from the dispatcher to a window and on to its nodes, and checks who holds
 * the mouse capture and the keyboard focus. A Recorder hooks into the hubs under test and logs the
 * order in which they see events. Windows, capture and focus are global, so the Windows fixture
 * undoes them after each test. Clicks adds a dispatcher with a clock the test sets, which makes
 * the double-click limits exact to the millisecond.
 */
#include <guiBase/mvu_guiModules.h>
#include <guiBase/mvu_guiOsWindow.h>
#include <guiBase/mvu_userInput.h>
#include <guiLua/mvu_guiNode.h>
#include <guiLua/mvu_inputEventIds.h>
#include <nameMap/mvu_nameMap.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Turns a plain number into a window handle. The tests need only distinct values such as 16, 32
// and 48; no system window is behind them.
HWND handle(uintptr_t n) { return reinterpret_cast<HWND>(n); }

// Records, in its log, "<who> <event name>" for every event reaching a hub's pre-list.
struct Recorder
{
  std::vector<std::string> log;
  // What each tap returns to its hub. The capture test needs the 0: the child's tap has to decline
  // before the root is asked.
  int answer = 0;
  struct Tap
  {
    Recorder *recorder;
    std::string who;
    EventHandlerNode *lastFrom = nullptr;
  };
  // The hub keeps the bare address of a Tap and watch returns a reference to it, so each Tap has
  // its own allocation: a second watch may grow the vector but does not move the first Tap.
  std::vector<std::unique_ptr<Tap>> taps;
  Tap &watch(EventHandlerHub &hub, const char *who)
  {
    taps.push_back(std::make_unique<Tap>(Tap{this, who}));
    hub.preList.append(taps.back().get(), [](void *o, Event &e, EventHandlerHub *) {
      auto *tap = static_cast<Tap *>(o);
      tap->recorder->log.push_back(tap->who + " " + event_class_name_map().getName(e.eventId));
      tap->lastFrom = e.from;
      return tap->recorder->answer;
    });
    return *taps.back();
  }
};

struct Windows : ::testing::Test
{
  void TearDown() override
  {
    // Capture and focus are let go while their windows still exist. Destroying the windows then
    // empties the list, which the test that expects its third window at index 1 relies on.
    set_window_mouse_capture(nullptr);
    set_window_keyboard_focus(nullptr);
    destroy_all_gui_os_windows();
  }
};
} // namespace

TEST_F(Windows, ListedOnceNullEntriesReused)
{
  EXPECT_EQ(create_gui_os_window(nullptr), nullptr);
  GuiOsWindow *a = create_gui_os_window(handle(16)), *b = create_gui_os_window(handle(32));
  EXPECT_EQ(create_gui_os_window(handle(16)), a);
  EXPECT_EQ(find_gui_os_window(handle(32)), b);
  EXPECT_EQ(find_gui_os_window_by_id(b->id), b);
  // Saved before the window goes, as b must not be read afterwards.
  const int b_id = b->id;
  destroy_gui_os_window(handle(32));
  EXPECT_EQ(find_gui_os_window_by_id(b_id), nullptr);
  GuiOsWindow *c = create_gui_os_window(handle(48));
  EXPECT_EQ(get_gui_os_window(1), c);
  EXPECT_NE(c->id, b_id); // a new window never takes an old id
}

TEST_F(Windows, CaptureNodeFirstThenTheRootWhenItDeclines)
{
  GuiOsWindow *w = create_gui_os_window(handle(16));
  GuiNode *child = new GuiNode;
  w->rootNode->addChild(child);
  Recorder rec;
  rec.watch(*child, "child");
  rec.watch(*w->rootNode, "root");
  set_mouse_capture(child);
  EXPECT_EQ(get_mouse_capture(), child);
  EXPECT_EQ(w->captureNode, child);
  rec.log.clear();
  StdPcInputEvent e(GUI_MOUSE_EVENT, MOUSE_LBDOWN_EVENT, 0, w->id, nullptr, nullptr, false);
  w->handleEvent(e, nullptr);
  // An ASSERT, so that a short log ends the test before entries 0 and 1 are read. Later entries
  // are allowed. The two stages use different ids: the capture node sees GUI_PROCESS_MOUSE_EVENT,
  // the root GUI_MOUSE_EVENT.
  ASSERT_GE(rec.log.size(), 2u);
  EXPECT_EQ(rec.log[0], "child GUI_PROCESS_MOUSE_EVENT");
  EXPECT_EQ(rec.log[1], "root GUI_MOUSE_EVENT");
  delete child; // a node that dies gives the capture up
  EXPECT_EQ(get_mouse_capture(), nullptr);
}

TEST_F(Windows, NewCaptureReleasesTheOldWindowFirstAndForeignTreesClearIt)
{
  GuiOsWindow *a = create_gui_os_window(handle(16)), *b = create_gui_os_window(handle(32));
  GuiNode *na = new GuiNode, *nb = new GuiNode;
  a->rootNode->addChild(na);
  b->rootNode->addChild(nb);
  Recorder rec;
  Recorder::Tap &tap_a = rec.watch(*a, "a");
  rec.watch(*b, "b");
  set_mouse_capture(na);
  rec.log.clear();
  set_mouse_capture(nb);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"a RELEASE_MOUSE_CAPTURE_EVENT", "b SET_MOUSE_CAPTURE_EVENT"}));
  // The release event names the node that takes the capture as its sender, not the one that loses
  // it.
  EXPECT_EQ(tap_a.lastFrom, nb);
  EXPECT_EQ(get_mouse_capture(), nb);
  // Belongs to no window, so the capture ends with b's release and no set event follows.
  GuiNode orphan;
  rec.log.clear();
  set_mouse_capture(&orphan);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"b RELEASE_MOUSE_CAPTURE_EVENT"}));
  EXPECT_EQ(get_mouse_capture(), nullptr);
  set_mouse_capture(na);
  destroy_gui_os_window(handle(16));
  EXPECT_EQ(get_mouse_capture(), nullptr);
}

TEST_F(Windows, FocusFromSomethingThatIsNoNodeClearsTheFocusNode)
{
  GuiOsWindow *w = create_gui_os_window(handle(16));
  GuiNode *child = new GuiNode;
  w->rootNode->addChild(child);
  set_keyboard_focus(child);
  EXPECT_EQ(get_keyboard_focus(), child);
  Event not_a_node(SET_KEYBOARD_FOCUS_EVENT, w, false);
  w->handleEvent(not_a_node, nullptr);
  EXPECT_EQ(w->focusNode, nullptr);
}

namespace
{
int64_t fake_now = 0;
int64_t fake_clock() { return fake_now; }

struct Clicks : Windows
{
  void SetUp() override
  {
    fake_now = 100000;
    dispatcher.clock = fake_clock;
    // With the clock at 100000 this puts the last press 200000 ms back, far beyond the 400 ms
    // limit, so the first click of a test is never a double one.
    for (int64_t &t : dispatcher.lastDownTime)
      t = -100000;
  }
  // The id a mouse input event at (x, y) and time t leaves the double-click step with.
  std::string at(int64_t t, int *id, float x = 10, float y = 10)
  {
    fake_now = 100000 + t;
    return event_class_name_map().getName(dispatcher.doubleClickStep(*id, Point2(x, y)));
  }
  RootGuiDispatcher dispatcher;
};
} // namespace

TEST_F(Clicks, SecondClickWithin400MsIsDouble)
{
  EXPECT_EQ(at(0, &MOUSE_LBDOWN_EVENT), "MOUSE_LBDOWN_EVENT");
  EXPECT_EQ(at(50, &MOUSE_LBUP_EVENT), "MOUSE_LBUP_EVENT");
  EXPECT_EQ(at(100, &MOUSE_LBDOWN_EVENT), "MOUSE_LB_DBLDOWN_EVENT");
  EXPECT_EQ(at(150, &MOUSE_LBUP_EVENT), "MOUSE_LB_DBLUP_EVENT");
}

TEST_F(Clicks, At401MsAPlainPairAt400ADoubleDownWithAPlainUp)
{
  at(0, &MOUSE_LBDOWN_EVENT);
  at(50, &MOUSE_LBUP_EVENT);
  EXPECT_EQ(at(401, &MOUSE_LBDOWN_EVENT), "MOUSE_LBDOWN_EVENT");
  EXPECT_EQ(at(450, &MOUSE_LBUP_EVENT), "MOUSE_LBUP_EVENT");
  at(1000, &MOUSE_LBUP_EVENT);
  at(2000, &MOUSE_LBDOWN_EVENT);
  // Exactly 400 ms after the press at 2000 still counts. The release at 2450 stays plain all the
  // same, so a double press alone does not make its release double.
  EXPECT_EQ(at(2400, &MOUSE_LBDOWN_EVENT), "MOUSE_LB_DBLDOWN_EVENT");
  EXPECT_EQ(at(2450, &MOUSE_LBUP_EVENT), "MOUSE_LBUP_EVENT");
}

TEST_F(Clicks, TwoPixelsAwayIsDoubleThreeIsNot)
{
  at(0, &MOUSE_RBDOWN_EVENT, 10, 10);
  EXPECT_EQ(at(100, &MOUSE_RBDOWN_EVENT, 12, 10), "MOUSE_RB_DBLDOWN_EVENT");
  at(1000, &MOUSE_RBDOWN_EVENT, 10, 10);
  EXPECT_EQ(at(1100, &MOUSE_RBDOWN_EVENT, 13, 10), "MOUSE_RBDOWN_EVENT");
}

TEST_F(Clicks, ARightClickMovesTheSharedClickPosition)
{
  at(0, &MOUSE_LBDOWN_EVENT, 10, 10);
  at(50, &MOUSE_RBDOWN_EVENT, 50, 50);
  // The right click left the stored position at (50, 50), 40 pixels away, so this press is plain
  // although it comes 100 ms after the left one at the same spot. Below, (51, 50) is one pixel
  // from the right click and gives a double.
  EXPECT_EQ(at(100, &MOUSE_LBDOWN_EVENT, 10, 10), "MOUSE_LBDOWN_EVENT");
  at(1000, &MOUSE_LBDOWN_EVENT, 10, 10);
  at(1050, &MOUSE_RBDOWN_EVENT, 50, 50);
  EXPECT_EQ(at(1100, &MOUSE_LBDOWN_EVENT, 51, 50), "MOUSE_LB_DBLDOWN_EVENT");
}

TEST_F(Clicks, EventsGoToTheirWindowOrAreOfferedToEach)
{
  GuiOsWindow *a = create_gui_os_window(handle(16)), *b = create_gui_os_window(handle(32));
  Recorder rec;
  rec.watch(*a->rootNode, "a");
  rec.watch(*b->rootNode, "b");
  StdPcInputEvent key(STD_PC_INPUT_EVENT, KEYBOARD_DOWN_EVENT, 30, b->id, nullptr, nullptr, false);
  dispatcher.handleEvent(key, nullptr);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"b GUI_KEYBOARD_EVENT"}));
  rec.log.clear();
  StdPcInputEvent gone(STD_PC_INPUT_EVENT, KEYBOARD_DOWN_EVENT, 30, b->id + 100, nullptr, nullptr, false);
  EXPECT_EQ(dispatcher.handleEvent(gone, nullptr), 0);
  EXPECT_TRUE(rec.log.empty());
  // A window whose delegate answers 2 reports 0, so the next window still gets the event.
  a->getEventDelegates(STD_PC_INPUT_EVENT).append(a, [](void *, Event &, EventHandlerHub *) { return 2; });
  // Window id 0 names no window, so each is offered the event. The delegate stops it in a before
  // the root's tap, hence only b logs it.
  StdPcInputEvent nobody(STD_PC_INPUT_EVENT, KEYBOARD_DOWN_EVENT, 30, 0, nullptr, nullptr, false);
  EXPECT_EQ(dispatcher.handleEvent(nobody, nullptr), 0);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"b STD_PC_INPUT_EVENT"}));
}
