#include "deviceSetup.h"
#include <workCycle/mvu_mainWindow.h>
#include <win32/w32_sync.h>

namespace hid
{
BufferedDevice create_buffered_device(IDirectInput8A *di, REFGUID guid, const DIDATAFORMAT &format, DWORD coop_flags,
  DWORD buffer_records)
{
  BufferedDevice d{nullptr, nullptr};
  if (FAILED(di->CreateDevice(guid, &d.device, nullptr)))
    return {nullptr, nullptr};
  DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, buffer_records};
  d.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (FAILED(d.device->SetDataFormat(&format)) || FAILED(d.device->SetCooperativeLevel(get_main_window(), coop_flags)) ||
      FAILED(d.device->SetProperty(DIPROP_BUFFERSIZE, &size.diph)) || FAILED(d.device->SetEventNotification(d.event)))
    release_buffered_device(d);
  return d;
}

void release_buffered_device(BufferedDevice &d)
{
  if (d.device)
  {
    d.device->Unacquire();
    d.device->SetEventNotification(nullptr);
    d.device->Release();
  }
  if (d.event)
    CloseHandle(d.event);
  d = {nullptr, nullptr};
}
} // namespace hid
