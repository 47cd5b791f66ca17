/*
 * Exercises the mouse side of the DirectInput 8 device: axis and button records, the state in
 * relative and absolute mode, SDL event translation and exclusive access. Movement goes in through
 * scripted calls or SDL events and comes out both as records and as a state structure, whose size
 * has to match the data format. In relative mode reading the state also resets its axes, so the
 * number of reads in a test matters. The last exclusive test follows the wish for relative mouse
 * mode, which depends on who holds the mouse and on the foreground.
 */
#include "di_fixture.h"

#include <SDL_events.h>

namespace
{
constexpr DWORD exclusiveMouse = DISCL_EXCLUSIVE | DISCL_FOREGROUND;

// More than a getter in relative mode: each call uses up the movement gathered so far, so keep the
// result instead of calling again.
DIMOUSESTATE2 mouse_state(IDirectInputDevice8A *d)
{
  DIMOUSESTATE2 s{};
  EXPECT_EQ(d->GetDeviceState(sizeof(s), &s), DI_OK);
  return s;
}
} // namespace

TEST_F(DiTest, MotionRecordsShareTimeAndSequence)
{
  IDirectInputDevice8A *d = device(GUID_SysMouse, c_dfDIMouse2, exclusiveMouse, 32);
  ASSERT_EQ(d->Acquire(), DI_OK);
  dinput8_fake_mouse_move(3, -2, 50);
  dinput8_fake_mouse_move(4, 0, 60);
  auto records = drain(d);
  // The first move gives an X and a Y record, the second only X, hence 3. The shared sequence
  // number lets a reader pair the two axes of one move.
  ASSERT_EQ(records.size(), 3u);  // a movement of 0 gives no record
  EXPECT_EQ(records[0].dwOfs, DIMOFS_X);
  EXPECT_EQ(LONG(records[0].dwData), 3);
  EXPECT_EQ(records[1].dwOfs, DIMOFS_Y);
  // dwData is unsigned, so a negative movement has to be cast back: -2 is stored as 0xFFFFFFFE.
  EXPECT_EQ(LONG(records[1].dwData), -2);
  EXPECT_EQ(records[0].dwTimeStamp, records[1].dwTimeStamp);
  EXPECT_EQ(records[0].dwSequence, records[1].dwSequence);
  EXPECT_EQ(records[2].dwTimeStamp, 60u);
  EXPECT_GT(records[2].dwSequence, records[1].dwSequence);
}

TEST_F(DiTest, RelativeStateIsTheMovementSinceTheLastLook)
{
  IDirectInputDevice8A *d = device(GUID_SysMouse, c_dfDIMouse2, exclusiveMouse);
  ASSERT_EQ(d->Acquire(), DI_OK);
  dinput8_fake_mouse_move(5, 7, 1);
  dinput8_fake_mouse_move(-1, 1, 2);
  dinput8_fake_mouse_wheel(240, 3);
  // Moves add up between reads: 5 - 1 = 4 and 7 + 1 = 8. The wheel's 240 is two notches of 120.
  DIMOUSESTATE2 s = mouse_state(d);
  EXPECT_EQ(s.lX, 4);
  EXPECT_EQ(s.lY, 8);
  EXPECT_EQ(s.lZ, 240);
  s = mouse_state(d);
  EXPECT_EQ(s.lX, 0);
  EXPECT_EQ(s.lZ, 0);
}

TEST_F(DiTest, AbsoluteAxisModeKeepsThePosition)
{
  IDirectInputDevice8A *d = nullptr;
  ASSERT_EQ(di->CreateDevice(GUID_SysMouse, &d, nullptr), DI_OK);
  owned.push_back(d);
  ASSERT_EQ(d->SetDataFormat(&c_dfDIMouse2), DI_OK);
  ASSERT_EQ(set_dword(d, DIPROP_AXISMODE, DIPH_DEVICE, 0, DIPROPAXISMODE_ABS), DI_OK);
  ASSERT_EQ(set_dword(d, DIPROP_BUFFERSIZE, DIPH_DEVICE, 0, 4), DI_OK);
  ASSERT_EQ(d->Acquire(), DI_OK);
  dinput8_fake_mouse_move(5, 0, 1);
  dinput8_fake_mouse_move(5, 0, 2);
  EXPECT_EQ(mouse_state(d).lX, 10);
  // The second read gives 10 again, as looking does not reset an absolute axis.
  EXPECT_EQ(mouse_state(d).lX, 10);
  auto records = drain(d);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(LONG(records[1].dwData), 10);  // buffered absolute data is the position
  // DIPROPAXISMODE_ABS is 0, so the value starts at 9; a call that wrote nothing would otherwise
  // pass.
  DIPROPDWORD mode{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 9};
  ASSERT_EQ(d->GetProperty(DIPROP_AXISMODE, &mode.diph), DI_OK);
  EXPECT_EQ(mode.dwData, DIPROPAXISMODE_ABS);
}

