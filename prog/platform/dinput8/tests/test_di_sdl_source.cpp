#include <dinput8/mvu_dinput8.h>
#include <dinput8/mvu_dinput8_feed.h>

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The real SDL joystick subsystem comes up headless; whatever controllers the machine has, the
// system keyboard and mouse are always there and new joysticks are announced through events.
TEST(DiSdlSource, CreatesOverSdlWithoutAnyDisplay)
{
  dinput8_use_sdl_joysticks(true);
  IDirectInput8A *di = nullptr;
  ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, reinterpret_cast<LPVOID *>(&di),
                               nullptr),
            DI_OK);
  EXPECT_NE(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
  int all = 0, controllers = 0;
  di->EnumDevices(
    DI8DEVCLASS_ALL, [](LPCDIDEVICEINSTANCEA, LPVOID ref) -> BOOL { return ++*static_cast<int *>(ref) > 0; }, &all,
    DIEDFL_ATTACHEDONLY);
  di->EnumDevices(
    DI8DEVCLASS_GAMECTRL, [](LPCDIDEVICEINSTANCEA, LPVOID ref) -> BOOL { return ++*static_cast<int *>(ref) > 0; },
    &controllers, DIEDFL_ATTACHEDONLY);
  EXPECT_EQ(all, controllers + 2);
  EXPECT_EQ(controllers, SDL_NumJoysticks());

  // A removal for a joystick SDL never had, and an addition of one it has already, change nothing.
  SDL_Event e{};
  e.type = SDL_JOYDEVICEREMOVED;
  e.jdevice.which = 0x7FFFFFF0;
  dinput8_feed_event(e);
  for (int i = 0; i < SDL_NumJoysticks(); i++)
  {
    e.type = SDL_JOYDEVICEADDED;
    e.jdevice.which = i;
    dinput8_feed_event(e);
  }
  int again = 0;
  di->EnumDevices(
    DI8DEVCLASS_GAMECTRL, [](LPCDIDEVICEINSTANCEA, LPVOID ref) -> BOOL { return ++*static_cast<int *>(ref) > 0; },
    &again, DIEDFL_ATTACHEDONLY);
  EXPECT_EQ(again, controllers);
  EXPECT_EQ(di->Release(), 0u);
}

namespace
{
BOOL keep_instance(LPCDIDEVICEINSTANCEA d, LPVOID ref)
{
  static_cast<std::vector<DIDEVICEINSTANCEA> *>(ref)->push_back(*d);
  return DIENUM_CONTINUE;
}

BOOL keep_name(LPCDIDEVICEOBJECTINSTANCEA o, LPVOID ref)
{
  static_cast<std::vector<std::string> *>(ref)->push_back(o->tszName);
  return DIENUM_CONTINUE;
}

// Hands SDL's queued events to the input layer, as the game's message loop does.
void feed_sdl_events()
{
  SDL_Event e;
  while (SDL_PollEvent(&e))
    dinput8_feed_event(e);
}
} // namespace

// SDL's virtual stick of four axes: the input layer names them as the joystick setup looks them up
// ("X Axis", "Y Axis", "Z Axis" and "Throttle") and rescales SDL's raw -32768..32767 into the range
// the game sets on its devices, +-32000.
TEST(DiSdlSource, AVirtualStickHasItsThrottleAndTheGamesRange)
{
  dinput8_use_sdl_joysticks(true);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 1, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick *stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  const std::string name = SDL_JoystickName(stick);
  IDirectInput8A *di = nullptr;
  ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, reinterpret_cast<LPVOID *>(&di),
                               nullptr),
            DI_OK);
  feed_sdl_events(); // the stick's addition, when the creation did not find it already
  std::vector<DIDEVICEINSTANCEA> found;
  di->EnumDevices(DI8DEVCLASS_GAMECTRL, keep_instance, &found, DIEDFL_ATTACHEDONLY);
  const DIDEVICEINSTANCEA *virt = nullptr;
  for (const DIDEVICEINSTANCEA &d : found)
    if (name == d.tszProductName)
      virt = &d;
  ASSERT_NE(virt, nullptr) << name;

  IDirectInputDevice8A *d = nullptr;
  ASSERT_EQ(di->CreateDevice(virt->guidInstance, &d, nullptr), DI_OK);
  ASSERT_EQ(d->SetDataFormat(&c_dfDIJoystick2), DI_OK);
  std::vector<std::string> axes;
  ASSERT_EQ(d->EnumObjects(keep_name, &axes, DIDFT_AXIS), DI_OK);
  EXPECT_EQ(axes, (std::vector<std::string>{"X Axis", "Y Axis", "Z Axis", "Throttle"}));

  DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, -32000, 32000};
  ASSERT_EQ(d->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  ASSERT_EQ(d->Acquire(), DI_OK);
  // The raw range maps linearly onto the set one: (raw + 0.5) / 32767.5 of 32000, rounded.
  const struct
  {
    Sint16 raw;
    LONG read;
  } cases[] = {{-32768, -32000}, {32767, 32000}, {0, 0}, {16384, 16001}};
  for (const auto &c : cases)
  {
    for (int axis = 0; axis < 4; axis++)
      SDL_JoystickSetVirtualAxis(stick, axis, axis == 1 ? Sint16(-c.raw - 1) : c.raw);
    SDL_JoystickUpdate();
    feed_sdl_events();
    d->Poll();
    DIJOYSTATE2 s{};
    ASSERT_EQ(d->GetDeviceState(sizeof(s), &s), DI_OK);
    EXPECT_EQ(s.lX, c.read) << c.raw;
    EXPECT_EQ(s.lY, -c.read) << c.raw; // the mirror of the raw value reads as the mirror
    EXPECT_EQ(s.lZ, c.read) << c.raw;
    EXPECT_EQ(s.rglSlider[0], c.read) << c.raw; // the throttle lands in the first slider
    EXPECT_EQ(s.lRx, 0) << c.raw;
  }
  d->Unacquire();
  d->Release();
  EXPECT_EQ(di->Release(), 0u);
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
}
