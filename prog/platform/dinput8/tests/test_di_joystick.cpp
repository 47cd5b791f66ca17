/*
 * Checks joysticks from their objects and properties to the state and buffered data a game reads.
 * Each test adds a scripted joystick under its own name, finds its device by that name, sets
 * properties or a data format, acquires it and then pushes raw input by joystick id. The input
 * passes through the data format for its offset and, for axes, through range, dead zone and
 * saturation. Polled joysticks hold it back until Poll.
 */
#include "di_fixture.h"

#include <SDL_events.h>

#include <cmath>

namespace
{
// A failed read is reported but leaves the state zeroed, in which a hat would read as pointing up
// and not as centred.
DIJOYSTATE2 joy_state(IDirectInputDevice8A *d)
{
  DIJOYSTATE2 s{};
  EXPECT_EQ(d->GetDeviceState(sizeof(s), &s), DI_OK);
  return s;
}

// Eight axes fill the state's axis fields, while the 6 hats exceed the 4 it can hold and the 40
// buttons exceed the 32 of the narrow format.
DiFakeJoystick full_joystick(const char *name)
{
  DiFakeJoystick j;
  j.name = name;
  j.axes = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider,
            &GUID_Slider};
  j.buttons = 40;
  j.povs = 6;
  return j;
}

// The default range 0..65535 without dead zone.
LONG map_expected(int raw)
{
  // Raw values run from -32768 to 32767, so adding 0.5 makes them symmetric around 0. The sum is
  // raw + 32768: -32768 gives 0, 1000 gives 33768 and 32767 gives 65535.
  return LONG(std::lround(32767.5 + (raw + 0.5)));
}

struct Objects
{
  std::vector<DIDEVICEOBJECTINSTANCEA> list;
};

// Copies each description, so the list can be used after the enumeration has ended.
BOOL collect_object(LPCDIDEVICEOBJECTINSTANCEA o, LPVOID ref)
{
  static_cast<Objects *>(ref)->list.push_back(*o);
  return DIENUM_CONTINUE;
}

Objects objects(IDirectInputDevice8A *d, DWORD flags)
{
  Objects o;
  EXPECT_EQ(d->EnumObjects(collect_object, &o, flags), DI_OK);
  return o;
}
} // namespace

TEST_F(DiTest, ObjectsSitAtTheirExtendedStateOffsets)
{
  dinput8_fake_add_joystick(full_joystick("Full Stick"));
  IDirectInputDevice8A *d = joystick_device("Full Stick");
  Objects axes = objects(d, DIDFT_AXIS);
  ASSERT_EQ(axes.list.size(), 8u);
  for (DWORD i = 0; i < 8; i++)
  {
    EXPECT_EQ(axes.list[i].dwOfs, i * 4);
    EXPECT_TRUE(axes.list[i].dwType & DIDFT_ABSAXIS);
  }
  EXPECT_TRUE(axes.list[6].guidType == GUID_Slider);
  EXPECT_STREQ(axes.list[0].tszName, "X Axis");
  Objects buttons = objects(d, DIDFT_BUTTON);
  ASSERT_EQ(buttons.list.size(), 40u);
  // Buttons follow six axes, two sliders and four hats of 4 bytes each, so they start at 48 and
  // button 39 sits at 87.
  EXPECT_EQ(buttons.list[39].dwOfs, DWORD(DIJOFS_BUTTON(39)));
  Objects hats = objects(d, DIDFT_POV);
  ASSERT_EQ(hats.list.size(), 4u);  // a joystick state has room for 4 hats
  EXPECT_EQ(hats.list[3].dwOfs, DWORD(DIJOFS_POV(3)));
  // 8 axes, 40 buttons and the 4 hats that fit.
  EXPECT_EQ(objects(d, DIDFT_ALL).list.size(), 52u);

  DIDEVCAPS caps{};
  caps.dwSize = sizeof(caps);
  ASSERT_EQ(d->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwAxes, 8u);
  EXPECT_EQ(caps.dwButtons, 40u);
  EXPECT_EQ(caps.dwPOVs, 4u);
  EXPECT_FALSE(caps.dwFlags & (DIDC_POLLEDDEVICE | DIDC_FORCEFEEDBACK));
}

