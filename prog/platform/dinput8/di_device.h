// One DirectInput device created on a physical device: its data format, cooperative level,
// acquisition, immediate state, buffered records, properties and effects. Every method takes the
// hub's lock.
#pragma once

#include "di_local.h"

#include <atomic>
#include <deque>
#include <vector>

class Effect;

struct AxisProps
{
  LONG min = 0;
  LONG max = 65535;
  DWORD deadZone = 0;
  DWORD saturation = 10000;
};

// The axis value an application sees: the raw SDL value with dead zone and saturation applied,
// mapped linearly onto the range.
LONG map_axis(int32_t raw, const AxisProps &props);

class Device final : public IDirectInputDevice8A
{
public:
  explicit Device(std::shared_ptr<PhysDevice> phys);

  HRESULT QueryInterface(REFIID iid, void **object) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  HRESULT GetCapabilities(DIDEVCAPS *caps) override;
  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, LPVOID ref, DWORD flags) override;
  HRESULT GetProperty(REFGUID property, DIPROPHEADER *header) override;
  HRESULT SetProperty(REFGUID property, const DIPROPHEADER *header) override;
  HRESULT Acquire() override;
  HRESULT Unacquire() override;
  HRESULT GetDeviceState(DWORD size, LPVOID data) override;
  HRESULT GetDeviceData(DWORD objectSize, DIDEVICEOBJECTDATA *records, DWORD *inOut, DWORD flags) override;
  HRESULT SetDataFormat(LPCDIDATAFORMAT format) override;
  HRESULT SetEventNotification(HANDLE event) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT GetObjectInfo(DIDEVICEOBJECTINSTANCEA *object, DWORD obj, DWORD how) override;
  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA *instance) override;
  HRESULT CreateEffect(REFGUID guid, LPCDIEFFECT effect, LPDIRECTINPUTEFFECT *out, LPUNKNOWN outer) override;
  HRESULT EnumEffects(LPDIENUMEFFECTSCALLBACKA callback, LPVOID ref, DWORD type) override;
  HRESULT GetEffectInfo(DIEFFECTINFOA *info, REFGUID guid) override;
  HRESULT GetForceFeedbackState(DWORD *state) override;
  HRESULT SendForceFeedbackCommand(DWORD command) override;
  HRESULT EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK callback, LPVOID ref,
                                   DWORD flags) override;
  HRESULT Poll() override;

  // Hub side, under the lock.
  void deliver(const Change *changes, int count, DWORD timeMs, DWORD sequence);
  void loseAcquisition();
  bool isExclusiveAcquired() const { return acquired && (coopFlags & DISCL_EXCLUSIVE); }
  bool isForegroundLevel() const { return coopFlags & DISCL_FOREGROUND; }
  // A buffer that is full while a reader waits on its event: that reader is about to take records.
  bool readerBehind() const { return acquired && event && bufferSize > 0 && buffer.size() >= bufferSize; }
  PhysDevice &physical() { return *phys; }

  // Effect side, under the lock.
  // DI_OK when effects may reach the motor, else the error DirectInput gives for it.
  HRESULT effectAccess() const;
  // The object an offset in the data format (by offset) or an object id (by id) names, -1 when none.
  int findObject(DWORD obj, DWORD how) const;
  // How the application names an object: its id, or its offset in the data format.
  DWORD objectKey(int index, bool byId) const;
  void forgetEffect(Effect *effect);
  const std::vector<Effect *> &effectList() const { return effects; }

private:
  ~Device();

  struct Pending
  {
    std::vector<Change> changes;
    DWORD timeMs;
    DWORD sequence;
  };

  HRESULT lostOrNotAcquired();
  bool apply(const Change *changes, int count, DWORD timeMs, DWORD sequence);
  void record(DWORD offset, DWORD data, DWORD timeMs, DWORD sequence);
  void refreshState();
  void unloadEffects();
  void signal();
  LONG stateLong(DWORD offset) const;
  void setStateLong(DWORD offset, LONG value);
  HRESULT mapFormat(const DIDATAFORMAT &format, std::vector<int> &offsets, std::vector<BYTE> &blank) const;
  void fillObjectInfo(int index, DIDEVICEOBJECTINSTANCEA &info) const;
  HRESULT propertyTargets(const DIPROPHEADER &header, std::vector<int> &targets) const;

  std::atomic<uint32_t> refs{1};
  std::shared_ptr<PhysDevice> phys;

  bool hasFormat = false;
  std::vector<int> userOffset;  // per object, -1 when the format leaves it out
  std::vector<BYTE> blankState;
  std::vector<BYTE> state;
  DWORD axisMode = DIPROPAXISMODE_ABS;
  std::vector<AxisProps> axisProps;
  AxisProps deviceAxis;  // what the last whole-device setting gave every axis

  DWORD bufferSize = 0;
  std::deque<DIDEVICEOBJECTDATA> buffer;
  bool overflowed = false;

  DWORD coopFlags = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  HWND window = nullptr;
  bool acquired = false;
  bool lost = false;
  HANDLE event = nullptr;
  std::deque<Pending> pending;  // a polled device's input until the next Poll
  bool pendingDropped = false;

  std::vector<Effect *> effects;
  DWORD ffGain = 10000;
  bool autocenter = true;
  bool paused = false;
  bool actuatorsOn = true;
};
