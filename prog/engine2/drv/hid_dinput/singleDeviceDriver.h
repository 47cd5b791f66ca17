// The mouse and keyboard drivers: one device, one polling thread.
#pragma once
#include "hid_local.h"

namespace hid
{
// Device: static Device *create(IDirectInput8A *), HANDLE event(), void read(), acquire(),
// unacquire(), attachClient(IHidClient *), and deletion.
template <class Device>
class SingleDeviceDriver final : public PolledDriver
{
public:
  SingleDeviceDriver(IDirectInput8A *di_, const char *thread_name) : PolledDriver(thread_name), di(di_) {}

  void acquireDevices() override
  {
    if (device)
      device->acquire();
  }
  void unacquireDevices() override
  {
    if (device)
      device->unacquire();
  }
  void destroy() override
  {
    stopThread();
    unacquireDevices();
    delete device;
    device = nullptr;
    quitThread();
    delete this;
  }
  void refreshDeviceList() override
  {
    stopThread();
    unacquireDevices();
    delete device;
    device = nullptr;
    bool was_enabled = isEnabled();
    enable(false);
    device = Device::create(di);
    if (device)
      enable(was_enabled);
    setDefaultClient(defaultClient);
    acquireDevices();
    // The first read happens before the thread runs, so the two never read at once.
    if (device)
      device->read();
    startThread();
  }
  int getDeviceCount() override { return device ? 1 : 0; }
  void updateDevices() override {}
  IHidDevice *getDevice(int index) override { return index == 0 ? device : nullptr; }
  void setDefaultClient(IHidClient *client) override
  {
    defaultClient = client;
    if (device)
      device->attachClient(client);
  }

private:
  int waitHandles(HANDLE *handles, int) override
  {
    handles[1] = device->event();
    return 2;
  }
  void readDevices(int) override { device->read(); }
  void acquireQuiet() override { device->acquire(); }

  IDirectInput8A *di;
  Device *device = nullptr;
};
} // namespace hid
