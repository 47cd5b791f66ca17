// Frames, presents, device loss and the reset sequence that brings back what Direct3D drops.
#include "drv_local.h"

#include <chrono>
#include <fenv.h>
#include <thread>

bool Driver3d::beginscene()
{
  if (drv.device->TestCooperativeLevel() != D3D_OK)
  {
    DRV_ERROR("device lost");
    return false;
  }
  HRESULT hr = drv.device->BeginScene();
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "beginscene!");
    return false;
  }
  return true;
}

bool Driver3d::endscene()
{
  if (drv.device->TestCooperativeLevel() != D3D_OK)
  {
    DRV_ERROR("device lost");
    return false;
  }
  HRESULT hr = drv.device->EndScene();
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "endscene");
    return false;
  }
  return true;
}

// Presents the back buffer. Without wait, a busy device gives false and sets no error text, so the
// caller can simply try again later.
bool Driver3d::update_screen(bool wait)
{
  if (drv.device->TestCooperativeLevel() != D3D_OK)
  {
    if (wait)
      return true;
    DRV_ERROR("device lost");
    return false;
  }
  IDirect3DSwapChain9 *chain = nullptr;
  HRESULT hr = drv.device->GetSwapChain(0, &chain);
  if (d3d_failed(hr) || !chain)
  {
    DRV_ERROR_HR(hr, "can't get swap chain");
    return false;
  }
  hr = chain->Present(nullptr, nullptr, drv.deviceWindow, nullptr, wait ? 0 : D3DPRESENT_DONOTWAIT);
  // GetSwapChain added a reference, and one left behind would make a later Reset fail.
  chain->Release();
  return hr != D3DERR_WASSTILLDRAWING && hr != D3DERR_DEVICELOST;
}

// canReset may be null and is written only when the device is not ready. It becomes true for
// D3DERR_DEVICENOTRESET, the state in which Reset may be called.
bool Driver3d::is_device_lost(bool *canReset)
{
  HRESULT hr = drv.device->TestCooperativeLevel();
  if (hr == D3D_OK)
    return false;
  if (canReset)
    *canReset = hr == D3DERR_DEVICENOTRESET;
  return true;
}

// Direct3D refuses Reset while default-pool resources or state blocks exist, so everything is
// unbound and released first, then rebuilt in the new device state.
bool Driver3d::reset_device()
{
  DrvBackBuffer &b = drv.bb;
  if (b.color)
    drv.device->SetRenderTarget(0, b.color);
  if (b.depth)
    drv.device->SetDepthStencilSurface(nullptr);
  // A multisampled texture target keeps what was drawn: resolved while the back buffer still holds it.
  resolve_ms_target();
  release_backbuf_surfaces();

  release_buffers_before_reset();
  release_textures_for_reset();
  release_state_blocks();
  reset_state_cache();

  // Blocks the calling thread for as long as the device stays lost, since Reset can't succeed in
  // that state.
  while (drv.device->TestCooperativeLevel() == D3DERR_DEVICELOST)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  HRESULT hr = drv.device->Reset(&drv.pp);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "reset");
    return false;
  }
  // The device is created without D3DCREATE_FPU_PRESERVE, so Direct3D may change the
  // floating-point precision; the default environment is restored here and again at the end.
  fesetenv(FE_DFL_ENV);

  // Depends on release_backbuf_surfaces leaving the depth format and size in place. An unknown
  // format means no depth surface was set up.
  if (b.depthFmt != D3DFMT_UNKNOWN && !create_depth_surfaces(b.depthW, b.depthH))
    return false;
  IDirect3DSurface9 *color = nullptr;
  hr = drv.device->GetRenderTarget(0, &color);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "Can't get device render target");
    return false;
  }
  D3DSURFACE_DESC cd;
  color->GetDesc(&cd);
  b.color = color;
  b.w = int(cd.Width);
  b.h = int(cd.Height);
  b.fmt = cd.Format;
  draw_backbuf_as_target();

  // Textures are not attempted if the buffers fail.
  if (!recreate_buffers_after_reset() || !recreate_textures_after_reset())
    return false;
  apply_default_states();
  fesetenv(FE_DFL_ENV);
  return true;
}
