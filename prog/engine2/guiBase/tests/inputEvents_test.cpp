/*
 * Drives the input path from the device callbacks to the events a program reads, using fake
 * devices. A callback such as keyDown or stateChanged writes messages into a global buffer, and
 * read_user_input_event later takes them out in the order they were written, as heap events that
 * the caller must delete. Keyboard and mouse messages also carry a snapshot of both devices. The
 * buffer, the device pointers and the hid state are global, so the fixtures set up what they use
 * before each test. Decoding, button names and hat sectors are also tested by direct calls.
 */
#include "inputFakes.h"
#include "../../drv/hid_dinput/hid_local.h"
#include <guiBase/mvu_guiInputModules.h>
#include <guiBase/mvu_userInput.h>
#include <guiLua/mvu_inputEventIds.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>
#include <memory>

namespace
{
struct InputPath : ::testing::Test
{
  void SetUp() override
  {
    create_user_input_buffer();
    create_gui_kbd_module();
    create_gui_mouse_module();
    set_gui_keyboard_device(&keyboard);
    set_gui_mouse_device(&mouse);
    // This state is global; a key left down by an earlier test would otherwise turn up in the
    // snapshots.
    hid::clear_keyboard_state();
    hid::clear_mouse_state();
  }
  void TearDown() override
  {
    // A test may leave messages unread, so the rest is drained and deleted before the devices,
    // which are members of this fixture, are withdrawn.
    while (Event *e = read_user_input_event())
      delete e;
    set_gui_keyboard_device(nullptr);
    set_gui_mouse_device(nullptr);
  }
  static std::unique_ptr<StdPcInputEvent> next()
  {
    Event *e = read_user_input_event();
    auto *pc = dynamic_cast<StdPcInputEvent *>(e);
    EXPECT_TRUE(pc != nullptr);
    return std::unique_ptr<StdPcInputEvent>(pc);
  }
  FakeKeyboard keyboard;
  FakeMouse mouse;
};
} // namespace

TEST_F(InputPath, KeyEventsCarryTheKeyboardStateOfTheirMoment)
{
  // The state is set before each callback because the snapshot is taken there. Both events are
  // read only after the key is up again, so the first can report it as pressed only from its own
  // message.
  hid::set_key(0x11, true); // W held when it is pressed
  gui_kbd_client().keyDown(&keyboard, 0x11, false);
  hid::set_key(0x11, false);
  gui_kbd_client().keyUp(&keyboard, 0x11);
  auto down = next();
  EXPECT_TRUE(down->is(STD_PC_INPUT_EVENT));
  EXPECT_TRUE(same_event_id(down->inputEventId, KEYBOARD_DOWN_EVENT));
  EXPECT_EQ(down->buttonId, 0x11);
  EXPECT_TRUE(down->isKeyPressed(0x11));
  EXPECT_FALSE(is_input_button_down(2, 0x11)); // the present differs from the snapshot
  auto up = next();
  EXPECT_TRUE(same_event_id(up->inputEventId, KEYBOARD_UP_EVENT));
  EXPECT_FALSE(up->isKeyPressed(0x11));
  EXPECT_EQ(read_user_input_event(), nullptr);
}

TEST_F(InputPath, MouseEventsAndTheirSnapshot)
{
  hid::set_mouse_position(120, 45);
  hid::set_mouse_button(0, true);
  gui_mouse_client().buttonDown(&mouse, 0);
  gui_mouse_client().moved(&mouse, 1, 1);
  gui_mouse_client().wheel(&mouse, 0);
  gui_mouse_client().wheel(&mouse, -120);
  // A movement has button -1, the wheel appears as buttons 3 and 4, and a scroll of 0 counts as
  // up. The position and the held buttons (bit 0, hence 1) come from the hid state, not from the
  // arguments of moved.
  struct Expect
  {
    int *id;
    int button;
  } expected[] = {{&MOUSE_LBDOWN_EVENT, 0}, {&MOUSE_MOVE_EVENT, -1}, {&MOUSE_WHEEL_UP_EVENT, 3}, {&MOUSE_WHEEL_DOWN_EVENT, 4}};
  for (const Expect &x : expected)
  {
    auto e = next();
    EXPECT_TRUE(same_event_id(e->inputEventId, *x.id));
    EXPECT_EQ(e->buttonId, x.button);
    Point2 pos;
    ASSERT_TRUE(e->getMousePosition(pos));
    EXPECT_EQ(pos, Point2(120, 45));
    EXPECT_EQ(e->mouseButtons(), 1);
  }
}

