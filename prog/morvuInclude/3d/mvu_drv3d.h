// The engine's 3-D driver over Direct3D 9: one device per process, reached through free functions in the
// namespace Driver3d. Creation from the user settings, frames and device reset, render targets, transforms,
// viewport and clears, draws, render states and state blocks, vertex declarations and shaders, buffers.
// Textures are not here. Every call runs on the main thread; failures leave a text for get_last_error.
#pragma once
#include <3d/mvu_driverDesc.h>
#include <math/mvu_math3d.h>
#include <stdint.h>

typedef struct HWND__ *HWND;
typedef struct HINSTANCE__ *HINSTANCE;
class BaseTexture;
class Vbuffer;
class Ibuffer;
class LoadStallCallback;
class IDirect3D9;
class IDirect3DDevice9;
class IDirect3DBaseTexture9;
struct Drv3dRect;

// Steers the adapter and depth-format choice of init_video.
class Driver3dInitCallback
{
public:
  virtual bool isDeviceAcceptable(const DriverDesc *desc) = 0;
  // Negative when the candidate is better.
  virtual int compareDevices(const DriverDesc *candidate, const DriverDesc *best) = 0;
  virtual void resetZFormatChoice() = 0;
  // True when the offered depth format is to be taken.
  virtual bool offerZFormat(int depthBits, int stencilBits) = 0;

protected:
  ~Driver3dInitCallback() = default;
};

typedef intptr_t (*Driver3dMessageCallback)(HWND window, unsigned message, uintptr_t wParam, intptr_t lParam);

// A saved render target (get_render_target / restore_render_target).
struct RenderTarget
{
  BaseTexture *tex;
  int level;
  int face;
  int useDepth;
};

