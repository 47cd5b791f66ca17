/*
 * Answers Direct3D's questions about the adapter from SDL and the format table, and creates
 * devices on SDL windows. Direct3DCreate9 starts SDL's video subsystem and the object's destructor
 * gives it back, so the methods run while video is up. The format checks share one pattern: gate
 * on adapter and display format, look up the format record, then compare its use bits.
 * CreateDevice finds or makes a window, creates an OpenGL 3.3 core context and hands both to a
 * Device. It also stores in s3tc_ what the context supports, so CheckDeviceFormat may answer
 * differently for compressed formats afterwards.
 */
#include "direct3d.h"

#include "device.h"
#include "formats.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>

namespace d3d9gl {

namespace {

// One lookup shared by every Direct3D9 object. CreateDevice alone consults it, so it must be set
// before the device is created; while it is null each device gets a window of its own.
SDL_Window *(*g_windowLookup)(D3D9WindowHandle) = nullptr;

// Formats modes are listed in: the desktop's 32-bit format and a 16-bit one.
bool mode_format(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5; }

}

Direct3D9::Direct3D9() {}

// Pairs with SDL_InitSubSystem in Direct3DCreate9. SDL counts these calls, so each object gives
// back only its own share.
Direct3D9::~Direct3D9() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

HRESULT Direct3D9::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9 *id)
{
  if (adapter != 0 || !id)
    return D3DERR_INVALIDCALL;
  // Zeroing first leaves the fields not set below at zero and the strings terminated.
  std::memset(id, 0, sizeof(*id));
  std::snprintf(id->Driver, sizeof(id->Driver), "morvu-d3d9gl");
  std::snprintf(id->Description, sizeof(id->Description), "Direct3D 9 over OpenGL 3.3 (%s)",
                SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "no video");
  std::snprintf(id->DeviceName, sizeof(id->DeviceName), "\\\\.\\DISPLAY1");
  // The version is four 16-bit parts, highest first: 9 in the top part and 1 in the lowest read as
  // 9.0.0.1.
  id->DriverVersion = (int64_t(9) << 48) | 1;
  id->DeviceIdentifier = {0x4D565544u, 0x3344, 0x0009, {'d', '3', 'd', '9', 'o', 'v', 'g', 'l'}};
  id->WHQLLevel = 1;
  return D3D_OK;
}

UINT Direct3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
  if (adapter != 0 || !mode_format(format))
    return 0;
  int count = SDL_GetNumDisplayModes(0);
  // SDL returns a negative number on failure; without the test the cast would turn it into a huge
  // mode count.
  return count > 0 ? UINT(count) : 0;
}

HRESULT Direct3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE *dm)
{
  // The count is 0 for a wrong adapter or an unlisted format, so this one comparison refuses those
  // along with an index past the end. The mode is reported in the format the caller asked about,
  // not SDL's own.
  if (!dm || mode >= GetAdapterModeCount(adapter, format))
    return D3DERR_INVALIDCALL;
  SDL_DisplayMode sdl;
  if (SDL_GetDisplayMode(0, int(mode), &sdl) != 0)
    return D3DERR_INVALIDCALL;
  *dm = {UINT(sdl.w), UINT(sdl.h), UINT(sdl.refresh_rate), format};
  return D3D_OK;
}

HRESULT Direct3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE *dm)
{
  if (adapter != 0 || !dm)
    return D3DERR_INVALIDCALL;
  SDL_DisplayMode sdl;
  if (SDL_GetDesktopDisplayMode(0, &sdl) != 0)
    return D3DERR_INVALIDCALL;
  *dm = {UINT(sdl.w), UINT(sdl.h), UINT(sdl.refresh_rate), D3DFMT_X8R8G8B8};
  return D3D_OK;
}

HRESULT Direct3D9::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                                   BOOL)
{
  if (!validAdapter(adapter, type) || !mode_format(adapterFormat))
    return D3DERR_NOTAVAILABLE;
  const FormatInfo *bb = find_format(backBufferFormat);
  return bb && (bb->uses & USE_BACK_BUFFER) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                     D3DRESOURCETYPE resourceType, D3DFORMAT format)
{
  if (!validAdapter(adapter, type) || !mode_format(adapterFormat))
    return D3DERR_NOTAVAILABLE;
  // Hardware instancing is announced through this made-up format; the layer has it.
  if (format == D3DFORMAT(d3d_fourcc('I', 'N', 'S', 'T')))
    return resourceType == D3DRTYPE_SURFACE && usage == 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
  const FormatInfo *f = find_format(format);
  if (!f || (f->compressed && !s3tc_))
    return D3DERR_NOTAVAILABLE;
  // Collects the use bits the format must have. A texture asked for as a filterable render target
  // needs USE_TEXTURE, USE_RENDER_TARGET and USE_FILTER together.
  uint32_t need = 0;
  switch (resourceType) {
  case D3DRTYPE_TEXTURE: need = USE_TEXTURE; break;
  case D3DRTYPE_CUBETEXTURE: need = USE_CUBE; break;
  case D3DRTYPE_SURFACE: need = USE_SURFACE; break;
  default: return D3DERR_NOTAVAILABLE;
  }
  if (usage & D3DUSAGE_RENDERTARGET)
    need |= USE_RENDER_TARGET;
  // Assigned, not added: a depth request drops the resource type's bit and the render target bit,
  // while the query bits below still add to it. Moving this test further down would lose them.
  if (usage & D3DUSAGE_DEPTHSTENCIL)
    need = USE_DEPTH_STENCIL;
  if (usage & D3DUSAGE_QUERY_FILTER)
    need |= USE_FILTER;
  if (usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING)
    need |= USE_BLEND;
  // sRGB writes are converted in the generated pixel code; sRGB reads and vertex textures are not offered.
  if (usage & D3DUSAGE_QUERY_SRGBWRITE)
    need |= USE_SRGB_WRITE;
  if (usage & (D3DUSAGE_QUERY_SRGBREAD | D3DUSAGE_QUERY_VERTEXTEXTURE))
    return D3DERR_NOTAVAILABLE;
  if ((f->uses & need) != need)
    return D3DERR_NOTAVAILABLE;
  // D3DOK_NOAUTOGEN is a success code: the format is usable, but its mipmaps won't be generated.
  if ((usage & D3DUSAGE_AUTOGENMIPMAP) && !(f->uses & USE_AUTOGEN))
    return D3DOK_NOAUTOGEN;
  return D3D_OK;
}