TEST_F(DiTest, AxisOfAnotherTypeStaysOutOfTheFormat)
{
  DiFakeJoystick j;
  j.name = "Odd Stick";
  j.axes = {&GUID_XAxis, &GUID_Unknown};
  dinput8_fake_add_joystick(j);
  IDirectInputDevice8A *d = joystick_device("Odd Stick");
  Objects axes = objects(d, DIDFT_AXIS);
  ASSERT_EQ(axes.list.size(), 2u);
  EXPECT_TRUE(axes.list[1].guidType == GUID_Unknown);
  EXPECT_EQ(axes.list[1].dwOfs, 4u);  // its native offset
  DIDEVICEOBJECTINSTANCEA info{};
  info.dwSize = sizeof(info);
  // The standard format has the Y axis at offset 4, and this axis is of another type, so nothing
  // is mapped there. By its id the object can still be found.
  EXPECT_EQ(d->GetObjectInfo(&info, 4, DIPH_BYOFFSET), DIERR_OBJECTNOTFOUND);
  EXPECT_EQ(d->GetObjectInfo(&info, axes.list[1].dwType, DIPH_BYID), DI_OK);
}

TEST_F(DiTest, AxisRangesDeadZonesAndSaturation)
{
  int id = dinput8_fake_add_joystick(full_joystick("Range Stick"));
  IDirectInputDevice8A *d = joystick_device("Range Stick");
  Objects axes = objects(d, DIDFT_AXIS);
  // X is named by its object id and Y by its offset in the data format; both ways must reach the
  // same kind of setting.
  ASSERT_EQ(set_range(d, DIPH_BYID, axes.list[0].dwType, -32000, 32000), DI_OK);
  ASSERT_EQ(set_range(d, DIPH_BYOFFSET, DIJOFS_Y, -1000, 1000), DI_OK);
  ASSERT_EQ(set_dword(d, DIPROP_DEADZONE, DIPH_BYOFFSET, DIJOFS_Y, 2000), DI_OK);
  ASSERT_EQ(set_dword(d, DIPROP_SATURATION, DIPH_BYOFFSET, DIJOFS_Y, 8000), DI_OK);
  // The refused settings are an empty range, a dead zone above 10000, a range on a button, which
  // has none, and an offset where the stick has no object.
  EXPECT_EQ(set_range(d, DIPH_BYOFFSET, DIJOFS_Z, 5, 5), DIERR_INVALIDPARAM);
  EXPECT_EQ(set_dword(d, DIPROP_DEADZONE, DIPH_DEVICE, 0, 10001), DIERR_INVALIDPARAM);
  EXPECT_EQ(set_range(d, DIPH_BYOFFSET, DWORD(DIJOFS_BUTTON(0)), 0, 1), DIERR_UNSUPPORTED);
  EXPECT_EQ(set_range(d, DIPH_BYOFFSET, 200, 0, 1), DIERR_OBJECTNOTFOUND);
  ASSERT_EQ(d->Acquire(), DI_OK);

  struct Case
  {
    int raw;
    LONG x, y, z;  // z keeps the default range 0..65535
  };
  // Y is rescaled between dead zone and saturation: raw 16384 is about 0.5 of the way out, and
  // (0.5 - 0.2) / (0.8 - 0.2) is 0.5, hence 500 of 1000. Raw 6000 is 0.183, below 0.2, so it reads
  // 0; raw 29000 is 0.885, above 0.8, so it reads the full 1000.
  const Case cases[] = {
    {-32768, -32000, -1000, 0}, {32767, 32000, 1000, 65535}, {0, 0, 0, 32768},
    {6000, 5860, 0, 38768},     // inside Y's dead zone of 20 %
    {16384, 16000, 500, 49152}, // halfway between dead zone and saturation on Y
    {29000, 28321, 1000, 61767},  // past Y's saturation of 80 %
  };
  for (const Case &c : cases)
  {
    for (int axis = 0; axis < 3; axis++)
      dinput8_fake_axis(id, axis, c.raw, 1);
    DIJOYSTATE2 s = joy_state(d);
    // One unit of tolerance allows for rounding in the scaling.
    EXPECT_NEAR(s.lX, c.x, 1) << c.raw;
    EXPECT_NEAR(s.lY, c.y, 1) << c.raw;
    EXPECT_NEAR(s.lZ, c.z, 1) << c.raw;
  }
  // Set on the device, the value goes to its axes as well, replacing Y's own 2000; reading Z by
  // offset below shows it.
  ASSERT_EQ(set_dword(d, DIPROP_DEADZONE, DIPH_DEVICE, 0, 1500), DI_OK);
  DIPROPDWORD dead{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 0};
  ASSERT_EQ(d->GetProperty(DIPROP_DEADZONE, &dead.diph), DI_OK);
  EXPECT_EQ(dead.dwData, 1500u);
  dead.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), DIJOFS_Z, DIPH_BYOFFSET};
  ASSERT_EQ(d->GetProperty(DIPROP_DEADZONE, &dead.diph), DI_OK);
  EXPECT_EQ(dead.dwData, 1500u);
  DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), DIJOFS_X, DIPH_BYOFFSET}, 0, 0};
  ASSERT_EQ(d->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  EXPECT_EQ(range.lMin, -32000);
  EXPECT_EQ(range.lMax, 32000);
  // A new range applies at once to an acquired device: raw 29000 past the 15 % dead zone.
  ASSERT_EQ(set_range(d, DIPH_DEVICE, 0, 0, 100), DI_OK);
  // No input came since the last case, so the stored raw value is scaled anew. It is 0.885 of the
  // way out; (0.885 - 0.15) / 0.85 is 0.865, and 50 + 50 * 0.865 rounds to 93.
  EXPECT_EQ(joy_state(d).lX, 93);
}