TEST_F(DiTest, SdlMouseEventsBecomeDirectInputRecords)
{
  IDirectInputDevice8A *d = device(GUID_SysMouse, c_dfDIMouse2, exclusiveMouse, 32);
  ASSERT_EQ(d->Acquire(), DI_OK);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.timestamp = 10;
  e.motion.xrel = -6;
  e.motion.yrel = 2;
  dinput8_feed_event(e);
  // SDL_Event is a union, so it is cleared before its type changes, or bytes of the motion would
  // be read as button fields.
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.timestamp = 11;
  dinput8_feed_event(e);
  e.button.button = SDL_BUTTON_MIDDLE;
  dinput8_feed_event(e);
  e.button.button = SDL_BUTTON_X1;
  dinput8_feed_event(e);
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -1;
  e.wheel.timestamp = 12;
  dinput8_feed_event(e);
  // A flipped wheel turns the sign round, so 1 here has to give the same -120 as the -1 before.
  e.wheel.y = 1;
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  dinput8_feed_event(e);

  auto records = drain(d);
  // Two axes, three buttons and two wheel turns. SDL counts left, middle, right and DirectInput
  // left, right, middle, so the right button becomes BUTTON1 and the middle one BUTTON2.
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records[0].dwOfs, DIMOFS_X);
  EXPECT_EQ(LONG(records[0].dwData), -6);
  EXPECT_EQ(records[2].dwOfs, DIMOFS_BUTTON1);
  EXPECT_EQ(records[2].dwData, 0x80u);
  EXPECT_EQ(records[3].dwOfs, DIMOFS_BUTTON2);
  EXPECT_EQ(records[4].dwOfs, DIMOFS_BUTTON3);
  EXPECT_EQ(records[5].dwOfs, DIMOFS_Z);
  EXPECT_EQ(LONG(records[5].dwData), -120);
  EXPECT_EQ(LONG(records[6].dwData), -120);
  DIMOUSESTATE2 s = mouse_state(d);
  EXPECT_EQ(s.rgbButtons[0], 0);
  EXPECT_EQ(s.rgbButtons[1], 0x80);

  DIPROPDWORD granularity{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), DIMOFS_Z, DIPH_BYOFFSET}, 0};
  ASSERT_EQ(d->GetProperty(DIPROP_GRANULARITY, &granularity.diph), DI_OK);
  EXPECT_EQ(granularity.dwData, 120u);
}

TEST_F(DiTest, ExclusiveMouseIsOneAtATimeAndWantsRelativeMode)
{
  IDirectInputDevice8A *first = device(GUID_SysMouse, c_dfDIMouse2, exclusiveMouse);
  IDirectInputDevice8A *second = device(GUID_SysMouse, c_dfDIMouse2, exclusiveMouse);
  IDirectInputDevice8A *shared = device(GUID_SysMouse, c_dfDIMouse2, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  // Asking for the exclusive level is not enough; the wish begins with Acquire.
  EXPECT_FALSE(dinput8_relative_mouse_wanted());
  ASSERT_EQ(first->Acquire(), DI_OK);
  EXPECT_TRUE(dinput8_relative_mouse_wanted());
  EXPECT_EQ(second->Acquire(), DIERR_OTHERAPPHASPRIO);
  EXPECT_EQ(shared->Acquire(), DI_OK);
  EXPECT_EQ(first->Unacquire(), DI_OK);
  // The shared device is still acquired, but only an exclusive one asks for relative mode.
  EXPECT_FALSE(dinput8_relative_mouse_wanted());
  EXPECT_EQ(second->Acquire(), DI_OK);
  dinput8_set_foreground(false);
  EXPECT_FALSE(dinput8_relative_mouse_wanted());
  dinput8_sync_main_thread();  // without a video subsystem it has nothing to switch
}

TEST_F(DiTest, FourButtonFormatDropsTheUpperButtons)
{
  IDirectInputDevice8A *d = device(GUID_SysMouse, c_dfDIMouse, exclusiveMouse, 8);
  ASSERT_EQ(d->Acquire(), DI_OK);
  dinput8_fake_mouse_button(5, true, 1);
  dinput8_fake_mouse_button(3, true, 2);
  auto records = drain(d);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].dwOfs, DIMOFS_BUTTON3);
  DIMOUSESTATE s{};
  // s is smaller than the size claimed here, so the call has to refuse before it writes anything.
  EXPECT_EQ(d->GetDeviceState(sizeof(DIMOUSESTATE2), &s), DIERR_INVALIDPARAM);
  ASSERT_EQ(d->GetDeviceState(sizeof(s), &s), DI_OK);
  EXPECT_EQ(s.rgbButtons[3], 0x80);
}
