// The adapter choice and the device creation: mode, back-buffer format, multisampling, vertex processing,
// depth format and depth surfaces, then the capability record.
#include "drv_local.h"
#include "drvSettings.h"

#include <3d/mvu_settingsTree.h>
#include <dataBlock/mvu_dataBlock.h>

#include <chrono>
#include <string.h>
#include <thread>

namespace
{
// One depth format and its bit counts. colorBits is the back-buffer size the format pairs with
// when zbitsSameAsRender is set, and includes unused bits: D24X8 has 24 depth bits but counts as
// 32.
struct DepthFormat
{
  D3DFORMAT fmt;
  int depth, stencil, colorBits;
};
// Table order matters in choose_depth_format: without a callback an equal candidate does not
// replace the earlier one, so D16 wins over D16_LOCKABLE.
const DepthFormat depth_formats[] = {
  {D3DFMT_D32, 32, 0, 32},
  {D3DFMT_D15S1, 15, 1, 16},
  {D3DFMT_D24S8, 24, 8, 32},
  {D3DFMT_D16, 16, 0, 16},
  {D3DFMT_D24X8, 24, 0, 32},
  {D3DFMT_D24X4S4, 24, 4, 32},
  {D3DFMT_D16_LOCKABLE, 16, 0, 16},
};

// Some drivers announce instancing by accepting the made-up surface format 'INST', so this format
// query is really a feature test.
bool has_instancing_format()
{
  return drv.d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE,
           D3DFORMAT(d3d_fourcc('I', 'N', 'S', 'T'))) == D3D_OK;
}

// Describes an adapter before any device exists. No depth format is chosen yet, so -1 goes in
// where create_device later passes the real stencil bits. On failure desc is left alone and hr
// holds the reason.
bool adapter_desc(UINT adapter, DriverDesc &desc, HRESULT &hr)
{
  D3DCAPS9 caps;
  hr = drv.d3d->GetDeviceCaps(adapter, drv.devType, &caps);
  if (d3d_failed(hr))
    return false;
  make_driver_desc(desc, caps, -1, has_instancing_format());
  return true;
}

bool same_guid(const GUID &a, const GUID &b) { return memcmp(&a, &b, sizeof(GUID)) == 0; }

// The adapter named by adapter_guid, or -1.
int adapter_by_guid(const DataBlock &dx)
{
  GUID want;
  if (!parse_adapter_guid(dx.getStr("adapter_guid", nullptr), want))
    return -1;
  for (UINT a = 0; a < drv.d3d->GetAdapterCount(); a++)
  {
    D3DADAPTER_IDENTIFIER9 id;
    if (drv.d3d->GetAdapterIdentifier(a, 0, &id) == D3D_OK && same_guid(id.DeviceIdentifier, want))
      return int(a);
  }
  return -1;
}

// Used when there is nothing to compare. drv.adapter is set only after the callback accepts, so a
// refusal leaves the -1 that select_adapter stored, although drv.desc is already overwritten.
bool take_single_adapter(UINT adapter, Driver3dInitCallback *cb)
{
  HRESULT hr;
  if (!adapter_desc(adapter, drv.desc, hr))
  {
    DRV_ERROR_HR(hr, "Can't get device caps");
    return false;
  }
  if (cb && !cb->isDeviceAcceptable(&drv.desc))
  {
    DRV_ERROR("No valid device found");
    return false;
  }
  drv.adapter = int(adapter);
  return true;
}

