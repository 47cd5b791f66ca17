#include "state_block.h"

#include "device.h"

namespace d3d9gl {

StateBlock::StateBlock(Device &device, const StateMask &mask) : device_(device), mask_(mask)
{
  device_.addInternal();
}

StateBlock::~StateBlock()
{
  device_.forgetStateBlock(this);
  device_.releaseState(state_, mask_);
  device_.releaseInternal();
}

HRESULT StateBlock::Capture()
{
  if (device_.recording())
    return D3DERR_INVALIDCALL;
  device_.captureState(state_, mask_);
  return D3D_OK;
}

HRESULT StateBlock::Apply()
{
  if (device_.recording())
    return D3DERR_INVALIDCALL;
  device_.applyState(state_, mask_);
  return D3D_OK;
}

}
