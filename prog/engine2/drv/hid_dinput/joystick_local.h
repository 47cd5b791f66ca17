// The joystick device and its force-feedback effects.
#pragma once
#include "hid_local.h"
#include <generic/mvu_dynArray.h>
#include <mutex>

namespace hid
{
class JoyEffect;

struct JoyAxis
{
  int kind;        // 0..7: X, Y, Z, rotation X, Y, Z, slider 0, slider 1
  int stateOffset; // kind * 4
  float offset, scale;
  char *name;
};

class JoystickDevice final : public IJoystickDevice, public GlobalHeap
{
public:
  // Null when a step fails (the failure is dropped).
  static JoystickDevice *create(IDirectInput8A *di, const DIDEVICEINSTANCEA &instance, int index);
  ~JoystickDevice();

  HANDLE event() const { return notify; }
  // Reads the full state and tells the client; re-acquires once when input was lost.
  void readState();
  // Acquires; a new acquisition restores every effect, newest first.
  void acquire();
  void unacquire() { device->Unacquire(); }
  void poll();
  bool needsPolling() const { return polled; }
  IDirectInputDevice8A *dinput() const { return device; }
  // Effect operations and the restore after an acquisition on the polling thread take this lock.
  std::recursive_mutex &effectLock() { return ffLock; }
  void addEffect(JoyEffect *effect);
  void removeEffect(JoyEffect *effect);
  // Axis state offset of a device axis index, or -1.
  int axisOffset(int index) const { return index >= 0 && index < axes.size() ? axes[index].stateOffset : -1; }

  const char *getName() override { return name ? name : ""; }
  const JoystickRawState &getRawState() override { return raw; }
  void setClient(IJoystickClient *c) override;
  IJoystickClient *getClient() override { return client; }
  int getButtonCount() override { return buttons.size(); }
  const char *getButtonName(int i) override { return i >= 0 && i < buttons.size() ? text(buttons[i]) : nullptr; }
  int getAxisCount() override { return axes.size(); }
  const char *getAxisName(int i) override { return i >= 0 && i < axes.size() ? text(axes[i].name) : nullptr; }
  int getPovHatCount() override { return hats.size(); }
  const char *getPovHatName(int i) override { return i >= 0 && i < hats.size() ? text(hats[i]) : nullptr; }
  int getButtonIndex(const char *n) override;
  int getAxisIndex(const char *n) override;
  int getPovHatIndex(const char *n) override;
  void setAxisLimits(int index, float min, float max) override;
  bool getButtonState(int index) override { return index >= 0 && index < 32 && (raw.buttons >> index & 1); }
  float getAxisPos(int index) override;
  int getAxisPosRaw(int index) override { return index >= 0 && index < axes.size() ? raw.axes[axes[index].kind] : 0; }
  int getPovHatAngle(int index) override { return index >= 0 && index < hats.size() && index < 4 ? raw.pov[index] : -1; }
  IJoyFfCondition *createConditionEffect(int kind, const JoyFfDescription &desc) override;
  IJoyFfConstantForce *createConstantForce(const JoyFfDescription &desc, float magnitude) override;
  IJoyFfPeriodic *createPeriodicEffect(int kind, const JoyFfDescription &desc) override;
  IJoyFfRampForce *createRampForce(const JoyFfDescription &desc, float start, float end) override;

private:
  JoystickDevice() = default;
  static BOOL objectFound(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID self);
  bool addObject(const DIDEVICEOBJECTINSTANCEA &object);
  void restoreEffects();
  bool validDescription(const JoyFfDescription &desc) const;
  static const char *text(const char *s) { return s ? s : ""; }

  IDirectInputDevice8A *device = nullptr;
  IJoystickClient *client = nullptr;
  JoystickRawState raw{};
  Tab<JoyEffect *, 32> effects{data_allocator};
  HANDLE notify = nullptr;
  int index = 0;
  bool polled = false;
  Tab<char *> buttons{global_allocator};
  Tab<JoyAxis> axes{global_allocator};
  Tab<char *> hats{data_allocator};
  char *name = nullptr;
  std::recursive_mutex ffLock;
};

// DirectInput's units for the effects' values.
LONG ff_signed(float value);
DWORD ff_unsigned(float value);
DWORD ff_period(float seconds);
LONG ff_angle(float radians);
} // namespace hid
