// The driver's life: initialisation, the settings it reads, its window, the Direct3D object and shutdown.
#include "drv_local.h"
#include "drvSettings.h"

#include <3d/mvu_settingsTree.h>
#include <dataBlock/mvu_dataBlock.h>
#include <debug/mvu_fatal.h>
#include <osApiWrappers/mvu_strCase.h>

#include <fenv.h>
#include <string.h>

// The one state record the driver's files share: settings, device, windows, back buffer and bound
// target. release_driver and shutdown_device put its pointers back to null.
DrvState drv;

namespace
{
constexpr uint32_t style_windowed = 0x80CA0000, style_fullscreen = 0x80000000, style_adopted_fullscreen = 0x90080000;
constexpr uint32_t ex_style_app_window = 0x40000;

// What init_video calls to make the Direct3D object, so a replacement has to be installed before
// that call. A null factory restores Direct3DCreate9.
IDirect3D9 *(*direct3d_factory)(UINT) = Direct3DCreate9;
// Hooks stay null until the texture code installs them, so callers here test a hook before using
// it.
Driver3d::TextureHooks texture_hooks = {};

// Returned by reference for an absent block, so it must outlive every reader. Reads from it give
// the defaults named in the getter calls.
const DataBlock empty_block;

const DataBlock &settings_block(const char *name)
{
  DataBlock *tree = get_settings_tree ? get_settings_tree() : nullptr;
  const DataBlock *b = tree ? tree->getBlockByName(name) : nullptr;
  return b ? *b : empty_block;
}

void read_settings(const DataBlock &video, const DataBlock &dx)
{
  DrvSettings &s = drv.set;
  s.screenHz = video.getInt("screen_hz", 0);
  s.minTargetSize = video.getInt("min_target_size", 0);
  s.bits16 = video.getBool("bits16", false);
  s.forceCaptionVisible = video.getBool("force_window_caption_visible", false);
  s.textureLod = video.getReal("texturelod", 0.f);
  s.maxaa = dx.getInt("maxaa", 0);
  s.rtargetAa = dx.getBool("rtarget_aa", true);
  s.zbitsSameAsRender = dx.getBool("zbits_same_as_render", false);
  s.novsync = dx.getBool("novsync", true);
  s.backbufLockable = dx.getBool("backbuf_lockable", false);
  s.usewbuf = dx.getBool("usewbuf", false);
  s.limitRtargetSize = dx.getBool("limit_rtarget_size", false);
  // Only the first letter counts: "hardware" or a missing value gives 2, "software" gives 0, and a
  // word such as "mixed" gives 1.
  const char *vp = dx.getStr("vpmode", nullptr);
  s.vpmode = !vp ? 2 : (vp[0] == 'h' || vp[0] == 'H') ? 2 : (vp[0] == 's' || vp[0] == 'S') ? 0 : 1;
}

struct ShaderModelOverride
{
  const char *name;
  uint32_t vsVersion, psMask;
};
// The masks are cumulative: a higher model keeps the lower bits and adds one, so 7 covers the
// first three rows. The first three rows share one vertex shader version.
const ShaderModelOverride shader_models[] = {
  {"1.1", 0xFFFE0101, 1}, {"1.3", 0xFFFE0101, 3}, {"1.4", 0xFFFE0101, 7}, {"2.0", 0xFFFE0200, 15}};

// Overwrites the shader versions in the driver description. Null keeps them; a name outside the
// table is a fatal error.
void apply_shader_model(const char *sm)
{
  if (!sm)
    return;
  for (const ShaderModelOverride &o : shader_models)
    if (compare_strings_nocase(sm, o.name) == 0)
    {
      drv.desc.vsVersion = o.vsVersion;
      drv.desc.psVersionMask = o.psMask;
      return;
    }
  MVU_FATAL("Invalid settings.blk/video/sm");
}

// A client area of the requested size centred in the work area, grown to the window's rectangle.
Drv3dRect window_rect(int w, int &h, uint32_t style)
{
  Driver3dWindowHost &host = Driver3d::window_host();
  Drv3dRect wa;
  if (!host.getWorkArea(wa))
  {
    int sw, sh;
    host.getScreenSize(sw, sh);
    wa = {0, 0, sw, sh};
  }
  Drv3dRect r;
  // A 1024 wide client in a work area from 0 to 1920 gets left 448 and right 1472. A client wider
  // than the area starts left of it.
  r.left = wa.left + (wa.right - wa.left - w) / 2;
  r.top = wa.top + (wa.bottom - wa.top - h) / 2;
  r.right = r.left + w;
  r.bottom = r.top + h;
  host.adjustRect(r, style, ex_style_app_window);
  if (drv.set.forceCaptionVisible && r.top > -3)
  {
    // Moves the top edge to -3 and gives the height gained to the client area, rounded down to a
    // multiple of 16. With h 768 and top 106, 877 / 16 * 16 gives 864, and bottom changes by -109
    // + 96. Bottom has to be computed before top is overwritten; h goes back to the caller, which
    // sizes the back buffer with it.
    int newH = ((h + r.top + 3) / 16) * 16;
    r.bottom += (-3 - r.top) + (newH - h);
    r.top = -3;
    h = newH;
  }
  return r;
}

void desktop_size(int &w, int &h)
{
  Drv3dRect wa;
  if (Driver3d::window_host().getWorkArea(wa))
  {
    w = wa.right - wa.left;
    h = wa.bottom - wa.top;
  }
  else
    Driver3d::window_host().getScreenSize(w, h);
}
} // namespace

