/*
 * Lets an application list the hub's devices and open one of them. DirectInput8Create checks its
 * arguments, has SDL's joysticks opened and hands out an object holding one reference. That object
 * keeps nothing but its reference count: listing, creating and status calls go to the shared Hub,
 * so two objects see the same devices. A created Device is given shared ownership of its
 * PhysDevice and nothing of the DirectInput object.
 */
#include "di_device.h"

#include <atomic>

namespace
{
bool class_matches(DWORD devClass, const PhysDevice &d)
{
  switch (devClass)
  {
  case DI8DEVCLASS_ALL: return true;
  case DI8DEVCLASS_POINTER: return d.isMouse();
  case DI8DEVCLASS_KEYBOARD: return d.isKeyboard();
  case DI8DEVCLASS_GAMECTRL: return d.joystickId >= 0;
  default: return false;
  }
}

// Values 0 to 4 are classes, larger ones device types. Types are compared by their low byte, so
// the subtype does not count: 0x0114 also finds a joystick of type 0x0214.
bool type_matches(DWORD type, const PhysDevice &d)
{
  if (type <= DI8DEVCLASS_GAMECTRL)
    return class_matches(type, d);
  return GET_DIDEVICE_TYPE(type) == GET_DIDEVICE_TYPE(d.devType);
}

class DirectInput final : public IDirectInput8A
{
public:
  HRESULT QueryInterface(REFIID iid, void **object) override
  {
    if (!object)
      return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IDirectInput8A))
      return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IDirectInput8A *>(this);
    return S_OK;
  }
  uint32_t AddRef() override { return ++refs; }
  uint32_t Release() override
  {
    // The count is kept in a local because refs is gone once the object has deleted itself.
    uint32_t left = --refs;
    if (left == 0)
      delete this;
    return left;
  }

  HRESULT CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A *device, LPUNKNOWN outer) override
  {
    if (!device)
      return DIERR_INVALIDPARAM;
    *device = nullptr;
    if (outer)
      return DIERR_NOAGGREGATION;
    std::shared_ptr<PhysDevice> phys = Hub::get().findDevice(guid);
    if (!phys)
      return DIERR_DEVICENOTREG;
    *device = new Device(std::move(phys));
    return DI_OK;
  }

  HRESULT EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback, LPVOID ref, DWORD flags) override
  {
    if (!callback || (flags & ~DWORD(DIEDFL_ATTACHEDONLY | DIEDFL_FORCEFEEDBACK)))
      return DIERR_INVALIDPARAM;
    std::vector<DIDEVICEINSTANCEA> list;
    {
      Hub &hub = Hub::get();
      std::lock_guard<std::recursive_mutex> lock(hub.mutex);
      std::vector<PhysDevice *> all = {hub.keyboard.get(), hub.mouse.get()};
      for (auto &j : hub.joysticks)
        all.push_back(j.get());
      for (PhysDevice *d : all)
      {
        if (!type_matches(devType, *d) || ((flags & DIEDFL_FORCEFEEDBACK) && !d->haptic))
          continue;
        DIDEVICEINSTANCEA info{};
        info.dwSize = sizeof(info);
        info.guidInstance = d->guidInstance;
        info.guidProduct = d->guidProduct;
        info.dwDevType = d->devType;
        copy_name(info.tszInstanceName, d->name);
        copy_name(info.tszProductName, d->name);
        info.wUsagePage = 0x01;
        info.wUsage = d->isKeyboard() ? 0x06 : d->isMouse() ? 0x02 : 0x04;
        list.push_back(info);
      }
    }
    // The callbacks run on copies and without the lock, so input is not held up and a joystick
    // coming or going meanwhile cannot disturb the loop.
    for (const DIDEVICEINSTANCEA &info : list)
      if (callback(&info, ref) == DIENUM_STOP)
        break;
    return DI_OK;
  }

  HRESULT GetDeviceStatus(REFGUID guid) override
  {
    std::shared_ptr<PhysDevice> phys = Hub::get().findDevice(guid);
    if (!phys)
      return DIERR_DEVICENOTREG;
    // DI_NOTATTACHED is a success code; a caller must compare with DI_OK, as FAILED does not
    // notice it.
    return phys->attached ? DI_OK : DI_NOTATTACHED;
  }

private:
  ~DirectInput() = default;
  std::atomic<uint32_t> refs{1};
};
} // namespace

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID iid, LPVOID *out, LPUNKNOWN outer)
{
  if (!out)
    return DIERR_INVALIDPARAM;
  *out = nullptr;
  // A forced failure comes before the version and interface checks; *out is already null by then.
  if (HRESULT forced = Hub::get().createResult; FAILED(forced))
    return forced;
  if (version > DIRECTINPUT_VERSION)
    return DIERR_OLDDIRECTINPUTVERSION;
  if (version < DIRECTINPUT_VERSION)
    return DIERR_BETADIRECTINPUTVERSION;
  if (outer)
    return DIERR_NOAGGREGATION;
  if (!(iid == IID_IDirectInput8A))
    return DIERR_NOINTERFACE;
  // Opened before the object is handed out, so that its first EnumDevices can list them.
  sdl_joysticks_open();
  *out = static_cast<IDirectInput8A *>(new DirectInput);
  return DI_OK;
}
