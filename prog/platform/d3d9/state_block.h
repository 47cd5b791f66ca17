// State blocks: a mask of captured states and their values; Apply sends them through the device's setters.
#pragma once

#include "device_state.h"
#include "include/d3d9.h"
#include "refcount.h"

#include <epoxy/gl.h>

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

class Query final : public IDirect3DQuery9, public RefCounted {
public:
  Query(Device &device, D3DQUERYTYPE type);
  ~Query() override;
  D3D9GL_REFCOUNT_METHODS
  D3DQUERYTYPE GetType() override { return type_; }
  DWORD GetDataSize() override;
  HRESULT Issue(DWORD flags) override;
  HRESULT GetData(void *data, DWORD size, DWORD flags) override;

private:
  Device &device_;
  D3DQUERYTYPE type_;
  GLuint query_ = 0;
  GLsync fence_ = nullptr;
  enum { IDLE, BUILDING, ISSUED } phase_ = IDLE;
};

}