TEST_F(InputPath, WithoutDevicesTheSnapshotsAreEmpty)
{
  set_gui_mouse_device(nullptr);
  set_gui_keyboard_device(nullptr);
  hid::set_key(0x1E, true);
  hid::set_mouse_position(5, 6);
  gui_mouse_client().buttonUp(&mouse, 1);
  auto e = next();
  Point2 pos;
  ASSERT_TRUE(e->getMousePosition(pos));
  EXPECT_EQ(pos, Point2(0, 0));
  EXPECT_FALSE(e->isKeyPressed(0x1E));
  // A keyboard and mouse message: 49 bytes plus one per held key.
  UserInputBuffer &b = *get_user_input_buffer();
  // The mouse message has been read, so the buffer holds only the next one: 49 + 1 for the held
  // 0x1E = 50.
  set_gui_keyboard_device(&keyboard);
  gui_kbd_client().keyDown(&keyboard, 0x1E, false);
  EXPECT_EQ(b.readableBytes(), 50);
}

TEST_F(InputPath, ButtonMessagesAreCountedAsTheyAreRead)
{
  // Keys and mouse buttons count, wheels too, movements not; a message counts when it is read, even
  // without sources to decode it.
  const int before = user_input_buttons_read();
  gui_kbd_client().keyDown(&keyboard, 0x1E, false);
  gui_mouse_client().moved(&mouse, 3, 0);
  gui_mouse_client().buttonDown(&mouse, 0);
  EXPECT_EQ(user_input_buttons_read(), before);
  next();
  EXPECT_EQ(user_input_buttons_read(), before + 1);
  next();
  EXPECT_EQ(user_input_buttons_read(), before + 1);
  next();
  EXPECT_EQ(user_input_buttons_read(), before + 2);
  gui_mouse_client().wheel(&mouse, 120);
  gui_kbd_client().keyUp(&keyboard, 0x1E);
  // With both sources gone the reads return null, yet they still consume and count the wheel and
  // key messages: 2 + 2 = 4.
  set_gui_mouse_state(nullptr);
  set_gui_keyboard_state(nullptr);
  EXPECT_EQ(read_user_input_event(), nullptr);
  EXPECT_EQ(read_user_input_event(), nullptr);
  create_gui_kbd_module();
  create_gui_mouse_module();
  EXPECT_EQ(user_input_buttons_read(), before + 4);
  EXPECT_TRUE(get_user_input_buffer()->empty());
}

TEST_F(InputPath, DecodingTellsDeviceButtonAndPress)
{
  // A wheel step gives its device and button but is not a press; a move or a double click gives
  // device 0 and button 0.
  struct Case
  {
    int *inputId;
    int button, device, decodedButton;
    bool press;
  } cases[] = {
    {&KEYBOARD_DOWN_EVENT, 30, 2, 30, true},
    {&KEYBOARD_REPEAT_EVENT, 30, 2, 30, true},
    {&KEYBOARD_UP_EVENT, 30, 2, 30, false},
    {&MOUSE_RBDOWN_EVENT, 1, 1, 1, true},
    {&MOUSE_MBUP_EVENT, 2, 1, 2, false},
    {&MOUSE_WHEEL_UP_EVENT, 3, 1, 3, false},
    {&MOUSE_MOVE_EVENT, -1, 0, 0, false},
    {&MOUSE_LB_DBLDOWN_EVENT, 0, 0, 0, false},
  };
  for (int event_id : {STD_PC_INPUT_EVENT, GUI_MOUSE_EVENT, GUI_PROCESS_KEYBOARD_EVENT})
    for (const Case &c : cases)
    {
      StdPcInputEvent e(event_id, *c.inputId, c.button, 0, nullptr, nullptr, false);
      // No case expects -5, so the checks prove that both values are written even when nothing is
      // decoded.
      int device = -5, button = -5;
      EXPECT_EQ(decode_input_button(e, device, button), c.press);
      EXPECT_EQ(device, c.device);
      EXPECT_EQ(button, c.decodedButton);
    }
  JoystickInputEvent up(GUI_JOYSTICK_EVENT, 4, JOYSTICK_BUTTON_UP_EVENT, 7, 0, nullptr, false);
  int device = 0, button = 0;
  EXPECT_FALSE(decode_input_button(up, device, button));
  EXPECT_EQ(device, 4);
  EXPECT_EQ(button, 7);
  // device still holds 4 from the joystick event, so the 0 below shows that an event of another
  // kind resets it.
  Event other(TIMESTEP_EVENT);
  EXPECT_FALSE(decode_input_button(other, device, button));
  EXPECT_EQ(device, 0);
}

TEST_F(InputPath, ButtonNames)
{
  EXPECT_STREQ(get_input_button_name(40, 0), "?dev");
  EXPECT_STREQ(get_input_button_name(1, 3), "MWheelUp");
  EXPECT_STREQ(get_input_button_name(1, 9), "?");
  EXPECT_STREQ(get_input_button_name(2, 17), "K17");
}

TEST(UserInputRead, UnknownKindIsFatal)
{
  create_user_input_buffer();
  create_gui_kbd_module();
  UserInputBuffer &b = begin_user_input_message(STD_PC_INPUT_EVENT + 1000);
  (void)b;
  end_user_input_message();
  const std::string text = mvu::fatal_text_of([] { delete read_user_input_event(); });
  EXPECT_NE(text.find("unknown user input event in buffer: id="), std::string::npos) << text;
}