// Picks the closest display mode in three ranks: most color bits not above depth, then smallest
// squared size difference, then nearest refresh rate. Full ties keep the mode enumerated first.
bool choose_fullscreen_mode(int width, int height, int refresh, int depth)
{
  drv.adapterFormat = depth > 16 ? D3DFMT_X8R8G8B8 : depth == 16 ? D3DFMT_R5G6B5 : D3DFMT_A1R5G5B5;
  UINT count = drv.d3d->GetAdapterModeCount(UINT(drv.adapter), drv.adapterFormat);
  bool found = false;
  D3DDISPLAYMODE best = {};
  int bestBits = 0;
  long long bestDist = 0, bestHz = 0;
  for (UINT i = 0; i < count; i++)
  {
    D3DDISPLAYMODE m;
    if (drv.d3d->EnumAdapterModes(UINT(drv.adapter), drv.adapterFormat, i, &m) != D3D_OK)
      continue;
    int bits = format_color_bits(m.Format);
    if (bits > depth)
      continue;
    // Width, Height and RefreshRate are unsigned, so they are widened to signed 64 bits first; a
    // mode smaller than the request would otherwise wrap around, and the squares could overflow 32
    // bits.
    long long dw = (long long)m.Width - width, dh = (long long)m.Height - height, dz = (long long)m.RefreshRate - refresh;
    long long dist = dw * dw + dh * dh, hz = dz * dz;
    // For a 1280x1000 request, 1280x1024 scores 24*24 = 576 and 1280x960 scores 40*40 = 1600, so
    // 1280x1024 wins whatever its refresh rate.
    if (!found || bits > bestBits || (bits == bestBits && (dist < bestDist || (dist == bestDist && hz < bestHz))))
    {
      found = true;
      best = m;
      bestBits = bits;
      bestDist = dist;
      bestHz = hz;
    }
  }
  if (!found)
  {
    DRV_ERROR("No suitable mode found (%dx%dx%d requested)", width, height, depth);
    return false;
  }
  drv.screenW = int(best.Width);
  drv.screenH = int(best.Height);
  drv.pp.BackBufferWidth = best.Width;
  drv.pp.BackBufferHeight = best.Height;
  drv.pp.BackBufferFormat = best.Format;
  drv.pp.Windowed = FALSE;
  // Zero asks Direct3D for its default rate. With no requested refresh, the rate of the mode found
  // is therefore not forced.
  drv.pp.FullScreen_RefreshRateInHz = refresh > 0 ? best.RefreshRate : 0;
  drv.adapterFormat = best.Format;
  return true;
}

// Takes the format from the desktop and limits the back buffer to the desktop size. screenW and
// screenH hold the desktop size here, which can be larger than the back buffer, while in
// fullscreen the two are equal.
bool choose_windowed_mode(int width, int height)
{
  D3DDISPLAYMODE m;
  if (drv.d3d->GetAdapterDisplayMode(UINT(drv.adapter), &m) != D3D_OK)
  {
    DRV_ERROR("Can't get primary adapter display mode");
    return false;
  }
  drv.screenW = int(m.Width);
  drv.screenH = int(m.Height);
  // The unsigned cast turns a negative width into a huge one, so it ends up as the desktop width.
  drv.pp.BackBufferWidth = UINT(width) < m.Width ? UINT(width) : m.Width;
  drv.pp.BackBufferHeight = UINT(height) < m.Height ? UINT(height) : m.Height;
  drv.pp.BackBufferFormat = m.Format;
  drv.pp.FullScreen_RefreshRateInHz = 0;
  drv.pp.Windowed = TRUE;
  drv.adapterFormat = m.Format;
  return true;
}

// Maps a format to its twin with alpha. A format without a listed twin comes back unchanged, which
// create_device reads as nothing to try.
D3DFORMAT alpha_format_of(D3DFORMAT f)
{
  switch (f)
  {
    case D3DFMT_X8R8G8B8: return D3DFMT_A8R8G8B8;
    case D3DFMT_X1R5G5B5: return D3DFMT_A1R5G5B5;
    case D3DFMT_X4R4G4B4: return D3DFMT_A4R4G4B4;
    default: return f;
  }
}

// Finds the highest supported sample count not above maxaa and writes it back, so maxaa afterwards
// holds what is in use. It needs the final BackBufferFormat and Windowed values, because support
// depends on both.
void choose_multisample()
{
  // No device takes more than 16 samples: a larger setting must not cost a query per count.
  int n = drv.set.maxaa < int(D3DMULTISAMPLE_16_SAMPLES) ? drv.set.maxaa : int(D3DMULTISAMPLE_16_SAMPLES);
  DWORD levels = 0;
  while (n != 0)
  {
    if (drv.d3d->CheckDeviceMultiSampleType(UINT(drv.adapter), drv.devType, drv.pp.BackBufferFormat, drv.pp.Windowed,
          D3DMULTISAMPLE_TYPE(n), &levels) == D3D_OK)
      break;
    // The value 1 is D3DMULTISAMPLE_NONMASKABLE, not a sample count, so the search jumps from 2 to
    // 0: a start of 4 tries 4, 3, 2 and then settles for none.
    if (--n < 2)
      n = 0;
  }
  drv.msType = D3DMULTISAMPLE_TYPE(n);
  // Direct3D returns the number of quality levels, and valid indices stop one below it: 4 levels
  // give quality 3.
  drv.msQuality = n && levels ? levels - 1 : 0;
  drv.pp.MultiSampleType = drv.msType;
  drv.pp.MultiSampleQuality = 0;
  drv.set.maxaa = n;
}

