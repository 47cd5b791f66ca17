#include <dinput8/mvu_dinput8.h>
#include <dinput8/mvu_dinput8_feed.h>

#include <SDL.h>
#include <gtest/gtest.h>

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