namespace
{
struct Joystick : ::testing::Test
{
  void SetUp() override
  {
    create_user_input_buffer();
    init_game_joystick();
    set_game_joystick_driver(&driver);
  }
  void TearDown() override { set_game_joystick_driver(nullptr); }
  // The messages one poll writes, as (down, key) pairs.
  std::vector<std::pair<bool, int>> poll()
  {
    // The client reports the difference between the current and the previous state, so the copies
    // below are needed: without them the next poll would report the same changes again.
    game_joystick_client().stateChanged(&joy, 0);
    joy.raw.previousButtons = joy.raw.buttons;
    for (int h = 0; h < 4; h++)
      joy.raw.previousPov[h] = joy.raw.pov[h];
    std::vector<std::pair<bool, int>> out;
    while (Event *e = read_user_input_event())
    {
      auto *j = dynamic_cast<JoystickInputEvent *>(e);
      EXPECT_TRUE(j);
      EXPECT_EQ(j->deviceType, 3);
      out.push_back({same_event_id(j->inputEventId, JOYSTICK_BUTTON_DOWN_EVENT), j->buttonId});
      delete e;
    }
    return out;
  }
  FakeJoystick joy;
  FakeDriver driver{&joy};
};
} // namespace

TEST(HatSectors, BordersOfTheSectors)
{
  // Angles are hundredths of a degree, clockwise from up, and -1 is a centred hat; v is 1 for up
  // and -1 for down, u is 1 for right and -1 for left. The straight sectors own their borders:
  // 3000 is still up alone, 3001 is up and right, 6000 is right alone.
  struct Case
  {
    int angle, v, u;
  } cases[] = {{-1, 0, 0}, {0, 1, 0}, {3000, 1, 0}, {3001, 1, 1}, {5999, 1, 1}, {6000, 0, 1}, {12000, 0, 1},
    {12001, -1, 1}, {15000, -1, 0}, {21000, -1, 0}, {21001, -1, -1}, {23999, -1, -1}, {24000, 0, -1},
    {30000, 0, -1}, {30001, 1, -1}, {32999, 1, -1}, {33000, 1, 0}, {35999, 1, 0}};
  for (const Case &c : cases)
  {
    int v = 9, u = 9;
    hat_sector(c.angle, v, u);
    EXPECT_EQ(v, c.v) << c.angle;
    EXPECT_EQ(u, c.u) << c.angle;
  }
}

TEST_F(Joystick, ButtonsAndHatTransitionsInOrder)
{
  EXPECT_TRUE(poll().empty()); // centred hat, no button change
  joy.raw.buttons = 0x5;
  EXPECT_EQ(poll(), (std::vector<std::pair<bool, int>>{{true, 0}, {true, 2}}));
  // Hat buttons are numbered 32 + 4 x hat + direction, with up, right, down and left as 0 to 3.
  // Hat 3 to the left, used last, is 32 + 12 + 3 = 47.
  joy.raw.pov[0] = 0;
  EXPECT_EQ(poll(), (std::vector<std::pair<bool, int>>{{true, 32}}));
  joy.raw.pov[0] = 4500; // up to up-right: only right goes down
  EXPECT_EQ(poll(), (std::vector<std::pair<bool, int>>{{true, 33}}));
  joy.raw.pov[0] = 18000; // up-right to down: right up, up up, down down
  EXPECT_EQ(poll(), (std::vector<std::pair<bool, int>>{{false, 33}, {false, 32}, {true, 34}}));
  joy.raw.pov[3] = 27000;
  EXPECT_EQ(poll(), (std::vector<std::pair<bool, int>>{{true, 47}}));
}

TEST_F(Joystick, NamesAndHeldKeys)
{
  InputStateSource &source = game_joystick_source();
  EXPECT_STREQ(source.getButtonName(0), "J1 Trigger");
  EXPECT_STREQ(source.getButtonName(5), "J1 undef");
  EXPECT_STREQ(source.getButtonName(46), "J1 Hat3 DOWN");
  EXPECT_STREQ(get_input_button_name(3, 33), "J1 Hat0 RIGHT");
  joy.raw.buttons = 2;
  // 3001 is just past the up sector, so up (32 + 4 = 36) and right (37) of hat 1 are both held. No
  // poll is needed, as the queries read the raw state.
  joy.raw.pov[1] = 3001;
  EXPECT_TRUE(is_input_button_down(3, 1));
  EXPECT_FALSE(is_input_button_down(3, 0));
  EXPECT_TRUE(is_input_button_down(3, 36));
  EXPECT_TRUE(is_input_button_down(3, 37));
  EXPECT_FALSE(is_input_button_down(3, 38));
  EXPECT_STREQ(get_input_button_name(4, 0), "J-UNDEF"); // no second joystick
  EXPECT_FALSE(is_input_button_down(4, 0));
  // The raw state still has button 1 set, but without a driver there is no joystick to ask.
  set_game_joystick_driver(nullptr);
  EXPECT_STREQ(get_input_button_name(3, 0), "J-UNDEF");
  EXPECT_FALSE(is_input_button_down(3, 1));
}