TEST_F(DiTest, HatsReadHundredthsOfADegreeAndMinusOneCentred)
{
  DiFakeJoystick j;
  j.name = "Hat Stick";
  j.povs = 2;
  int id = dinput8_fake_add_joystick(j);
  IDirectInputDevice8A *d = joystick_device("Hat Stick");
  ASSERT_EQ(d->Acquire(), DI_OK);
  DIJOYSTATE2 s = joy_state(d);
  // A centred hat needs a value of its own, because 0 already means up.
  EXPECT_EQ(s.rgdwPOV[0], 0xFFFFFFFFu);
  EXPECT_EQ(s.rgdwPOV[3], 0xFFFFFFFFu);  // hats the device lacks read centred too
  struct Case
  {
    Uint8 hat;
    DWORD angle;
  };
  // Angles run clockwise from up in steps of 45 degrees, each 4500. Diagonals are two SDL bits set
  // together.
  const Case cases[] = {{SDL_HAT_UP, 0},          {SDL_HAT_RIGHTUP, 4500},  {SDL_HAT_RIGHT, 9000},
                        {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},  {SDL_HAT_LEFTDOWN, 22500},
                        {SDL_HAT_LEFT, 27000},     {SDL_HAT_LEFTUP, 31500}, {SDL_HAT_CENTERED, 0xFFFFFFFF}};
  for (const Case &c : cases)
  {
    dinput8_fake_hat(id, 1, c.hat, 1);
    EXPECT_EQ(joy_state(d).rgdwPOV[1], c.angle) << int(c.hat);
  }
}

TEST_F(DiTest, SdlJoystickEventsReachTheirJoystick)
{
  DiFakeJoystick j;
  j.name = "Event Stick";
  int id = dinput8_fake_add_joystick(j);
  IDirectInputDevice8A *d = joystick_device("Event Stick");
  ASSERT_EQ(set_dword(d, DIPROP_BUFFERSIZE, DIPH_DEVICE, 0, 16), DI_OK);
  ASSERT_EQ(d->Acquire(), DI_OK);
  SDL_Event e{};
  e.type = SDL_JOYAXISMOTION;
  e.jaxis.which = id;
  e.jaxis.axis = 1;
  e.jaxis.value = 32767;
  e.jaxis.timestamp = 40;
  dinput8_feed_event(e);
  // SDL_Event is a union, so it is cleared before another member is filled; otherwise bytes of the
  // last event would show through.
  e = {};
  e.type = SDL_JOYBUTTONDOWN;
  e.jbutton.which = id;
  e.jbutton.button = 2;
  dinput8_feed_event(e);
  e = {};
  e.type = SDL_JOYHATMOTION;
  e.jhat.which = id;
  e.jhat.value = SDL_HAT_LEFT;
  dinput8_feed_event(e);
  // The type is still a hat motion and only the joystick differs. If the id were ignored, a fourth
  // record would appear below.
  e.jhat.which = id + 1;  // another joystick's event
  e.jhat.value = SDL_HAT_UP;
  dinput8_feed_event(e);

  auto records = drain(d);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].dwOfs, DWORD(DIJOFS_Y));
  // Buffered values are scaled like the state: raw 32767 is the top of the default range. The time
  // is the event's own timestamp.
  EXPECT_EQ(records[0].dwData, 65535u);
  EXPECT_EQ(records[0].dwTimeStamp, 40u);
  EXPECT_EQ(records[1].dwOfs, DWORD(DIJOFS_BUTTON(2)));
  EXPECT_EQ(records[1].dwData, 0x80u);
  EXPECT_EQ(records[2].dwOfs, DWORD(DIJOFS_POV(0)));
  EXPECT_EQ(records[2].dwData, 27000u);
}

