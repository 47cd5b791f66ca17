// The button's mouse handling as sequences of input events, hiding, checked looks and ownership of
// its visuals.
#include "widgetInput.h"
#include <guiBase/mvu_guiButton.h>
#include <guiLua/mvu_guiVisual.h>
#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;

// The button spans x 10..50 and y 10..30, so the tests' point 20,20 is over it, while 80,20 and
// 90,90 are off it.
struct Button : ::testing::Test
{
  void SetUp() override
  {
    button.rect.left = 10, button.rect.top = 10, button.rect.width = 40, button.rect.height = 20;
    button.setHittester(new GuiHittester);
    button.initControlHandlers();
  }
  // The capture is global and several tests end with the button holding it. This runs before the
  // fixture's members are destroyed, so no pointer to the dead button stays behind for the next
  // test.
  void TearDown() override { set_mouse_capture(nullptr); }
  GuiButton button;
  // Declared after the button because it is built from it; members are destroyed in reverse order,
  // so the log goes first.
  EventLog log{button};
};

// One input and what must hold right after it. Steps build on each other: the button keeps its
// state from one to the next, and also from one run_steps call to a later one in the same test.
struct Step
{
  const char *what;
  int input;
  float x, y;
  unsigned buttons;
  Lines events; // in order, the processed input itself left out
  bool pressed, hilited, captured;
};

void run_steps(GuiButton &button, EventLog &log, const std::vector<Step> &steps)
{
  for (const Step &s : steps)
  {
    send_mouse(button, s.input, s.x, s.y, s.buttons);
    Lines got;
    // Taking the log after each input empties it, so a step sees only its own events. rfind with
    // position 0 is a prefix test.
    for (const std::string &l : log.take())
      if (l.rfind("GUI_PROCESS", 0) != 0)
        got.push_back(l);
    EXPECT_EQ(got, s.events) << s.what;
    EXPECT_EQ(button.isPressed(), s.pressed) << s.what;
    EXPECT_EQ(bool(button.flags & GuiNode::FLAG_HILITED), s.hilited) << s.what;
    EXPECT_EQ(get_mouse_capture() == &button, s.captured) << s.what;
  }
}
} // namespace

// The pointer is still over the button after the release, so hilite and capture stay; only the
// pressed state ends.
TEST_F(Button, ClickFiresOnReleaseAfterTheUpEvent)
{
  run_steps(button, log,
    {
      {"move over", MOUSE_MOVE_EVENT, 20, 20, 0, {"GUI_BUTTON_HILITE_EVENT", "GUI_HILITE_ON_EVENT"}, false, true, true},
      {"press", MOUSE_LBDOWN_EVENT, 20, 20, LEFT_HELD, {"GUI_BUTTON_DOWN_EVENT"}, true, true, true},
      {"release", MOUSE_LBUP_EVENT, 20, 20, 0, {"GUI_BUTTON_UP_EVENT", "GUI_BUTTON_PRESSED_EVENT"}, false, true, true},
    });
}

// Leaving the button already sends the up event and ends the press, so the later release at 80,20
// finds nothing to finish and sends no event.
TEST_F(Button, DragOffLosesHilitePressAndCaptureWithoutAPress)
{
  run_steps(button, log,
    {
      {"press", MOUSE_LBDOWN_EVENT, 20, 20, LEFT_HELD, {"GUI_HILITE_ON_EVENT", "GUI_BUTTON_DOWN_EVENT"}, true, true, true},
      {"drag off", MOUSE_MOVE_EVENT, 80, 20, LEFT_HELD, {"GUI_HILITE_OFF_EVENT", "GUI_BUTTON_UP_EVENT"}, false, false, false},
      {"release off", MOUSE_LBUP_EVENT, 80, 20, 0, {}, false, false, false},
    });
}

TEST_F(Button, RightClickAndDoubleClickSendTheirEventNames)
{
  run_steps(button, log,
    {
      {"right press", MOUSE_RBDOWN_EVENT, 20, 20, RIGHT_HELD, {"GUI_HILITE_ON_EVENT", "GUI_BUTTON_DOWN_EVENT"}, true, true, true},
      {"right release", MOUSE_RBUP_EVENT, 20, 20, 0, {"GUI_BUTTON_UP_EVENT", "GUI_BUTTON_PRESSED_EVENT"}, false, true, true},
      {"second release of a double click", MOUSE_LB_DBLUP_EVENT, 20, 20, 0, {"GUI_BUTTON_DBLCLICK_EVENT"}, false, true, true},
    });
  // Only the event that reports the finished right click takes the new name; the down and up
  // events keep theirs. The button is still hilited from the steps above, so this press sends no
  // GUI_HILITE_ON_EVENT.
  button.setEventName(button.rclickEvent, "MY_RCLICK");
  run_steps(button, log,
    {
      {"right press", MOUSE_RBDOWN_EVENT, 20, 20, RIGHT_HELD, {"GUI_BUTTON_DOWN_EVENT"}, true, true, true},
      {"right release", MOUSE_RBUP_EVENT, 20, 20, 0, {"GUI_BUTTON_UP_EVENT", "MY_RCLICK"}, false, true, true},
    });
}