void choose_vertex_processing()
{
  if (drv.devType == D3DDEVTYPE_REF)
    return;
  D3DCAPS9 caps;
  if (drv.d3d->GetDeviceCaps(UINT(drv.adapter), D3DDEVTYPE_HAL, &caps) != D3D_OK)
    return;
  // The low word of the version is major and minor: shader model 3.0 gives 0x300, which passes
  // 0x101 and selects mode 2. Transform hardware with shaders below 1.1 gets mode 0, and without
  // such hardware the configured mode stays.
  if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
    drv.set.vpmode = (caps.VertexShaderVersion & 0xFFFF) >= 0x101 ? 2 : 0;
}

// Tries the configured vertex processing mode three times, then steps down one mode per try until
// mode 0 fails too. Starting at 2, that is at most five CreateDevice calls. CreateDevice may
// adjust drv.pp, so a repeated call need not see the same parameters.
bool create_with_fallbacks()
{
  HRESULT hr = D3D_OK;
  for (int attempt = 0; attempt < 3; attempt++)
  {
    hr = drv.d3d->CreateDevice(UINT(drv.adapter), drv.devType, drv.focusWindow, vp_mode_create_flags(drv.set.vpmode),
      &drv.pp, &drv.device);
    if (hr == D3D_OK)
      return true;
  }
  while (true)
  {
    if (drv.set.vpmode == 0)
    {
      DRV_ERROR_HR(hr, "Can't create device");
      return false;
    }
    // The lowered mode stays in the settings, so vpmode matches the device that was finally
    // created.
    drv.set.vpmode--;
    hr = drv.d3d->CreateDevice(UINT(drv.adapter), drv.devType, drv.focusWindow, vp_mode_create_flags(drv.set.vpmode),
      &drv.pp, &drv.device);
    if (hr == D3D_OK)
      return true;
  }
}

// Chooses among the formats that the adapter supports and that match the real back buffer, so
// drv.bb.fmt must be filled in first. It also sets the stencil size and the clear mask that
// clearview relies on.
bool choose_depth_format(D3DFORMAT &chosen)
{
  Driver3dInitCallback *cb = drv.initCb;
  if (cb)
    cb->resetZFormatChoice();
  const DepthFormat *best = nullptr;
  int bbBits = d3dformat_bits(drv.bb.fmt);
  for (const DepthFormat &f : depth_formats)
  {
    if (drv.set.zbitsSameAsRender && f.colorBits != bbBits)
      continue;
    if (drv.d3d->CheckDeviceFormat(UINT(drv.adapter), drv.devType, drv.adapterFormat, D3DUSAGE_DEPTHSTENCIL,
          D3DRTYPE_SURFACE, f.fmt) != D3D_OK ||
        drv.d3d->CheckDepthStencilMatch(UINT(drv.adapter), drv.devType, drv.adapterFormat, drv.bb.fmt, f.fmt) != D3D_OK)
      continue;
    // With a callback, the last format it accepts wins. Without one, more depth wins and then less
    // stencil: D24X8 replaces D24S8, but neither replaces D32.
    if (cb ? cb->offerZFormat(f.depth, f.stencil)
           : (!best || f.depth > best->depth || (f.depth == best->depth && f.stencil < best->stencil)))
      best = &f;
  }
  if (!best)
  {
    DRV_ERROR("No suitable z-buffer format found");
    return false;
  }
  chosen = best->fmt;
  drv.stencilBits = best->stencil;
  // The bits are D3DCLEAR_TARGET 1, D3DCLEAR_ZBUFFER 2 and D3DCLEAR_STENCIL 4, so 3 leaves out the
  // stencil clear when the format has no stencil.
  drv.clearMask = best->stencil ? 7 : 3;
  drv.zColorBits = best->colorBits;
  return true;
}
} // namespace