HRESULT Direct3D9::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL,
                                              D3DMULTISAMPLE_TYPE multiSample, DWORD *qualityLevels)
{
  // Written before any check, so a refused request reports 0 levels; an accepted one reports 1,
  // which leaves quality 0 as the only choice.
  if (qualityLevels)
    *qualityLevels = 0;
  if (!validAdapter(adapter, type))
    return D3DERR_INVALIDCALL;
  const FormatInfo *f = find_format(surfaceFormat);
  if (!f || !(f->uses & (USE_RENDER_TARGET | USE_DEPTH_STENCIL)) || f->compressed)
    return D3DERR_NOTAVAILABLE;
  bool ok = multiSample == D3DMULTISAMPLE_NONE || multiSample == D3DMULTISAMPLE_NONMASKABLE ||
            multiSample == D3DMULTISAMPLE_2_SAMPLES || multiSample == D3DMULTISAMPLE_4_SAMPLES;
  if (!ok || UINT(multiSample) > kMaxSamples)
    return D3DERR_NOTAVAILABLE;
  if (qualityLevels)
    *qualityLevels = 1;
  return D3D_OK;
}

HRESULT Direct3D9::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                          D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
  if (!validAdapter(adapter, type) || !mode_format(adapterFormat))
    return D3DERR_NOTAVAILABLE;
  const FormatInfo *rt = find_format(renderTargetFormat);
  const FormatInfo *ds = find_format(depthStencilFormat);
  // Framebuffer objects take any depth format with any colour format.
  if (!rt || !(rt->uses & USE_RENDER_TARGET) || !ds || !(ds->uses & USE_DEPTH_STENCIL))
    return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HRESULT Direct3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9 *caps)
{
  if (!validAdapter(adapter, type) || !caps)
    return D3DERR_INVALIDCALL;
  fill_caps(*caps);
  return D3D_OK;
}

// Works on a copy of the parameters and writes them back only on success, so a failed call leaves
// the caller's structure alone; *out is then null.
HRESULT Direct3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, D3D9WindowHandle focusWindow, DWORD,
                                D3DPRESENT_PARAMETERS *params, IDirect3DDevice9 **out)
{
  if (!out)
    return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!validAdapter(adapter, type) || !params)
    return D3DERR_INVALIDCALL;
  D3DPRESENT_PARAMETERS pp = *params;
  if (pp.BackBufferFormat == D3DFMT_UNKNOWN)
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  D3D9WindowHandle handle = pp.hDeviceWindow ? pp.hDeviceWindow : focusWindow;
  SDL_Window *window = g_windowLookup && handle ? g_windowLookup(handle) : nullptr;
  // A window made here is owned by the device, while one from the lookup belongs to the caller.
  // The fallback size works per side: width 800 with height 0 gives 800 by 480.
  bool own = window == nullptr;
  if (own) {
    UINT w = pp.BackBufferWidth ? pp.BackBufferWidth : 640, h = pp.BackBufferHeight ? pp.BackBufferHeight : 480;
    window = SDL_CreateWindow("d3d9", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, int(w), int(h),
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
      return D3DERR_NOTAVAILABLE;
  }
  // SDL reads the version and profile when the context is created, so they must be set before
  // SDL_GL_CreateContext.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    // No Device exists yet to clean up, so a window made above is destroyed here, and a caller's
    // window is left alone.
    if (own)
      SDL_DestroyWindow(window);
    return D3DERR_NOTAVAILABLE;
  }
  // The swap interval and the extension query both act on the current context, so this call has to
  // come first.
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(pp.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
  s3tc_ = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
  D3DCAPS9 caps;
  fill_caps(caps);
  Device *device = new Device(this, window, own, context, caps);
  HRESULT hr = device->initialise(pp);
  if (d3d_failed(hr)) {
    // The device already holds the window, the ownership flag and the context, so releasing it is
    // the only cleanup; destroying the window here too would do it twice.
    device->Release();
    return hr;
  }
  *params = device->presentParameters();
  *out = device;
  return D3D_OK;
}


}

using d3d9gl::Direct3D9;

// Returns null for another SDK version or when SDL video can't start. The object is built only
// after video is up, because its destructor always shuts down one start.
IDirect3D9 *Direct3DCreate9(UINT sdkVersion)
{
  if (sdkVersion != D3D_SDK_VERSION)
    return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return nullptr;
  return new Direct3D9();
}

void d3d9_set_window_lookup(SDL_Window *(*lookup)(D3D9WindowHandle window)) { d3d9gl::g_windowLookup = lookup; }

// The cast is unchecked, so the device must be one that CreateDevice returned; null is ignored.
void d3d9_make_device_lost(IDirect3DDevice9 *device)
{
  if (device)
    static_cast<d3d9gl::Device *>(device)->makeLost();
}