void Driver3d::set_direct3d_factory(IDirect3D9 *(*factory)(UINT)) { direct3d_factory = factory ? factory : Direct3DCreate9; }

void Driver3d::set_texture_hooks(const TextureHooks &hooks) { texture_hooks = hooks; }

bool Driver3d::texture_target_info(BaseTexture *tex, DrvTargetTexture &out)
{
  // False also when no hook is installed; out is then left untouched.
  return tex && texture_hooks.targetInfo && texture_hooks.targetInfo(tex, out);
}

bool Driver3d::init_driver()
{
  // A second call fails until release_driver clears the flag.
  if (drv.created)
  {
    DRV_ERROR("Driver is already created");
    return false;
  }
  invalidate_transform_cache();
  reset_mirror_and_recording();
  reset_state_cache();
  drv.created = true;
  return true;
}

// Works in dependency order: settings, window, Direct3D object, adapter, device, first states.
// After a failure past window creation the window stays in drv.focusWindow, where release_driver
// finds and destroys it.
bool Driver3d::init_video(HINSTANCE instance, Driver3dMessageCallback callback, bool &windowed, const char *windowClass,
  int showCommand, HWND &window, HWND existingWindow, void *icon, const char *title, Driver3dInitCallback *initCallback,
  const Drv3dRect *rect)
{
  Driver3dWindowHost &host = window_host();
  const DataBlock &video = settings_block("video");
  const DataBlock &dx = settings_block("directx");
  drv.msgCb = callback;
  drv.windowed = windowed;
  drv.ownWindow = existingWindow == nullptr;

  if (windowClass)
  {
    uint32_t err = host.registerClass(windowClass, instance, icon, window_proc);
    // The two tolerated codes are the Windows "already exists" errors, so a class left from an
    // earlier start is used again.
    if (err != 0 && err != 183 && err != 1410)
    {
      DRV_ERROR("Can't register window class (%08X)", err);
      return false;
    }
  }

  int w, h;
  // The desktop size is the default: parse_resolution changes w and h only when the text is valid.
  desktop_size(w, h);
  parse_resolution(video.getStr("resolution", nullptr), w, h);
  // Must come before window_rect, which reads forceCaptionVisible.
  read_settings(video, dx);
  int depth = drv.set.bits16 ? 16 : 32;

  uint32_t style = drv.windowed ? style_windowed : style_fullscreen;
  Drv3dRect r = rect ? *rect : window_rect(w, h, style);
  if (existingWindow)
  {
    // Here the two windows may differ: the device draws into the adopted one, and the caller's
    // window has the focus. Neither is destroyed at release, because ownWindow is false.
    drv.deviceWindow = existingWindow;
    drv.focusWindow = window;
    if (!drv.windowed)
      host.setStyle(existingWindow, style_adopted_fullscreen);
  }
  else
  {
    uint32_t err = 0;
    HWND made = host.createWindow(windowClass, title, style, ex_style_app_window, r, instance, err);
    if (!made)
    {
      DRV_ERROR("Can't create window (%08X)", err);
      return false;
    }
    drv.focusWindow = drv.deviceWindow = made;
    window = made;
    host.showWindow(made, showCommand);
  }
  // A rectangle from the caller replaces the configured resolution: the back buffer takes the
  // client size, or the rectangle's own size if that can't be read.
  if (rect)
  {
    int cx, cy;
    if (!host.getClientArea(drv.focusWindow, cx, cy, w, h))
      w = rect->right - rect->left, h = rect->bottom - rect->top;
  }

  d3d9_set_window_lookup([](D3D9WindowHandle w) { return window_host().drawable(static_cast<HWND>(w)); });
  drv.d3d = direct3d_factory(D3D_SDK_VERSION);
  if (!drv.d3d)
  {
    DRV_ERROR("Can't create IDirect3D9");
    return false;
  }
  // No device exists at this point, so releasing the Direct3D object is enough. After a failed
  // create_device the full shutdown_device is needed.
  if (!select_adapter(initCallback))
  {
    drv.d3d->Release();
    drv.d3d = nullptr;
    return false;
  }
  if (!create_device(w, h, drv.set.screenHz, depth, drv.set.minTargetSize))
  {
    shutdown_device();
    return false;
  }
  // Runs after device creation so that the setting has the last word over the description.
  apply_shader_model(video.getStr("sm", nullptr));

  if (!drv.windowed)
    host.showCursor(false);
  windowed = drv.windowed;
  // Creating a Direct3D 9 device can change the floating point mode of the thread; this restores
  // the default one.
  fesetenv(FE_DFL_ENV);
  drv.device->SetRenderState(D3DRS_LIGHTING, FALSE);
  drv.device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
  return true;
}

