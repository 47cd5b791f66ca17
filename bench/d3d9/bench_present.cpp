// The cost of Present on a game-sized back buffer: frames of a clear and a present against frames of a
// clear alone, and frames that also read the front buffer back (screen shots).
#include "d3d9.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

namespace {

constexpr UINT kWidth = 1280, kHeight = 720;

enum FrameEnd { CLEAR_ONLY, PRESENT, PRESENT_AND_READ_FRONT };

void frames(benchmark::State &state, FrameEnd end)
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferWidth = kWidth;
  pp.BackBufferHeight = kHeight;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.Windowed = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.EnableAutoDepthStencil = 1;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  IDirect3DDevice9 *dev = nullptr;
  if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev) != D3D_OK) {
    state.SkipWithError("no device");
    return;
  }
  IDirect3DSurface9 *front = nullptr;
  dev->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &front, nullptr);
  DWORD frame = 0;
  for (auto _ : state) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u | frame++, 1.0f, 0);
    if (end != CLEAR_ONLY)
      dev->Present(nullptr, nullptr, nullptr, nullptr);
    if (end == PRESENT_AND_READ_FRONT)
      dev->GetFrontBufferData(0, front);
    glFinish();
  }
  front->Release();
  dev->Release();
  d3d->Release();
}

void clear_frames(benchmark::State &state) { frames(state, CLEAR_ONLY); }
void present_frames(benchmark::State &state) { frames(state, PRESENT); }
void present_and_read_front_frames(benchmark::State &state) { frames(state, PRESENT_AND_READ_FRONT); }

}

BENCHMARK(clear_frames)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(present_frames)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(present_and_read_front_frames)->Unit(benchmark::kMicrosecond)->UseRealTime();
