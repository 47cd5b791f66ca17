// Making a buffered DirectInput device for the system mouse or keyboard.
#pragma once
#include "hid_local.h"

namespace hid
{
struct BufferedDevice
{
  IDirectInputDevice8A *device;
  HANDLE event;
};
// Null device when any step fails (the failure is dropped).
BufferedDevice create_buffered_device(IDirectInput8A *di, REFGUID guid, const DIDATAFORMAT &format, DWORD coop_flags,
  DWORD buffer_records);
void release_buffered_device(BufferedDevice &d);
} // namespace hid
