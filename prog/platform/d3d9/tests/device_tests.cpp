/*
 * Checks the factory object, device creation and the parts of the device that need no geometry:
 * capability answers, clears, presentation, scene brackets and state defaults. The factory and
 * window tests create and release their own objects, while the D3d9Device tests get a ready device
 * from the fixture. Clears are judged by pixels of the back buffer, presentation mainly by pixels
 * of the front buffer, which must keep the last presented frame while the back buffer changes. The
 * window test also installs a window lookup function, which has to be in place before the device
 * is created and is taken out again at the end.
 */
#include "d3d9_test_fixture.h"

#include <SDL.h>

// The function returns a pointer and no error code, so null is the whole answer to a version
// mismatch.
TEST(D3d9Factory, RefusesOtherSdkVersions) { EXPECT_EQ(Direct3DCreate9(31), nullptr); }

TEST(D3d9Factory, AdapterAnswersModesAndFormats)
{
  IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_GT(mode.Width, 0u);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_GT(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 0u);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 1), D3D_OK);
  // The same query is asked with different usages: DXT5 can be sampled and palettised P8 cannot,
  // while block-compressed DXT1 is refused as a render target.
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                   D3DFMT_DXT1),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                   D3DFMT_D24S8),
            D3D_OK);
  EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_D24S8), D3D_OK);
  DWORD quality = 0;
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 1, D3DMULTISAMPLE_4_SAMPLES, &quality),
            D3D_OK);
  // This is the number of quality levels, so with one level the only valid quality is 0.
  EXPECT_EQ(quality, 1u);
  // The quality pointer is optional; null has to be accepted here too.
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, 1, D3DMULTISAMPLE_16_SAMPLES, nullptr),
            D3DERR_NOTAVAILABLE);
  D3DADAPTER_IDENTIFIER9 id;
  ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_NE(id.Description[0], 0);
  d3d->Release();
}

TEST(D3d9Factory, CapsDescribeTheLayer)
{
  IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DCAPS9 caps;
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.PixelShaderVersion, d3d_ps_version(2, 0));
  EXPECT_EQ(caps.VertexShaderVersion, d3d_vs_version(2, 0));
  EXPECT_EQ(caps.MaxVertexShaderConst, 256u);
  // This bit states a restriction, so zero is the good answer: textures need not have power-of-two
  // sizes. The bits tested below state abilities and must be set.
  EXPECT_EQ(caps.TextureCaps & D3DPTEXTURECAPS_POW2, 0u);
  EXPECT_NE(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP, 0u);
  EXPECT_NE(caps.RasterCaps & D3DPRASTERCAPS_FOGTABLE, 0u);
  EXPECT_NE(caps.RasterCaps & D3DPRASTERCAPS_FOGVERTEX, 0u);
  EXPECT_NE(caps.RasterCaps & D3DPRASTERCAPS_WFOG, 0u);
  EXPECT_NE(caps.RasterCaps & D3DPRASTERCAPS_ZFOG, 0u);
  EXPECT_NE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
  EXPECT_EQ(caps.MaxStreams, 16u);
  d3d->Release();
}

using D3d9Device = D3d9Test;

TEST_F(D3d9Device, ClearFillsTheViewportOnly)
{
  clear(0xFF102030);
  // The viewport covers columns 16 to 16 + 32 - 1 = 47 and rows 8 to 8 + 16 - 1 = 23. The samples
  // sit on both sides of these limits, so a shift by one pixel or a flipped y fails.
  D3DVIEWPORT9 vp = {16, 8, 32, 16, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF8000, 1.0f, 0), D3D_OK);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 2, 2), 0xFF102030u);
  EXPECT_COLOR(at(p, 16, 8), 0xFFFF8000u);   // top-left corner of the viewport
  EXPECT_COLOR(at(p, 47, 23), 0xFFFF8000u);  // bottom-right corner
  EXPECT_COLOR(at(p, 48, 23), 0xFF102030u);
  EXPECT_COLOR(at(p, 47, 24), 0xFF102030u);
  EXPECT_COLOR(at(p, 15, 8), 0xFF102030u);
}

TEST_F(D3d9Device, ClearWithRectanglesKeepsTheRest)
{
  clear(0xFF000000);
  // A D3DRECT holds two corners, not a corner and a size, with the right and bottom edges left
  // out: columns and rows 0 to 31.
  D3DRECT r = {0, 0, 32, 32};
  ASSERT_EQ(device->Clear(1, &r, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 10, 10), 0xFF00FF00u);
  EXPECT_COLOR(at(p, 40, 40), 0xFF000000u);
}

TEST_F(D3d9Device, PresentKeepsTheFrameForTheFrontBuffer)
{
  clear(0xFF204060);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  clear(0xFF000000); // the back buffer changes; the front keeps the presented frame
  IDirect3DSurface9 *front = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &front, nullptr),
            D3D_OK);
  ASSERT_EQ(device->GetFrontBufferData(0, front), D3D_OK);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(front->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Pixel (32, 32): 32 rows of Pitch bytes, then 32 pixels of 4 bytes.
  uint32_t value = *reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(lr.pBits) + 32 * lr.Pitch + 32 * 4);
  EXPECT_COLOR(value, 0xFF204060u);
  front->UnlockRect();
  front->Release();
}

