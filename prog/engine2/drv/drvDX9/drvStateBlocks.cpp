// State blocks handed out as handles; a device reset empties them and their owners record them again.
#include "drv_local.h"
#include "drvHandleTable.h"
#include "drvStateCache.h"

namespace
{
DrvHandleTable<IDirect3DStateBlock9, 512, true> blocks;
// Set between begin_state_block and end_state_block. Direct3D records one block at a time, so a
// nested begin is refused.
bool recording = false;
} // namespace

void Driver3d::end_recording_flag() { recording = false; }
bool Driver3d::is_recording_state_block() { return recording; }

bool Driver3d::begin_state_block()
{
  if (recording)
  {
    DRV_ERROR("StateBlock in StateBlock");
    return false;
  }
  HRESULT hr = drv.device->BeginStateBlock();
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "BeginStateBlock error");
    return false;
  }
  recording = true;
  return true;
}

int Driver3d::end_state_block()
{
  // Cleared before the result is known, so a failed end doesn't block the next recording.
  recording = false;
  IDirect3DStateBlock9 *block = nullptr;
  HRESULT hr = drv.device->EndStateBlock(&block);
  int h = blocks.reserve();
  if (h < 0)
  {
    if (block)
      block->Release();
    DRV_ERROR("Not enough memory");
    return -1;
  }
  if (d3d_failed(hr))
  {
    blocks.put(h, nullptr);
    DRV_ERROR_HR(hr, "EndStateBlock error");
    return -1;
  }
  blocks.put(h, block);
  return h;
}

bool Driver3d::apply_state_block(int h)
{
  if (!blocks.valid(h))
  {
    DRV_ERROR("invalid state block num in apply");
    return false;
  }
  IDirect3DStateBlock9 *block = blocks.get(h);
  // A handle in range but empty is typically one whose block release_state_blocks dropped; its
  // owner has to record again.
  if (!block)
  {
    DRV_ERROR("invalid state block in apply");
    return false;
  }
  HRESULT hr = block->Apply();
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "ApplyStateBlock error");
    return false;
  }
  // The block changed device states behind the caches. The reset marks fog as unknown (0xFF), for
  // example, so the next set_fog_mode(0) clears both fog modes.
  reset_state_cache();
  return true;
}

void Driver3d::delete_state_block(int h) { blocks.remove(h); }

// Keeps the handles taken so their owners can give them back through delete_state_block;
// free_state_blocks below drops the tables as well.
void Driver3d::release_state_blocks() { blocks.releaseAll(); }

void Driver3d::free_state_blocks() { blocks.freeAll(); }