void Driver3d::release_driver()
{
  // The device goes before the window it presents to.
  shutdown_device();
  if (drv.ownWindow && drv.focusWindow)
    window_host().destroyWindow(drv.focusWindow);
  drv.focusWindow = drv.deviceWindow = nullptr;
  drv.created = false;
}

bool Driver3d::is_driver_created() { return drv.created; }

const char *Driver3d::get_driver_name() { return "DirectX 9"; }

DriverDesc *Driver3d::get_driver_desc() { return &drv.desc; }

void Driver3d::set_load_stall_cb(LoadStallCallback *cb) { drv.stallCb = cb; }

// For a window destroyed elsewhere: clearing the handle keeps release_driver from destroying it
// again.
void Driver3d::forget_window(HWND window)
{
  if (window && window == drv.focusWindow)
    drv.focusWindow = nullptr;
}

IDirect3DDevice9 *Driver3d::get_device() { return drv.device; }

HWND Driver3d::get_main_window() { return drv.focusWindow; }

int Driver3d::get_max_aa() { return drv.set.maxaa; }

intptr_t Driver3d::window_proc(HWND window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
  Driver3dWindowHost &host = window_host();
  switch (message)
  {
    case WM_PAINT:
      host.showCursor(false);
      host.paint(window);
      return 1;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      // Fullscreen hides the cursor everywhere, windowed mode only over the client area. Elsewhere
      // the message goes on, so borders keep their resize cursors.
      if (!drv.windowed || host.cursorOverClient(window))
      {
        host.showCursor(false);
        return 1;
      }
      break;
    default: break;
  }
  return drv.msgCb ? drv.msgCb(window, message, wParam, lParam) : host.defaultProc(window, message, wParam, lParam);
}

// Objects made from the device are released first, then the device, then the Direct3D object. Null
// tests let it run on a partly built device or a second time.
void Driver3d::shutdown_device()
{
  release_capture_buffer();
  end_fast_capture_screen();
  free_vertex_programs();
  free_pixel_shaders();
  free_buffers();
  if (texture_hooks.releaseAll)
    texture_hooks.releaseAll();
  free_state_blocks();
  release_backbuf_surfaces();
  // The target record may point at drv.bb and at a texture that is now gone.
  drv.rt = {};
  if (drv.device)
    drv.device->Release();
  drv.device = nullptr;
  if (drv.d3d)
    drv.d3d->Release();
  drv.d3d = nullptr;
}

void Driver3d::release_backbuf_surfaces()
{
  DrvBackBuffer &b = drv.bb;
  // depthMs may be the same surface as depth, held by one reference, so it is released separately
  // only when it differs.
  if (b.depthMs && b.depthMs != b.depth)
    b.depthMs->Release();
  if (b.depth)
    b.depth->Release();
  if (b.color)
    b.color->Release();
  b.color = b.depth = b.depthMs = nullptr;
}

void Driver3d::release_textures_for_reset()
{
  if (texture_hooks.releaseForReset)
    texture_hooks.releaseForReset();
}

bool Driver3d::recreate_textures_after_reset()
{
  // Without a hook there is nothing to recreate, which counts as success.
  return texture_hooks.recreateAfterReset ? texture_hooks.recreateAfterReset() : true;
}
