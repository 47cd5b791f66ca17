// Devices and a driver for the input tests: names and states the tests set, no threads.
#pragma once
#include <hid/mvu_hid.h>
#include <stdio.h>
#include <string>

// getRawState hands out the public raw by reference, so what a test writes there shows at the next
// read, with no update call between. Clients are dropped and getClient gives null, so the device
// reports no key by itself.
struct FakeKeyboard final : IKeyboardDevice
{
  const char *getName() override { return "kbd"; }
  const KeyboardRawState &getRawState() override { return raw; }
  void setClient(IKeyboardClient *) override {}
  IKeyboardClient *getClient() override { return nullptr; }
  int getKeyCount() override { return 256; }
  // Each call rewrites the same buffer and returns the same pointer. Code 30 gives "K30"; asking
  // for 5 next turns that text into "K5", so copy a name before asking for another.
  const char *getKeyName(int code) override
  {
    snprintf(name, sizeof(name), "K%d", code);
    return name;
  }
  int getKeyChar(int, bool) override { return 0; }
  KeyboardRawState raw{};
  char name[16] = {};
};

struct FakeMouse final : IMouseDevice
{
  const char *getName() override { return "mouse"; }
  const MouseRawState &getRawState() override { return raw; }
  void setClient(IMouseClient *) override {}
  IMouseClient *getClient() override { return nullptr; }
  int getButtonCount() override { return 5; }
  const char *getButtonName(int i) override
  {
    static const char *const names[] = {"MouseLB", "MouseRB", "MouseMB", "MWheelUp", "MWheelDown"};
    return i >= 0 && i < 5 ? names[i] : nullptr;
  }
  void setFlag(bool) override {}
  bool getFlag() override { return false; }
  void setClipRect(int l, int t, int r, int b) override { clip[0] = l, clip[1] = t, clip[2] = r, clip[3] = b; }
  void setPosition(int x, int y) override { px = x, py = y; }
  void setMouseCapture(HWND w) override { captured = w; }
  void releaseMouseCapture() override { captured = nullptr, releases++; }
  bool isPresent() override { return true; }
  MouseRawState raw{};
  // px and py start at -1, so a move to (0, 0) can be told from no move at all. releases counts
  // each call, also when nothing was captured.
  int clip[4] = {}, px = -1, py = -1, releases = 0;
  HWND captured = nullptr;
};

struct FakeJoystick final : IJoystickDevice
{
  const char *getName() override { return "joy"; }
  const JoystickRawState &getRawState() override { return raw; }
  void setClient(IJoystickClient *) override {}
  IJoystickClient *getClient() override { return nullptr; }
  int getButtonCount() override { return 32; }
  const char *getButtonName(int i) override { return i == 0 ? "Trigger" : nullptr; }
  int getAxisCount() override { return 0; }
  const char *getAxisName(int) override { return nullptr; }
  int getPovHatCount() override { return 4; }
  const char *getPovHatName(int i) override
  {
    static const char *const names[] = {"Hat0", "Hat1", "Hat2", "Hat3"};
    return names[i];
  }
  // Looking up by name finds nothing, not even "Trigger", which getButtonName gives for button 0.
  int getButtonIndex(const char *) override { return -1; }
  int getAxisIndex(const char *) override { return -1; }
  int getPovHatIndex(const char *) override { return -1; }
  void setAxisLimits(int, float, float) override {}
  // The shift binds before the &, so this picks bit i: buttons = 5 gives true for 0 and 2, false
  // for 1.
  bool getButtonState(int i) override { return raw.buttons >> i & 1; }
  float getAxisPos(int) override { return 0; }
  int getAxisPosRaw(int) override { return 0; }
  int getPovHatAngle(int i) override { return raw.pov[i]; }
  IJoyFfCondition *createConditionEffect(int, const JoyFfDescription &) override { return nullptr; }
  IJoyFfConstantForce *createConstantForce(const JoyFfDescription &, float) override { return nullptr; }
  IJoyFfPeriodic *createPeriodicEffect(int, const JoyFfDescription &) override { return nullptr; }
  IJoyFfRampForce *createRampForce(const JoyFfDescription &, float, float) override { return nullptr; }
  // Filled by position, so the values must follow the member order of JoystickRawState. Both
  // arrays of four start at -1, not at 0.
  JoystickRawState raw{{}, 0, 0, {-1, -1, -1, -1}, {-1, -1, -1, -1}};
};

// Holds at most one device and does not own it, so the device must outlive the driver. With null
// the count is 0 and getDevice(0) gives null too.
struct FakeDriver final : IHidDriver
{
  explicit FakeDriver(IHidDevice *d) : device(d) {}
  void enable(bool) override {}
  void acquireDevices() override {}
  void unacquireDevices() override {}
  void destroy() override {}
  void refreshDeviceList() override {}
  int getDeviceCount() override { return device ? 1 : 0; }
  void updateDevices() override {}
  IHidDevice *getDevice(int i) override { return i == 0 ? device : nullptr; }
  void setDefaultClient(IHidClient *) override {}
  IHidDevice *device;
};
