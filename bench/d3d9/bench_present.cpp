// The empty frame, as the program draws it: a clear and a present of a 1024x768 back buffer into a window of
// the caller's, against OpenGL clearing and swapping a window of the same size, in alternating rounds; and
// frames that also read the front buffer back (screen shots).
#include "bench_rounds.h"
#include "glPeerContext.h"

#include "d3d9.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

namespace {

// Times an almost empty frame, a clear and a present, through the Direct3D 9 layer on a window
// made here, against OpenGL doing the same on its own window. WindowDevice and GlWindow share the
// size and buffer attributes and take turns through run_rounds. A second benchmark uses
// WindowDevice alone and reads the front buffer back after each present. The window is a global
// that the layer finds through a lookup callback, so one WindowDevice may exist at a time.
constexpr int kWidth = 1024, kHeight = 768;

SDL_Window *g_window = nullptr;
// The handle given to Direct3D is the address of g_window, not the SDL window itself; this turns
// it back, and answers null for other handles.
SDL_Window *lookup_window(D3D9WindowHandle handle) { return handle == &g_window ? g_window : nullptr; }

// Both windows with the same buffers: 8-bit colour and alpha, 24-bit depth, 8-bit stencil.
void set_window_attributes()
{
  // SDL reads these when a window is created, so both sides call this beforehand.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

class WindowDevice {
public:
  bool open()
  {
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d_)
      return false;
    set_window_attributes();
    g_window = SDL_CreateWindow("d3d9", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // Installed before CreateDevice, which receives the handle that this callback resolves.
    d3d9_set_window_lookup(lookup_window);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = kHeight;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = &g_window;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (!g_window || d3d_->CreateDevice(0, D3DDEVTYPE_HAL, &g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                        &dev_) != D3D_OK)
      return false;
    context_ = SDL_GL_GetCurrentContext();
    return true;
  }

  // Teardown works for a half-finished open(). The device is released first, with its context
  // current and its window still alive; the lookup is cleared before the window goes, so it cannot
  // return a destroyed one.
  ~WindowDevice()
  {
    if (dev_) {
      enter();
      dev_->Release();
    }
    d3d9_set_window_lookup(nullptr);
    if (g_window)
      SDL_DestroyWindow(g_window);
    if (d3d_)
      d3d_->Release();
  }

  void enter() { SDL_GL_MakeCurrent(g_window, context_); }

  void frame()
  {
    // The counter goes into the low colour bits, so successive frames clear to different colours:
    // frame 1 is 0xFF000001, frame 256 is 0xFF000100.
    dev_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u | frame_++, 1.0f, 0);
    dev_->Present(nullptr, nullptr, nullptr, nullptr);
    glFinish();
  }

  IDirect3DDevice9 *device() { return dev_; }

private:
  IDirect3D9 *d3d_ = nullptr;
  IDirect3DDevice9 *dev_ = nullptr;
  SDL_GLContext context_ = nullptr;
  DWORD frame_ = 0;
};

class GlWindow {
public:
  bool open()
  {
    if (!context_.open(kWidth, kHeight, [] {
          SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
          set_window_attributes();
        }))
      return false;
    // Set after open(), since the swap interval applies to the current context.
    SDL_GL_SetSwapInterval(0);
    return true;
  }

  void enter() { context_.enter(); }

  void frame()
  {
    // Blue steps through 0 to 255 and wraps, so here too neighbouring frames differ.
    glClearColor(0, 0, float(frame_++ & 0xFF) / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(context_.window());
    glFinish();
  }

private:
  GlPeerContext context_;
  unsigned frame_ = 0;
};

void empty_frame_against_gl(benchmark::State &state)
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  WindowDevice layer;
  GlWindow gl;
  if (!layer.open() || !gl.open()) {
    state.SkipWithError("no device");
    return;
  }
  BenchSide project{"layer", [&] { layer.enter(); }, [&] { layer.frame(); }};
  BenchSide peer{"gl", [&] { gl.enter(); }, [&] { gl.frame(); }};
  // 50 frames a round, more than for the draw benchmark, since an empty frame is short; 450 timed
  // frames per side.
  run_rounds(state, project, peer, 9, 50);
}

void present_and_read_front_frames(benchmark::State &state)
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  WindowDevice layer;
  if (!layer.open()) {
    state.SkipWithError("no device");
    return;
  }
  IDirect3DSurface9 *front = nullptr;
  // GetFrontBufferData requires a system memory surface in A8R8G8B8, even though the back buffer
  // is X8R8G8B8. It is made once, so the loop times the copy and not the allocation.
  layer.device()->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &front, nullptr);
  for (auto _ : state) {
    layer.frame();
    layer.device()->GetFrontBufferData(0, front);
  }
  // Released here because the device goes away when layer is destroyed on return.
  front->Release();
}

}

BENCHMARK(empty_frame_against_gl)->Iterations(1)->Unit(benchmark::kMillisecond);
// Wall-clock time is used because waiting in glFinish or the read-back may take little processor
// time on this thread.
BENCHMARK(present_and_read_front_frames)->Unit(benchmark::kMicrosecond)->UseRealTime();
