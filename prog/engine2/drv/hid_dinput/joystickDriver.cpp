// The joystick driver: every attached game controller, one polling thread for all of them.
#include "joystick_local.h"
#include <hid/mvu_hidDinput.h>

namespace hid
{
namespace
{
class JoystickDriver final : public PolledDriver
{
public:
  explicit JoystickDriver(IDirectInput8A *di_) : PolledDriver("joysticks_thread"), di(di_) {}

  void acquireDevices() override
  {
    for (JoystickDevice *d : devices)
      d->acquire();
  }
  void unacquireDevices() override
  {
    for (JoystickDevice *d : devices)
      d->unacquire();
  }
  void destroy() override
  {
    stopThread();
    releaseDevices();
    quitThread();
    delete this;
  }
  void refreshDeviceList() override
  {
    stopThread();
    releaseDevices();
    bool was_enabled = isEnabled();
    enable(false);
    if (FAILED(di->EnumDevices(DI8DEVCLASS_GAMECTRL, deviceFound, this, DIEDFL_ATTACHEDONLY)))
    {
      releaseDevices();
      return;
    }
    if (devices.size())
      enable(was_enabled);
    setDefaultClient(defaultClient);
    acquireDevices();
    waits.clear();
    waits.append(control);
    for (JoystickDevice *d : devices)
      waits.append(d->event());
    // The first read happens before the thread runs, so the two never read at once.
    for (JoystickDevice *d : devices)
      d->readState();
    startThread();
  }
  int getDeviceCount() override { return devices.size(); }
  void updateDevices() override
  {
    for (JoystickDevice *d : devices)
      d->poll();
  }
  IHidDevice *getDevice(int index) override { return index >= 0 && index < devices.size() ? devices[index] : nullptr; }
  void setDefaultClient(IHidClient *client) override
  {
    defaultClient = client;
    for (JoystickDevice *d : devices)
      d->setClient(static_cast<IJoystickClient *>(client));
  }

private:
  static BOOL deviceFound(LPCDIDEVICEINSTANCEA instance, LPVOID self)
  {
    auto *driver = static_cast<JoystickDriver *>(self);
    if (JoystickDevice *d = JoystickDevice::create(driver->di, *instance, driver->devices.size()))
      driver->devices.append(d);
    return DIENUM_CONTINUE;
  }
  void releaseDevices()
  {
    for (JoystickDevice *d : devices)
      delete d;
    devices.clear();
    waits.clear();
  }
  int waitHandles(HANDLE *handles, int room) override
  {
    int n = waits.size() < room ? waits.size() : room;
    for (int i = 0; i < n; i++)
      handles[i] = waits[i];
    return n;
  }
  // Whichever controller signalled, all are read.
  void readDevices(int) override
  {
    for (JoystickDevice *d : devices)
      d->readState();
  }
  void acquireQuiet() override { acquireDevices(); }

  IDirectInput8A *di;
  Tab<JoystickDevice *> devices{global_allocator};
  Tab<HANDLE> waits{global_allocator};
};
} // namespace
} // namespace hid

IHidDriver *create_joystick_driver()
{
  IDirectInput8A *di = get_dinput8();
  if (!di)
    return nullptr;
  auto *driver = new hid::JoystickDriver(di);
  driver->refreshDeviceList();
  if (driver->getDeviceCount())
    driver->enable(true);
  return driver;
}
