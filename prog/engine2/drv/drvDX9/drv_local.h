// The driver's module-level state, shared by its source files. Private to drvDX9.
#pragma once
#include <3d/mvu_baseTexture.h>
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dWindowHost.h>
#include <d3d9.h>
#include <debug/mvu_sourceUnit.h>

class Drv3dBufferImpl;

// What the render-target code needs of a texture; the driver's texture classes answer it.
struct DrvTargetTexture
{
  IDirect3DBaseTexture9 *tex; // an IDirect3DTexture9 for type 0, IDirect3DCubeTexture9 for type 1
  int restype;                // RES3D_TEX or RES3D_CUBETEX
  uint32_t flags;             // TEXCF_* creation flags (TEXCF_RTARGET_AA, TEXCF_ZBUF_RT)
};

struct DrvBackBuffer
{
  int w, h;
  D3DFORMAT fmt;
  IDirect3DSurface9 *color;
  IDirect3DSurface9 *depth;   // without multisampling
  IDirect3DSurface9 *depthMs; // the one used with the back buffer (== depth when not multisampled)
  int depthW, depthH;
  D3DFORMAT depthFmt;
};

struct DrvSettings
{
  int screenHz, minTargetSize;
  bool bits16, forceCaptionVisible;
  float textureLod;
  int maxaa;
  bool rtargetAa, zbitsSameAsRender, novsync, backbufLockable, usewbuf, limitRtargetSize;
  int vpmode; // 0 software, 1 mixed, 2 hardware
};

struct DrvStreamCache
{
  IDirect3DVertexBuffer9 *vb[16];
  int stride[16];
  IDirect3DIndexBuffer9 *ib;
  int baseVertex;
};

struct DrvTargetState
{
  int w, h;
  D3DFORMAT fmt;
  DrvBackBuffer *surf; // the back buffer's record when its colour surface is bound
  BaseTexture *tex;
  int level, face;
  bool useDepth;
};

struct DrvState
{
  IDirect3D9 *d3d = nullptr;
  IDirect3DDevice9 *device = nullptr;
  HWND focusWindow = nullptr, deviceWindow = nullptr;
  bool ownWindow = false;
  Driver3dMessageCallback msgCb = nullptr;
  bool windowed = true, created = false;
  DrvSettings set = {0, 0, false, false, 0.f, 4, true, false, true, false, true, false, 2};
  D3DPRESENT_PARAMETERS pp = {};
  int adapter = -1;
  D3DDEVTYPE devType = D3DDEVTYPE_HAL;
  D3DFORMAT adapterFormat = D3DFMT_UNKNOWN;
  D3DMULTISAMPLE_TYPE msType = D3DMULTISAMPLE_NONE;
  DWORD msQuality = 0;
  int stencilBits = 0, clearMask = 3, zColorBits = 0;
  int screenW = 640, screenH = 480;
  DrvBackBuffer bb = {};
  DriverDesc desc = {};
  TexFilterLimits texFilter = {};
  Driver3dInitCallback *initCb = nullptr;
  GUID adapterGuid = {};
  LoadStallCallback *stallCb = nullptr;

  DrvTargetState rt = {};
  DrvStreamCache streams = {};
};
extern DrvState drv;

// Failure helpers: remember the caller's position, set the text, answer the failure value.
#define DRV_ERROR(...) (Driver3d::set_error_pos(MVU_SOURCE_UNIT, __LINE__), Driver3d::set_error(__VA_ARGS__))
#define DRV_ERROR_HR(hr, ...) (Driver3d::set_error_pos(MVU_SOURCE_UNIT, __LINE__), Driver3d::set_error_hr((hr), __VA_ARGS__))

// Colour bits of a display format, for mode matching and dithering.
int format_color_bits(D3DFORMAT fmt);
// Bits per pixel of a back-buffer format (32 or 16).
int d3dformat_bits(D3DFORMAT fmt);
DWORD vp_mode_create_flags(int mode);

namespace Driver3d
{
bool select_adapter(Driver3dInitCallback *cb);
bool create_device(int width, int height, int refresh, int depth, int minTargetSize);
void shutdown_device();
void release_backbuf_surfaces();
bool create_depth_surfaces(int w, int h);
void resolve_ms_target();
void invalidate_transform_cache();
void reset_mirror_and_recording();
void reset_fog_caches();
void free_vertex_programs();
void free_pixel_shaders();
void release_buffers_before_reset();
bool recreate_buffers_after_reset();
void free_buffers();
void draw_backbuf_as_target();
bool texture_target_info(BaseTexture *tex, DrvTargetTexture &out);
void release_textures_for_reset();
bool recreate_textures_after_reset();

// Hooks the driver's texture code fills (textures are built elsewhere): how a texture reaches the device,
// and what a device reset and shutdown do with the textures.
struct TextureHooks
{
  bool (*targetInfo)(BaseTexture *tex, DrvTargetTexture &out);
  void (*releaseForReset)();
  bool (*recreateAfterReset)();
  void (*releaseAll)();
};
void set_texture_hooks(const TextureHooks &hooks);
// Fills the texture format tables and installs the driver's own texture hooks (drvTextures.cpp).
bool init_texture_formats();
bool is_recording_state_block();
} // namespace Driver3d
