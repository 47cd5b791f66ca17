// Reading the picture back for screen shots: the back buffer (fast) and the window's part of the front buffer.
#include "drv_local.h"

namespace
{
// Kept between captures so that repeated calls need no new surface; end_fast_capture_screen
// releases it.
IDirect3DSurface9 *fast_surface = nullptr;
bool fast_locked = false;
IDirect3DSurface9 *screen_surface = nullptr;
} // namespace

void *Driver3d::fast_capture_screen(int &w, int &h, int &stride)
{
  stride = 0;
  // A successful call leaves the surface locked so that the caller can read the pixels. It has to
  // be unlocked before the next copy, which ends the life of the earlier pointer.
  if (fast_locked)
  {
    fast_surface->UnlockRect();
    fast_locked = false;
  }
  IDirect3DSwapChain9 *chain = nullptr;
  IDirect3DSurface9 *back = nullptr;
  if (drv.device->GetSwapChain(0, &chain) != D3D_OK)
    return nullptr;
  HRESULT hr = chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  // The back buffer holds its own reference, so the chain can go before the result is checked.
  chain->Release();
  if (d3d_failed(hr))
    return nullptr;
  D3DSURFACE_DESC d;
  if (back->GetDesc(&d) != D3D_OK || d.Format != D3DFMT_A8R8G8B8)
  {
    back->Release();
    return nullptr;
  }
  if (!fast_surface)
  {
    hr = drv.device->CreateOffscreenPlainSurface(d.Width, d.Height, d.Format, D3DPOOL_SYSTEMMEM, &fast_surface, nullptr);
    if (d3d_failed(hr))
    {
      back->Release();
      DRV_ERROR_HR(hr, "create capbuf");
      return nullptr;
    }
  }
  // Needs a system-memory target with the size and format of the back buffer, which is why the
  // surface was created from its description.
  hr = drv.device->GetRenderTargetData(back, fast_surface);
  back->Release();
  if (d3d_failed(hr))
    return nullptr;
  D3DLOCKED_RECT lr;
  if (fast_surface->LockRect(&lr, nullptr, D3DLOCK_READONLY) != D3D_OK)
  {
    fast_surface->Release();
    fast_surface = nullptr;
    return nullptr;
  }
  fast_locked = true;
  w = int(d.Width);
  h = int(d.Height);
  stride = lr.Pitch;
  return lr.pBits;
}

void Driver3d::end_fast_capture_screen()
{
  if (!fast_surface)
    return;
  if (fast_locked)
    fast_surface->UnlockRect();
  fast_locked = false;
  fast_surface->Release();
  fast_surface = nullptr;
}

void *Driver3d::capture_screen(int &w, int &h, int &stride)
{
  // Ends the previous capture; the pointer returned below stays valid until this is called again.
  release_capture_buffer();
  int x = 0, y = 0;
  if (drv.windowed)
  {
    int cw, ch;
    window_host().getClientArea(drv.focusWindow, x, y, cw, ch);
  }
  w = drv.bb.w;
  h = drv.bb.h;
  // Clips the window to the screen: x = -10 with w = 800 becomes x = 0, w = 790; x = 600 on a 1024
  // wide screen leaves w = 424.
  if (drv.windowed)
  {
    if (x < 0)
      w += x, x = 0;
    if (x + w > drv.screenW)
      w = drv.screenW - x;
    if (y < 0)
      h += y, y = 0;
    if (y + h > drv.screenH)
      h = drv.screenH - y;
    if (w < 1 || h < 1)
    {
      DRV_ERROR("window out of screen");
      return nullptr;
    }
  }
  // GetFrontBufferData delivers the whole screen in this format, so the surface has the screen's
  // size and not the window's.
  HRESULT hr = drv.device->CreateOffscreenPlainSurface(UINT(drv.screenW), UINT(drv.screenH), D3DFMT_A8R8G8B8,
    D3DPOOL_SCRATCH, &screen_surface, nullptr);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "create capbuf");
    return nullptr;
  }
  hr = drv.device->GetFrontBufferData(0, screen_surface);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "capture_screen");
    release_capture_buffer();
    return nullptr;
  }
  D3DLOCKED_RECT lr;
  hr = screen_surface->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "lock capbuf");
    screen_surface->Release();
    screen_surface = nullptr;
    return nullptr;
  }
  stride = lr.Pitch;
  // Steps to the window's first pixel at 4 bytes each: x = 10, y = 2 with a pitch of 4096 gives
  // 8232. Rows must be walked by stride, not by w * 4.
  return static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch + x * 4;
}

void Driver3d::release_capture_buffer()
{
  if (!screen_surface)
    return;
  screen_surface->UnlockRect();
  screen_surface->Release();
  screen_surface = nullptr;
}
