/*
 * Exercises creation of the DirectInput object, device enumeration and the lifetime of devices.
 * The creation tests run without the fixture and turn SDL joysticks off themselves before the
 * first create; the others use the fixture's object and add scripted joysticks to the keyboard and
 * mouse. Enumeration results pass through collect into a Listed, which the tests compare as plain
 * vectors.
 */
#include "di_fixture.h"

#include <string>

namespace
{
// The vectors run in parallel: names[i] and types[i] belong to the same device, in enumeration
// order.
struct Listed
{
  std::vector<std::string> names;
  std::vector<DWORD> types;
};

BOOL collect(LPCDIDEVICEINSTANCEA info, LPVOID ref)
{
  auto *l = static_cast<Listed *>(ref);
  l->names.push_back(info->tszProductName);
  l->types.push_back(info->dwDevType);
  return DIENUM_CONTINUE;
}

// The callbacks run before EnumDevices returns, so handing them a pointer to the local l is fine.
Listed list(IDirectInput8A *di, DWORD devClass, DWORD flags = DIEDFL_ATTACHEDONLY)
{
  Listed l;
  EXPECT_EQ(di->EnumDevices(devClass, collect, &l, flags), DI_OK);
  return l;
}
} // namespace

TEST(DirectInputCreate, RefusesOtherVersionsInterfacesAndAggregation)
{
  struct Case
  {
    DWORD version;
    const GUID *iid;
    bool outer;
    HRESULT expected;
  };
  // Any pointer that is not null will do, as aggregation is refused; it points at itself and must
  // never be called through.
  IUnknown *someOuter = reinterpret_cast<IUnknown *>(&someOuter);
  const Case cases[] = {
    {0x0700, &IID_IDirectInput8A, false, DIERR_BETADIRECTINPUTVERSION},
    {0x0900, &IID_IDirectInput8A, false, DIERR_OLDDIRECTINPUTVERSION},
    {0x0800, &IID_IDirectInputDevice8A, false, DIERR_NOINTERFACE},
    {0x0800, &IID_IDirectInput8A, true, DIERR_NOAGGREGATION},
  };
  dinput8_use_sdl_joysticks(false);
  for (const Case &c : cases)
  {
    // Starts as something other than null, so the check below proves that a failed create clears
    // it.
    LPVOID out = &out;
    EXPECT_EQ(DirectInput8Create(nullptr, c.version, *c.iid, &out, c.outer ? someOuter : nullptr), c.expected);
    EXPECT_EQ(out, nullptr);
  }
}

TEST(DirectInputCreate, ScriptedFailureGivesNoObject)
{
  dinput8_use_sdl_joysticks(false);
  dinput8_fake_create_result(DIERR_GENERIC);
  LPVOID out = nullptr;
  EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr), DIERR_GENERIC);
  EXPECT_EQ(out, nullptr);
  dinput8_fake_reset();
  EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr), DI_OK);
  static_cast<IDirectInput8A *>(out)->Release();
}

TEST_F(DiTest, EnumeratesDevicesByClassAndForceFeedback)
{
  DiFakeJoystick plain;
  plain.name = "Plain Pad";
  DiFakeJoystick wheel;
  wheel.name = "Force Wheel";
  wheel.hapticKinds = SDL_HAPTIC_CONSTANT;
  dinput8_fake_add_joystick(plain);
  dinput8_fake_add_joystick(wheel);

  EXPECT_EQ(list(di, DI8DEVCLASS_KEYBOARD).names, std::vector<std::string>{"Keyboard"});
  EXPECT_EQ(list(di, DI8DEVCLASS_POINTER).names, std::vector<std::string>{"Mouse"});
  EXPECT_EQ(list(di, DI8DEVCLASS_GAMECTRL).names, (std::vector<std::string>{"Plain Pad", "Force Wheel"}));
  EXPECT_EQ(list(di, DI8DEVCLASS_GAMECTRL, DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK).names,
            std::vector<std::string>{"Force Wheel"});
  // Keyboard, mouse and the two joysticks.
  EXPECT_EQ(list(di, DI8DEVCLASS_ALL).names.size(), 4u);
  // The filter takes a device type as well as a class.
  Listed joysticks = list(di, DI8DEVTYPE_JOYSTICK);
  ASSERT_EQ(joysticks.types.size(), 2u);
  EXPECT_EQ(GET_DIDEVICE_TYPE(joysticks.types[0]), DI8DEVTYPE_JOYSTICK);

  // The callback returns 1 < 2, true, and then 2 < 2, false, so it stops after two of the four
  // devices.
  int calls = 0;
  di->EnumDevices(
    DI8DEVCLASS_ALL, [](LPCDIDEVICEINSTANCEA, LPVOID ref) -> BOOL { return ++*static_cast<int *>(ref) < 2; },
    &calls, 0);
  EXPECT_EQ(calls, 2);  // DIENUM_STOP ends the enumeration
}

TEST_F(DiTest, CreatesDevicesOnlyForKnownInstances)
{
  IDirectInputDevice8A *d = nullptr;
  GUID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(di->CreateDevice(unknown, &d, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(di->GetDeviceStatus(GUID_SysKeyboard), DI_OK);
  EXPECT_EQ(di->GetDeviceStatus(unknown), DIERR_DEVICENOTREG);

  ASSERT_EQ(di->CreateDevice(GUID_SysMouse, &d, nullptr), DI_OK);
  DIDEVICEINSTANCEA info{};
  EXPECT_EQ(d->GetDeviceInfo(&info), DIERR_INVALIDPARAM);  // the size must be filled in
  info.dwSize = sizeof(info);
  EXPECT_EQ(d->GetDeviceInfo(&info), DI_OK);
  EXPECT_TRUE(info.guidInstance == GUID_SysMouse);
  EXPECT_EQ(GET_DIDEVICE_TYPE(info.dwDevType), DI8DEVTYPE_MOUSE);
  void *again = nullptr;
  EXPECT_EQ(d->QueryInterface(IID_IDirectInputDevice8A, &again), S_OK);
  EXPECT_EQ(again, d);
  // Creation gave one reference and QueryInterface a second, so the counts are 1 and then 0. The
  // device is not put in owned because both are given up here.
  EXPECT_EQ(d->Release(), 1u);
  EXPECT_EQ(d->Release(), 0u);
}

TEST_F(DiTest, UnpluggedJoystickLeavesTheListAndReportsNotAttached)
{
  DiFakeJoystick pad;
  pad.name = "Leaving Pad";
  int id = dinput8_fake_add_joystick(pad);
  GUID guid = joystick_guid("Leaving Pad");
  EXPECT_EQ(di->GetDeviceStatus(guid), DI_OK);
  dinput8_fake_remove_joystick(id);
  EXPECT_TRUE(list(di, DI8DEVCLASS_GAMECTRL).names.empty());
  // Once unplugged, the pad gets the same answer as a GUID that was never known.
  EXPECT_EQ(di->GetDeviceStatus(guid), DIERR_DEVICENOTREG);
}