// Each swap effect: the front buffer holds the last presented frame, whatever is drawn after it, and so does
// the back buffer until the next drawing (screen shots read it there); the copy effect keeps it for good.
TEST_F(D3d9Device, FrontBufferIsTheLastPresentedFrame)
{
  for (D3DSWAPEFFECT effect : {D3DSWAPEFFECT_DISCARD, D3DSWAPEFFECT_FLIP, D3DSWAPEFFECT_COPY}) {
    params.SwapEffect = effect;
    // Reset applies the new swap effect to the same device. The surface for the front buffer is
    // created after it and released before the next turn of the loop.
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    IDirect3DSurface9 *front = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &front, nullptr),
              D3D_OK);
    // Hides the fixture's frontPixel inside this test: it reads the fixed pixel (20, 20) and
    // reuses one surface for every read.
    auto frontPixel = [&] {
      EXPECT_EQ(device->GetFrontBufferData(0, front), D3D_OK);
      D3DLOCKED_RECT lr;
      EXPECT_EQ(front->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
      uint32_t value = *reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(lr.pBits) + 20 * lr.Pitch + 20 * 4);
      front->UnlockRect();
      return value;
    };
    // Compared exactly, alpha included, so a frame left over from the previous swap effect would
    // show up here.
    EXPECT_EQ(frontPixel(), 0u) << effect; // nothing presented since the reset
    const D3DCOLOR frames[3] = {0xFF102030, 0xFF405060, 0xFF708090};
    for (D3DCOLOR frame : frames) {
      clear(frame);
      ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
      EXPECT_COLOR(at(readBackBuffer(), 20, 20), frame) << effect;
      EXPECT_COLOR(frontPixel(), frame) << effect;
    }
    // White is drawn but not presented, so the front buffer must still answer with the third
    // frame.
    clear(0xFFFFFFFF);
    EXPECT_COLOR(frontPixel(), frames[2]) << effect;
    if (effect == D3DSWAPEFFECT_COPY) {
      clear(0xFF00FF00);
      device->Present(nullptr, nullptr, nullptr, nullptr);
      EXPECT_COLOR(at(readBackBuffer(), 20, 20), 0xFF00FF00u);
    }
    front->Release();
  }
}

// Scenes do not nest: a second BeginScene is refused and leaves the first scene open, as the one
// successful EndScene shows. Ending a scene that is not open is refused as well.
TEST_F(D3d9Device, SceneBracketsNest)
{
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
}

// The first reads come before any write and so check Direct3D's defaults; the values 77 and 8 are
// then written and read back.
TEST_F(D3d9Device, StatesReadBackFromTheShadowCopy)
{
  DWORD v = 0;
  ASSERT_EQ(device->GetRenderState(D3DRS_CULLMODE, &v), D3D_OK);
  EXPECT_EQ(v, DWORD(D3DCULL_CCW));
  ASSERT_EQ(device->GetRenderState(D3DRS_ZFUNC, &v), D3D_OK);
  EXPECT_EQ(v, DWORD(D3DCMP_LESSEQUAL));
  device->SetRenderState(D3DRS_ALPHAREF, 77);
  device->GetRenderState(D3DRS_ALPHAREF, &v);
  EXPECT_EQ(v, 77u);
  device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, DWORD(D3DTOP_MODULATE));
  // The default differs by stage: each stage uses the coordinate set of its own number, so stage 3
  // gives 3 where a common default would give 0.
  device->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &v);
  EXPECT_EQ(v, 3u);
  device->GetSamplerState(5, D3DSAMP_ADDRESSU, &v);
  EXPECT_EQ(v, DWORD(D3DTADDRESS_WRAP));
  device->SetSamplerState(5, D3DSAMP_MAXANISOTROPY, 8);
  device->GetSamplerState(5, D3DSAMP_MAXANISOTROPY, &v);
  EXPECT_EQ(v, 8u);
  D3DVIEWPORT9 vp;
  // Without a SetViewport call the viewport is the whole back buffer with depth from 0 to 1.
  device->GetViewport(&vp);
  EXPECT_EQ(vp.Width, kWidth);
  EXPECT_EQ(vp.MaxZ, 1.0f);
}

namespace {

SDL_Window *g_window = nullptr;
// The handle is only a token, here the address of g_window and not the SDL window itself; this
// function turns it into the window and answers null for anything else.
SDL_Window *lookup_window(D3D9WindowHandle handle) { return handle == &g_window ? g_window : nullptr; }

}

// With a window of the caller's, Present also shows the frame there; the kept frame stays readable.
TEST(D3d9Window, PresentsIntoTheCallersWindow)
{
  IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  g_window = SDL_CreateWindow("test", 0, 0, 48, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(g_window, nullptr);
  // Must precede CreateDevice, which takes the back buffer size from the window behind the handle.
  d3d9_set_window_lookup(lookup_window);
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.Windowed = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = &g_window;
  IDirect3DDevice9 *device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
  EXPECT_EQ(pp.BackBufferWidth, 48u); // zero sizes take the window's
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
  IDirect3DSwapChain9 *chain = nullptr;
  ASSERT_EQ(device->GetSwapChain(0, &chain), D3D_OK);
  EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT), D3D_OK);
  IDirect3DSurface9 *front = nullptr;
  device->CreateOffscreenPlainSurface(48, 48, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &front, nullptr);
  ASSERT_EQ(chain->GetFrontBufferData(front), D3D_OK);
  D3DLOCKED_RECT lr;
  front->LockRect(&lr, nullptr, D3DLOCK_READONLY);
  // Pixel (10, 10), counted in rows of exactly 48 pixels, so this relies on a Pitch of 48 * 4 =
  // 192 bytes.
  EXPECT_EQ(static_cast<uint32_t *>(lr.pBits)[48 * 10 + 10], 0xFF336699u);
  front->UnlockRect();
  front->Release();
  // The chain goes before the device, whose count is expected to reach zero on the next line.
  chain->Release();
  EXPECT_EQ(device->Release(), 0u);
  d3d9_set_window_lookup(nullptr);
  SDL_DestroyWindow(g_window); // still a window of ours: the device only borrowed it
  d3d->Release();
}