// Any mode other than 2 or 1 means software vertex processing.
DWORD vp_mode_create_flags(int mode)
{
  return mode == 2 ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                   : mode == 1 ? D3DCREATE_MIXED_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
}

// Must succeed before create_device, which uses drv.adapter. A windowed start is tied to adapter
// 0; fullscreen takes the adapter named in the settings, or else the best one the callback
// accepts.
bool Driver3d::select_adapter(Driver3dInitCallback *cb)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  drv.initCb = cb;
  drv.adapter = -1;
  if (drv.windowed)
  {
    D3DDISPLAYMODE m;
    if (drv.d3d->GetAdapterDisplayMode(0, &m) != D3D_OK)
    {
      DRV_ERROR("Can't get primary adapter display mode");
      return false;
    }
    HRESULT hr = drv.d3d->CheckDeviceType(0, drv.devType, m.Format, m.Format, TRUE);
    if (d3d_failed(hr))
    {
      DRV_ERROR_HR(hr, "Hardware acceleration not available");
      return false;
    }
    return take_single_adapter(0, cb);
  }

  DataBlock *tree = get_settings_tree ? get_settings_tree() : nullptr;
  DataBlock *dxb = tree ? tree->getBlockByName("directx") : nullptr;
  // An empty block stands in when the settings tree or its directx block is absent, so the lookup
  // needs no special case.
  DataBlock none;
  int named = adapter_by_guid(dxb ? *dxb : none);
  if (named >= 0)
    return take_single_adapter(UINT(named), cb);

  DriverDesc scratch;
  for (UINT a = 0; a < drv.d3d->GetAdapterCount(); a++)
  {
    HRESULT hr;
    if (!adapter_desc(a, scratch, hr))
      continue;
    if (cb && !cb->isDeviceAcceptable(&scratch))
      continue;
    // drv.desc describes the best adapter so far, and is compared only once drv.adapter is set. A
    // negative result means the new one is better; without a callback the first adapter with
    // readable caps stays.
    if (drv.adapter < 0 || (cb && cb->compareDevices(&scratch, &drv.desc) < 0))
    {
      drv.adapter = int(a);
      drv.desc = scratch;
    }
  }
  if (drv.adapter < 0)
  {
    DRV_ERROR("No suitable devices found");
    return false;
  }
  D3DADAPTER_IDENTIFIER9 id;
  HRESULT hr = drv.d3d->GetAdapterIdentifier(UINT(drv.adapter), 0, &id);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "Can't get adapter info");
    return false;
  }
  drv.adapterGuid = id.DeviceIdentifier;
  return true;
}