TEST_F(DiTest, PolledJoystickChangesOnlyOnPoll)
{
  DiFakeJoystick j;
  j.name = "Polled Stick";
  j.polled = true;
  int id = dinput8_fake_add_joystick(j);
  IDirectInputDevice8A *d = joystick_device("Polled Stick");
  DIDEVCAPS caps{};
  caps.dwSize = sizeof(caps);
  ASSERT_EQ(d->GetCapabilities(&caps), DI_OK);
  EXPECT_TRUE(caps.dwFlags & DIDC_POLLEDDEVICE);
  EXPECT_EQ(d->Poll(), DIERR_NOTACQUIRED);
  NotifyEvent notify;
  ASSERT_EQ(d->SetEventNotification(notify.handle), DI_OK);
  ASSERT_EQ(d->Acquire(), DI_OK);
  // The press is held back, so neither the state nor the event shows it until Poll passes it on.
  dinput8_fake_button(id, 0, true, 1);
  EXPECT_EQ(joy_state(d).rgbButtons[0], 0);
  EXPECT_FALSE(notify.taken());
  EXPECT_EQ(d->Poll(), DI_OK);
  EXPECT_TRUE(notify.taken());
  EXPECT_EQ(joy_state(d).rgbButtons[0], 0x80);

  j.name = "Interrupt Stick";
  j.polled = false;
  dinput8_fake_add_joystick(j);
  IDirectInputDevice8A *other = joystick_device("Interrupt Stick");
  ASSERT_EQ(other->Acquire(), DI_OK);
  // A joystick that reports by itself has nothing to fetch; DI_NOEFFECT is a success code, so
  // games may call Poll on any joystick.
  EXPECT_EQ(other->Poll(), DI_NOEFFECT);
}

TEST_F(DiTest, UnpolledInputIsBoundedLikeABuffer)
{
  DiFakeJoystick j;
  j.name = "Neglected Stick";
  j.polled = true;
  int id = dinput8_fake_add_joystick(j);
  IDirectInputDevice8A *d = joystick_device("Neglected Stick");
  ASSERT_EQ(set_dword(d, DIPROP_BUFFERSIZE, DIPH_DEVICE, 0, 8), DI_OK);
  ASSERT_EQ(d->Acquire(), DI_OK);
  // The press comes first so that the 5000 axis changes after it push it out of the 8 records.
  dinput8_fake_button(id, 3, true, 1);
  for (int i = 0; i < 5000; i++)
    dinput8_fake_axis(id, 0, i % 2 ? 1000 : -1000, DWORD(i));
  ASSERT_EQ(d->Poll(), DI_OK);
  HRESULT hr = DI_OK;
  // Of 5001 changes only 8 remain, and the overflow is reported together with them.
  EXPECT_EQ(drain(d, &hr).size(), 8u);
  EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
  DIJOYSTATE2 s = joy_state(d);
  EXPECT_EQ(s.rgbButtons[3], 0x80);  // its press was among the dropped input
  // The last push has the odd index 4999, so the axis rests at 1000. The state stays current even
  // where the records were dropped.
  EXPECT_EQ(s.lX, map_expected(1000));
}

TEST_F(DiTest, UnpluggingLosesTheDevice)
{
  DiFakeJoystick j;
  j.name = "Plug Stick";
  j.vendor = 0x046D;
  j.product = 0xC294;
  int id = dinput8_fake_add_joystick(j);
  IDirectInputDevice8A *d = joystick_device("Plug Stick");
  DIPROPDWORD vidpid{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 0};
  ASSERT_EQ(d->GetProperty(DIPROP_VIDPID, &vidpid.diph), DI_OK);
  // The product id is in the high word and the vendor id in the low one.
  EXPECT_EQ(vidpid.dwData, 0xC294046Du);
  ASSERT_EQ(d->Acquire(), DI_OK);
  dinput8_fake_remove_joystick(id);
  DIJOYSTATE2 s{};
  // The first read tells of the loss; acquiring again then names the cause, because the joystick
  // is gone. Capabilities can still be read, without the attached flag.
  EXPECT_EQ(d->GetDeviceState(sizeof(s), &s), DIERR_INPUTLOST);
  EXPECT_EQ(d->Acquire(), DIERR_UNPLUGGED);
  DIDEVCAPS caps{};
  caps.dwSize = sizeof(caps);
  ASSERT_EQ(d->GetCapabilities(&caps), DI_OK);
  EXPECT_FALSE(caps.dwFlags & DIDC_ATTACHED);
}

