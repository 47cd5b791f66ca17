/*
 * Keeps a child object registered with its device from construction to destruction, and hands that
 * device out with an added reference.
 */
#include "device.h"

namespace d3d9gl {

DeviceChild::DeviceChild(Device *device, D3DPOOL pool) : device_(device), pool_(pool) { device_->registerChild(this); }

DeviceChild::~DeviceChild()
{
  if (device_)
    device_->unregisterChild(this);
}

HRESULT DeviceChild::getDevice(IDirect3DDevice9 **out)
{
  if (!out || !device_)
    return D3DERR_INVALIDCALL;
  device_->AddRef();
  *out = device_;
  return D3D_OK;
}

}
