// State blocks: a mask of captured states and their values; Apply writes them into the device's shadow state.
#pragma once

#include "device_state.h"
#include "include/d3d9.h"
#include "refcount.h"

namespace d3d9gl {

class Device;

class StateBlock final : public IDirect3DStateBlock9, public RefCounted {
public:
  StateBlock(Device &device, const StateMask &mask);
  ~StateBlock() override;
  D3D9GL_REFCOUNT_METHODS
  HRESULT Capture() override;
  HRESULT Apply() override;

  DeviceState &state() { return state_; }
  StateMask &mask() { return mask_; }

private:
  Device &device_;
  StateMask mask_;
  DeviceState state_;
};

}