namespace Driver3d
{
// Life cycle.
bool init_driver();
bool init_video(HINSTANCE instance, Driver3dMessageCallback callback, bool &windowed, const char *windowClass,
  int showCommand, HWND &window, HWND existingWindow, void *icon, const char *title, Driver3dInitCallback *initCallback,
  const Drv3dRect *rect);
void release_driver();
bool is_driver_created();
const char *get_driver_name();
DriverDesc *get_driver_desc();
void set_load_stall_cb(LoadStallCallback *cb);
void forget_window(HWND window);
intptr_t window_proc(HWND window, unsigned message, uintptr_t wParam, intptr_t lParam);
IDirect3DDevice9 *get_device();
// The factory of the Direct3D object (null: the real one); tests and benchmarks put one of their own in
// front of it before the driver opens.
void set_direct3d_factory(IDirect3D9 *(*factory)(unsigned sdkVersion));
HWND get_main_window();
// The multisample count in use (the maxaa setting after the device search).
int get_max_aa();

// Error model.
void set_error_pos(const char *file, int line);
void set_error(const char *format, ...);
void set_error_hr(int32_t hr, const char *format, ...);
const char *get_last_error();

// Frames and device loss.
bool beginscene();
bool endscene();
bool update_screen(bool wait);
bool is_device_lost(bool *canReset);
bool reset_device();

// Render targets.
void get_render_target(RenderTarget &rt);
bool restore_render_target(const RenderTarget &rt);
bool set_render_target(int index, BaseTexture *tex, int level, bool useDepth);
bool set_tex_render_target(BaseTexture *tex, int level, bool useDepth);
bool set_cube_render_target(BaseTexture *tex, int face, int level, bool useDepth);
bool set_backbuf_render_target();
bool get_target_size(int &w, int &h);

// Transforms: kinds are the Direct3D numbers (view 2, projection 3, world 256).
enum
{
  TM_VIEW = 2,
  TM_PROJ = 3,
  TM_WORLD = 256,
};
bool settm(int kind, const Matrix44 *m);
bool settm43(int kind, const TMatrix &m);
bool gettm(int kind, Matrix44 *m);
bool gettm43(int kind, TMatrix &m);
bool setpersp(float wk, float hk, float znear, float zfar);
bool getpersp(float &wk, float &hk, float &znear, float &zfar);
void get_world_view_tm(TMatrix &m);
void get_world_view_proj_tm(Matrix44 &m, Point4 *extent);

// Viewport and clear; flags: target 1, depth 2, stencil 4.
enum
{
  CLEAR_TARGET = 1,
  CLEAR_ZBUFFER = 2,
  CLEAR_STENCIL = 4,
};
bool setview(int x, int y, int w, int h, float minz, float maxz);
bool getview(int &x, int &y, int &w, int &h, float &minz, float &maxz);
bool clearview(int flags, E3DCOLOR color, float z, int stencil);

// Vertex sources and draws; primitives are the Direct3D numbers.
enum
{
  PRIM_POINTLIST = 1,
  PRIM_LINELIST = 2,
  PRIM_LINESTRIP = 3,
  PRIM_TRILIST = 4,
  PRIM_TRISTRIP = 5,
  PRIM_TRIFAN = 6,
};
bool setvsrc(int stream, Vbuffer *vb, int stride);
bool setStreamFreq(int stream, int kind, int value);
bool setind(Ibuffer *ib, int baseVertex);
bool draw(int prim, int startVertex, int primCount);
bool drawind(int prim, int minVertex, int numVertices, int startIndex, int primCount);
bool draw_up(int prim, int primCount, const void *vertices, int stride);
bool drawind_up(int prim, int minVertex, int numVertices, int primCount, const uint16_t *indices, const void *vertices,
  int stride);

// Successful draw calls and the primitives they drew since the start.
struct DrawStats
{
  int calls;
  int primitives;
};
DrawStats get_draw_stats();

// Screen capture.
void *fast_capture_screen(int &w, int &h, int &stride);
void end_fast_capture_screen();
void *capture_screen(int &w, int &h, int &stride);
void release_capture_buffer();

// Render states.
void reset_state_cache();
void apply_default_states();
bool set_alpha_blend(bool on);
bool set_blend(int src, int dst);
bool set_separate_alpha_blend(bool on);
bool set_alpha_blend_func(int src, int dst);
bool set_blend_factor(E3DCOLOR c);
bool set_alpha_blend_op(int op);
bool set_alpha_test(bool on);
bool set_alpha_test_func(int func, int ref);
bool set_alpha_func(int func);
bool set_z_write(bool on);
bool set_z_func(int func);
bool set_z_enable(bool on);
bool set_depth_bias(float bias);
bool set_slope_depth_bias(float bias);
bool set_stencil(bool on);
bool set_stencil_func_mask(int func, int ref, int mask);
bool set_stencil_func(int func, int ref);
bool set_stencil_op(int fail, int zfail, int pass);
bool set_fog_color(E3DCOLOR c);
bool set_fog_density(float d);
bool set_range_fog(bool on);
bool set_clip_plane_enable(int mask);
bool set_fill_mode(bool wireframe);
bool set_write_mask(int mask);
bool set_multisample(bool on);
bool set_cull(int mode);
bool toggle_cull_invert();
bool set_fog_mode(int mode);
bool set_fog_formula(int formula);
bool setclipplane(int index, const Point4 &plane);
bool set_gamma_ramp(const uint16_t red[256], const uint16_t green[256], const uint16_t blue[256]);
// Cached values (read by the texture binding and by tests).
int get_cull_mode();
int get_fog_mode();

// State blocks as small integer handles.
bool begin_state_block();
int end_state_block();
bool apply_state_block(int handle);
void delete_state_block(int handle);
void release_state_blocks();
void free_state_blocks();

// Vertex declarations (Direct3D 8 declaration tokens) and shaders (Direct3D 9 byte code) as handles.
int create_vdecl(const uint32_t *tokens);
void delete_vdecl(int handle);
bool setvdecl(int handle);
bool set_fvf_vdecl(uint32_t fvf);
int create_vertex_shader(const uint32_t *byteCode);
void delete_vertex_shader(int handle);
bool set_vertex_shader(int handle);
bool set_vs_const(int firstRegister, const float *data, int count);
int create_pixel_shader(const uint32_t *byteCode);
void delete_pixel_shader(int handle);
bool set_pixel_shader(int handle);
bool set_ps_const(int firstRegister, const float *data, int count);
// Shaders written as the engine's own fsh / vpr token programs.
int create_pixel_shader_morvu(const int32_t *tokens, int count);
int create_vertex_shader_morvu(const int32_t *tokens, int count);

// Buffers.
Vbuffer *create_vb(uint32_t fvf, int sizeBytes, int flags);
Ibuffer *create_ib(int sizeBytes, int flags);
} // namespace Driver3d