TEST_F(DiTest, CustomFormatsMapObjectsByTypeAndInstance)
{
  DiFakeJoystick j;
  j.name = "Custom Stick";
  j.buttons = 3;
  int id = dinput8_fake_add_joystick(j);
  struct Custom
  {
    // The padding brings the structure to 8 bytes, since a format's data size must be a multiple
    // of 4.
    LONG y;
    BYTE thirdButton;
    BYTE pad[3];
  };
  // The first entry takes any axis of type Y. The second leaves the type open but fixes the
  // instance, and as instances count from 0, 2 is the third button.
  DIOBJECTDATAFORMAT entries[] = {
    {&GUID_YAxis, offsetof(Custom, y), DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
    {nullptr, offsetof(Custom, thirdButton), DIDFT_BUTTON | DIDFT_MAKEINSTANCE(2), 0},
  };
  DIDATAFORMAT format{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), DIDF_ABSAXIS, sizeof(Custom), 2, entries};
  IDirectInputDevice8A *d = device(joystick_guid("Custom Stick"), format, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  ASSERT_EQ(d->Acquire(), DI_OK);
  dinput8_fake_button(id, 2, true, 1);
  dinput8_fake_axis(id, 1, -32768, 1);
  Custom c{};
  ASSERT_EQ(d->GetDeviceState(sizeof(c), &c), DI_OK);
  EXPECT_EQ(c.thirdButton, 0x80);
  EXPECT_EQ(c.y, 0);
  // A data format cannot be changed while the device is acquired, so it is let go first and the
  // refusals below come from the formats themselves.
  ASSERT_EQ(d->Unacquire(), DI_OK);

  // A required object the device lacks, and an axis off its 4-byte boundary, are refused.
  DIOBJECTDATAFORMAT missing[] = {{&GUID_RzAxis, 0, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0}};
  DIDATAFORMAT bad{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 4, 1, missing};
  EXPECT_EQ(d->SetDataFormat(&bad), DIERR_INVALIDPARAM);
  DIOBJECTDATAFORMAT skewed[] = {{&GUID_XAxis, 2, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0}};
  DIDATAFORMAT odd{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 8, 1, skewed};
  EXPECT_EQ(d->SetDataFormat(&odd), DIERR_INVALIDPARAM);
  // Offsets past the end are refused, also those that wrap around.
  for (DWORD offset : {8u, 0xFFFFFFFEu, 0xFFFFFFFFu})
  {
    // Offset 8 is the first byte past the data. A 4-byte hat at 0xFFFFFFFE would end at 2 after
    // wrapping and a button at 0xFFFFFFFF at 0, so a plain check of the end would let them pass.
    // Being optional, the entries are not refused for a missing object.
    DIOBJECTDATAFORMAT outside[] = {{nullptr, offset, DIDFT_BUTTON | DIDFT_ANYINSTANCE | DIDFT_OPTIONAL, 0},
                                    {&GUID_POV, offset, DIDFT_POV | DIDFT_ANYINSTANCE | DIDFT_OPTIONAL, 0}};
    for (DIOBJECTDATAFORMAT &entry : outside)
    {
      // Each entry stands alone in its format, so one refusal cannot hide that the other was
      // accepted.
      DIDATAFORMAT past{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 8, 1, &entry};
      EXPECT_EQ(d->SetDataFormat(&past), DIERR_INVALIDPARAM) << offset;
    }
  }
  // The other fields are those of a good format; only the size of an entry is wrong.
  DIDATAFORMAT wrongSize = c_dfDIJoystick2;
  wrongSize.dwObjSize = 8;
  EXPECT_EQ(d->SetDataFormat(&wrongSize), DIERR_INVALIDPARAM);
}

TEST_F(DiTest, NarrowJoystickFormatHas32Buttons)
{
  DiFakeJoystick j;
  j.name = "Narrow Stick";
  j.buttons = 40;
  int id = dinput8_fake_add_joystick(j);
  IDirectInputDevice8A *d = device(joystick_guid("Narrow Stick"), c_dfDIJoystick, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  ASSERT_EQ(d->Acquire(), DI_OK);
  dinput8_fake_button(id, 31, true, 1);
  // Button 35 exists on the stick but has no place in this format, which ends after 32 buttons.
  // Its press must not upset the read that follows.
  dinput8_fake_button(id, 35, true, 1);
  DIJOYSTATE s{};
  ASSERT_EQ(d->GetDeviceState(sizeof(s), &s), DI_OK);
  EXPECT_EQ(s.rgbButtons[31], 0x80);
}