// Builds the device in dependent steps: mode, alpha format, multisampling, device, then the depth
// format, which needs the real back buffer. Success also requires the depth surfaces and the
// device caps.
bool Driver3d::create_device(int width, int height, int refresh, int depth, int minTargetSize)
{
  drv.pp = {};
  release_backbuf_surfaces();
  if (!(drv.windowed ? choose_windowed_mode(width, height) : choose_fullscreen_mode(width, height, refresh, depth)))
    return false;
  // Only the back buffer gains alpha. adapterFormat keeps the display format, which the later
  // format checks need.
  D3DFORMAT withAlpha = alpha_format_of(drv.pp.BackBufferFormat);
  if (withAlpha != drv.pp.BackBufferFormat &&
      drv.d3d->CheckDeviceType(UINT(drv.adapter), drv.devType, drv.adapterFormat, withAlpha, drv.pp.Windowed) == D3D_OK)
    drv.pp.BackBufferFormat = withAlpha;

  if (drv.set.backbufLockable)
    drv.pp.Flags |= D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  drv.pp.PresentationInterval = drv.set.novsync ? D3DPRESENT_INTERVAL_IMMEDIATE : D3DPRESENT_INTERVAL_ONE;
  drv.pp.hDeviceWindow = drv.deviceWindow;
  drv.pp.BackBufferCount = 1;
  // Direct3D 9 allows multisampling only with the discard swap effect.
  drv.pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  drv.pp.EnableAutoDepthStencil = FALSE;
  choose_multisample();

  drv.devType = D3DDEVTYPE_HAL;
  choose_vertex_processing();
  if (!create_with_fallbacks())
    return false;

  IDirect3DSurface9 *color = nullptr;
  // GetRenderTarget adds a reference, which drv.bb.color then holds. It has to be released before
  // a device reset.
  HRESULT hr = drv.device->GetRenderTarget(0, &color);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "Can't get device render target");
    return false;
  }
  D3DSURFACE_DESC cd;
  color->GetDesc(&cd);
  drv.bb.color = color;
  drv.bb.w = int(cd.Width);
  drv.bb.h = int(cd.Height);
  drv.bb.fmt = cd.Format;
  draw_backbuf_as_target();

  D3DFORMAT depthFmt;
  if (!choose_depth_format(depthFmt))
    return false;
  drv.bb.depthFmt = depthFmt;
  // Direct3D 9 needs a depth surface at least as large as the render target, so each side grows to
  // minTargetSize: a 1280x720 back buffer with a minimum of 1024 gets 1280x1024.
  int dw = drv.bb.w > minTargetSize ? drv.bb.w : minTargetSize;
  int dh = drv.bb.h > minTargetSize ? drv.bb.h : minTargetSize;
  if (!create_depth_surfaces(dw, dh))
    return false;

  D3DCAPS9 caps;
  hr = drv.device->GetDeviceCaps(&caps);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "Can't get device caps");
    return false;
  }
  make_driver_desc(drv.desc, caps, drv.stencilBits, has_instancing_format());

  // The w-buffer flag survives only if the device accepts D3DZB_USEW and the usewbuf setting is
  // on.
  if (drv.desc.caps3 & DDCAPS3_WBUFFER)
  {
    if (drv.device->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW) != D3D_OK)
      drv.desc.caps3 &= ~DDCAPS3_WBUFFER;
    if (!drv.set.usewbuf)
      drv.desc.caps3 &= ~DDCAPS3_WBUFFER;
  }
  if (format_color_bits(drv.bb.fmt) < 24)
    drv.device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  // Drivers that announce instancing through the 'INST' format expect the same code in the point
  // size state to switch it on.
  if (drv.desc.caps2 & DDCAPS2_INSTANCING)
    drv.device->SetRenderState(D3DRS_POINTSIZE, d3d_fourcc('I', 'N', 'S', 'T'));
  drv.texFilter = make_tex_filter_limits(drv.desc);
  init_texture_formats();
  reset_fog_caches();
  apply_default_states();
  return true;
}

// Creates the plain depth surface and, with multisampling, a second one for the multisampled back
// buffer. Called by create_device and again by reset_device, and needs drv.bb.depthFmt and
// drv.msType set.
bool Driver3d::create_depth_surfaces(int w, int h)
{
  DrvBackBuffer &b = drv.bb;
  // Direct3D forbids the discard flag for lockable depth formats.
  BOOL discard = b.depthFmt != D3DFMT_D16_LOCKABLE && b.depthFmt != D3DFMT_D32F_LOCKABLE;
  HRESULT hr = drv.device->CreateDepthStencilSurface(UINT(w), UINT(h), b.depthFmt, D3DMULTISAMPLE_NONE, drv.msQuality,
    discard, &b.depth, nullptr);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "Can't create z-buffer");
    return false;
  }
  // Without multisampling both pointers name one surface that carries a single reference.
  if (drv.msType != D3DMULTISAMPLE_NONE)
  {
    hr = drv.device->CreateDepthStencilSurface(UINT(w), UINT(h), b.depthFmt, drv.msType, drv.msQuality, discard,
      &b.depthMs, nullptr);
    if (d3d_failed(hr))
    {
      DRV_ERROR_HR(hr, "Can't create z-buffer");
      return false;
    }
  }
  else
    b.depthMs = b.depth;
  hr = drv.device->SetDepthStencilSurface(b.depthMs);
  if (d3d_failed(hr))
  {
    DRV_ERROR_HR(hr, "Can't set z-buffer to device");
    return false;
  }
  D3DSURFACE_DESC d;
  // The size and format actually created are kept, because reset_device rebuilds the surfaces from
  // these fields.
  if (b.depthMs->GetDesc(&d) == D3D_OK || b.depth->GetDesc(&d) == D3D_OK)
  {
    b.depthW = int(d.Width);
    b.depthH = int(d.Height);
    b.depthFmt = d.Format;
  }
  return true;
}