TEST(ButtonInWindow, DoubleClickSendsOnePressAndOneDoubleClick)
{
  auto *button = new GuiButton;
  button->setHittester(new GuiHittester);
  button->initControlHandlers();
  WidgetWindow window(button, 10, 10, 40, 20);
  EventLog log{*button};
  // The ids the double-click step gives a quick second click. The button holds the capture from the
  // first input on, so each input reaches it as the capture holder and, when it lets it pass, again
  // under the pointer.
  const int inputs[][2] = {{MOUSE_MOVE_EVENT, 0}, {MOUSE_LBDOWN_EVENT, LEFT_HELD}, {MOUSE_LBUP_EVENT, 0},
    {MOUSE_LB_DBLDOWN_EVENT, LEFT_HELD}, {MOUSE_LB_DBLUP_EVENT, 0}};
  for (const auto &input : inputs)
    window.send(input[0], 20, 20, unsigned(input[1]));
  // The second click sends down and up like the first, but ends in the double-click event instead
  // of a second pressed event. The prefix leaves out GUI_HILITE_ON_EVENT.
  EXPECT_EQ(log.take("GUI_BUTTON_"), (Lines{"GUI_BUTTON_HILITE_EVENT", "GUI_BUTTON_DOWN_EVENT", "GUI_BUTTON_UP_EVENT",
                                       "GUI_BUTTON_PRESSED_EVENT", "GUI_BUTTON_DOWN_EVENT", "GUI_BUTTON_UP_EVENT",
                                       "GUI_BUTTON_DBLCLICK_EVENT"}));
}

TEST_F(Button, WheelAndOtherCapturesAreLeftAlone)
{
  EXPECT_EQ(send_mouse(button, MOUSE_WHEEL_UP_EVENT, 20, 20, 0), CONT_HANDLING);
  EXPECT_EQ(button.flags & GuiNode::FLAG_HILITED, 0);
  GuiNode other;
  // While another node holds the capture, a press at a point over the button is passed on and does
  // not press it.
  set_mouse_capture(&other);
  EXPECT_EQ(send_mouse(button, MOUSE_LBDOWN_EVENT, 20, 20, LEFT_HELD), CONT_HANDLING);
  EXPECT_FALSE(button.isPressed());
  set_mouse_capture(nullptr);
  // Over the button: a stop for this node only (the caller sees 0) from a capture route, 1 from the
  // node that hit-tested it.
  EXPECT_EQ(send_mouse(button, MOUSE_MOVE_EVENT, 20, 20, 0), CONT_HANDLING);
  EXPECT_EQ(get_mouse_capture(), &button);
  EXPECT_EQ(send_mouse(button, MOUSE_MOVE_EVENT, 90, 90, 0, 0, &button), STOP_HANDLING);
}

TEST_F(Button, HidingAPressedButtonReleasesItAndTheCapture)
{
  send_mouse(button, MOUSE_LBDOWN_EVENT, 20, 20, LEFT_HELD);
  // The capture is moved away from the button first, so the null check at the end shows that
  // hiding a pressed button clears the capture even when another node holds it.
  GuiNode other;
  set_mouse_capture(&other);
  // Drops the events of the press, so that the up event found below can only come from the hiding.
  log.take();
  button.setVisible(false);
  EXPECT_EQ(log.take("GUI_BUTTON"), (Lines{"GUI_BUTTON_UP_EVENT"}));
  EXPECT_EQ(get_mouse_capture(), nullptr);
}

TEST_F(Button, SameVisualInTwoSlotsIsDeletedOnce)
{
  auto *button2 = new GuiButton;
  auto *shared = new GuiVisual;
  // The button deletes the visuals in its slots, so one pointer in two of them must be recognised;
  // the down slot holds a separate visual that is deleted as well.
  button2->upVisual = shared;
  button2->hiliteVisual = shared;
  button2->downVisual = new GuiVisual;
  delete button2; // ASan reports a second delete
  SUCCEED();
}
