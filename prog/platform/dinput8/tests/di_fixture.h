// A DirectInput object over scripted input only, and the helpers the input tests share.
#pragma once

#include <dinput8/mvu_dinput8.h>
#include <dinput8/mvu_dinput8_fake.h>
#include <dinput8/mvu_dinput8_feed.h>

#include <win32/w32_sync.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// An auto-reset win32 event for device notifications.
struct NotifyEvent
{
  // Starts clear, so a successful look proves that a signal came after construction. Being
  // auto-reset, it folds several signals without a look in between into one.
  HANDLE handle = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ~NotifyEvent() { CloseHandle(handle); }
  // Whether it was set; the look resets it.
  bool taken(DWORD timeoutMs = 0) const { return WaitForSingleObject(handle, timeoutMs) == WAIT_OBJECT_0; }
};

// Tests get devices through device(), which leaves them to the fixture; they must not release
// those themselves.
class DiTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Real joysticks are switched off before the DirectInput object is created, so that
    // enumeration finds scripted ones only.
    dinput8_use_sdl_joysticks(false);
    dinput8_fake_reset();
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, reinterpret_cast<LPVOID *>(&di),
                                 nullptr),
              DI_OK);
  }
  void TearDown() override
  {
    // Devices and other owned objects go first, the DirectInput object that made them after, and
    // the scripted input is reset once nothing here uses it.
    for (IUnknown *o : owned)
      o->Release();
    di->Release();
    dinput8_fake_reset();
  }

  // A device with its format and cooperative level set, and a buffer when bufferSize is not 0.
  IDirectInputDevice8A *device(REFGUID guid, const DIDATAFORMAT &format, DWORD coop, DWORD bufferSize = 0)
  {
    IDirectInputDevice8A *d = nullptr;
    EXPECT_EQ(di->CreateDevice(guid, &d, nullptr), DI_OK);
    if (!d)
      return nullptr;
    // Recorded before the remaining setup, so the device is released even when a later expectation
    // fails.
    owned.push_back(d);
    EXPECT_EQ(d->SetDataFormat(&format), DI_OK);
    EXPECT_EQ(d->SetCooperativeLevel(window(), coop), DI_OK);
    if (bufferSize)
    {
      EXPECT_EQ(set_dword(d, DIPROP_BUFFERSIZE, DIPH_DEVICE, 0, bufferSize), DI_OK);
    }
    return d;
  }

  static HWND window()
  {
    // The address of a static gives a distinct, non-null handle; there is no real window behind
    // it.
    static int windowObject;
    return reinterpret_cast<HWND>(&windowObject);
  }

  static HRESULT set_dword(IDirectInputDevice8A *d, REFGUID property, DWORD how, DWORD obj, DWORD value)
  {
    // The header takes the object before the way it is named, the reverse of this helper's
    // parameter order. For DIPH_DEVICE the object is 0.
    DIPROPDWORD p{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), obj, how}, value};
    return d->SetProperty(property, &p.diph);
  }
  static HRESULT set_range(IDirectInputDevice8A *d, DWORD how, DWORD obj, LONG min, LONG max)
  {
    DIPROPRANGE p{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), obj, how}, min, max};
    return d->SetProperty(DIPROP_RANGE, &p.diph);
  }

  // Takes every buffered record.
  static std::vector<DIDEVICEOBJECTDATA> drain(IDirectInputDevice8A *d, HRESULT *result = nullptr)
  {
    // One call takes at most 64 records: n goes in as the room and comes back as the count.
    // DI_BUFFEROVERFLOW is a success code, so the records that survived an overflow are kept; a
    // failure gives an empty list.
    std::vector<DIDEVICEOBJECTDATA> records(64);
    DWORD n = DWORD(records.size());
    HRESULT hr = d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records.data(), &n, 0);
    if (result)
      *result = hr;
    records.resize(SUCCEEDED(hr) ? n : 0);
    return records;
  }

  // The device of the scripted joystick with that name, in the extended joystick format.
  IDirectInputDevice8A *joystick_device(const std::string &name, DWORD coop = DISCL_EXCLUSIVE | DISCL_FOREGROUND)
  {
    return device(joystick_guid(name), c_dfDIJoystick2, coop);
  }

  GUID joystick_guid(const std::string &name)
  {
    struct Search
    {
      std::string name;
      GUID found{};
      int count = 0;
    } search{name};
    di->EnumDevices(
      DI8DEVCLASS_GAMECTRL,
      [](LPCDIDEVICEINSTANCEA info, LPVOID ref) -> BOOL {
        auto *s = static_cast<Search *>(ref);
        // Scripted joysticks are told apart by product name alone, so a test must give each one
        // its own. Two of the same name make the count 2 and fail the expectation below.
        if (s->name == info->tszProductName)
        {
          s->found = info->guidInstance;
          s->count++;
        }
        return DIENUM_CONTINUE;
      },
      &search, DIEDFL_ATTACHEDONLY);
    EXPECT_EQ(search.count, 1) << name;
    return search.found;
  }

  IDirectInput8A *di = nullptr;
  std::vector<IUnknown *> owned;
};
