// A device drawing into a window of the caller's: the back buffer and its depth buffer live in the window's
// own framebuffer, rows stored bottom first there; frames read back as Direct3D lays them out, and other
// targets take the images over and hand them back.
#include "d3d9_geometry.h"
#include "d3d9_test_fixture.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <functional>

namespace {

SDL_Window *g_window = nullptr;
SDL_Window *lookup_window(D3D9WindowHandle handle) { return handle == &g_window ? g_window : nullptr; }

class D3d9CallerWindow : public D3d9Test {
protected:
  void SetUp() override
  {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    // A window with the buffers of an A8R8G8B8 back buffer and a D24S8 depth buffer.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    g_window = SDL_CreateWindow("test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(g_window, nullptr);
    d3d9_set_window_lookup(lookup_window);
    params = {};
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.Windowed = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = &g_window;
    params.EnableAutoDepthStencil = 1;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &g_window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
              D3D_OK);
    drawVertexColours();
  }

  // Reset brings the states back to their defaults.
  void reset()
  {
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    drawVertexColours();
  }

  void drawVertexColours()
  {
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetFVF(kScreenFvf);
  }

  // The back buffer and a texture target of the window's size, with its top level; released at the end.
  void makeTextureTarget()
  {
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    ASSERT_EQ(device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &texture, nullptr),
              D3D_OK);
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  }

  void TearDown() override
  {
    if (level)
      level->Release();
    if (texture)
      texture->Release();
    if (backBuffer)
      backBuffer->Release();
    D3d9Test::TearDown();
    d3d9_set_window_lookup(nullptr);
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
  }

  template <class V, size_t N> void draw(const std::array<V, N> &v)
  {
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(N / 3), v.data(), sizeof(V)), D3D_OK);
  }

  IDirect3DSurface9 *backBuffer = nullptr, *level = nullptr;
  IDirect3DTexture9 *texture = nullptr;
};

}

// Row 0 is the top whatever the window stores; pixel centres on whole coordinates; clockwise faces in front.
TEST_F(D3d9CallerWindow, DrawsWithDirect3DsRowsAndPixelCentres)
{
  EXPECT_EQ(params.BackBufferWidth, kWidth); // the window's size
  clear(0xFF000000);
  draw(screen_quad(0, 0, 32, 16, 0xFFFF0000));
  draw(screen_quad(0.4f, 40.4f, 16.4f, 64, 0xFF00FF00));
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 5, 5), 0xFFFF0000u);
  EXPECT_COLOR(at(p, 5, 20), 0xFF000000u);
  EXPECT_COLOR(at(p, 40, 5), 0xFF000000u);
  EXPECT_COLOR(at(p, 0, 50), 0xFF000000u);
  EXPECT_COLOR(at(p, 1, 50), 0xFF00FF00u);
  EXPECT_COLOR(at(p, 16, 50), 0xFF00FF00u);
  EXPECT_COLOR(at(p, 17, 50), 0xFF000000u);
  EXPECT_COLOR(at(p, 5, 40), 0xFF000000u);
  EXPECT_COLOR(at(p, 5, 41), 0xFF00FF00u);

  // Through the transforms: clip y up is the top; the default culling drops counter-clockwise faces.
  clear(0xFF000000);
  device->SetFVF(kColorFvf);
  draw(clip_quad(-1, 0, 0, 1, 0xFF0000FF));
  std::array<ColorVertex, 6> back = clip_quad(0, -1, 1, 0, 0xFFFFFFFF);
  std::swap(back[1], back[2]);
  std::swap(back[4], back[5]);
  draw(back);
  p = readBackBuffer();
  EXPECT_COLOR(at(p, 10, 10), 0xFF0000FFu);
  EXPECT_COLOR(at(p, 10, 50), 0xFF000000u);
  EXPECT_COLOR(at(p, 50, 50), 0xFF000000u);
}

TEST_F(D3d9CallerWindow, ViewportsAndClearRectanglesCountFromTheTop)
{
  clear(0xFF000000);
  D3DRECT rect = {30, 40, 40, 50};
  ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  D3DVIEWPORT9 vp = {8, 4, 16, 16, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  // Pretransformed positions are the target's pixels: the part of the quad inside the viewport is drawn.
  draw(screen_quad(8, 4, 16, 8, 0xFF0000FF));
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 10, 5), 0xFF0000FFu);
  EXPECT_COLOR(at(p, 20, 6), 0xFFFF0000u);
  EXPECT_COLOR(at(p, 20, 19), 0xFFFF0000u);
  EXPECT_COLOR(at(p, 5, 5), 0xFF000000u);
  EXPECT_COLOR(at(p, 20, 21), 0xFF000000u);
  EXPECT_COLOR(at(p, 35, 45), 0xFF00FF00u);
  EXPECT_COLOR(at(p, 35, 39), 0xFF000000u);
}

// Present shows the frame; until drawing goes on, the back buffer and the front buffer both read it back,
// and the front buffer keeps it after.
TEST_F(D3d9CallerWindow, PresentedFrameReadsBack)
{
  clear(0xFF336699);
  draw(screen_quad(0, 0, 16, 16, 0xFFFFFF00));
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_COLOR(frontPixel(5, 5), 0xFFFFFF00u);
  EXPECT_COLOR(frontPixel(40, 40), 0xFF336699u);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 5, 5), 0xFFFFFF00u);
  EXPECT_COLOR(at(p, 40, 40), 0xFF336699u);
  clear(0xFF000000);
  draw(screen_quad(32, 32, 64, 64, 0xFF00FF00));
  p = readBackBuffer();
  EXPECT_COLOR(at(p, 5, 5), 0xFF000000u);
  EXPECT_COLOR(at(p, 40, 40), 0xFF00FF00u);
  EXPECT_COLOR(frontPixel(5, 5), 0xFFFFFF00u);
  EXPECT_COLOR(frontPixel(40, 40), 0xFF336699u);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_COLOR(frontPixel(40, 40), 0xFF00FF00u);
}

// Frame after frame, with each swap effect the window takes: the front buffer holds the last presented frame
// while the next is drawn, and the back buffer reads it back until then.
TEST_F(D3d9CallerWindow, EveryPresentedFrameIsTheFrontBuffer)
{
  for (D3DSWAPEFFECT effect : {D3DSWAPEFFECT_DISCARD, D3DSWAPEFFECT_FLIP, D3DSWAPEFFECT_COPY}) {
    SCOPED_TRACE(testing::Message() << "swap effect " << effect);
    params.SwapEffect = effect;
    reset();
    D3DCOLOR shown = 0;
    for (D3DCOLOR frame : {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u, 0xFF203040u}) {
      clear(frame);
      if (shown) {
        EXPECT_COLOR(frontPixel(40, 40), shown);
      }
      draw(screen_quad(0, 0, 16, 16, ~frame | 0xFF000000u));
      ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
      shown = frame;
      const std::vector<uint32_t> p = readBackBuffer();
      EXPECT_COLOR(at(p, 40, 40), frame);
      EXPECT_COLOR(at(p, 5, 5), ~frame | 0xFF000000u);
      EXPECT_COLOR(frontPixel(40, 40), frame);
      EXPECT_COLOR(frontPixel(5, 5), ~frame | 0xFF000000u);
    }
  }
}

// Edges through pixel centres, frame after frame: every frame, wherever it is drawn, covers the same pixels, and
// Direct3D's top-left rule decides them (a 6 x 6 square, each pixel of a slanted triangle's edges once).
TEST_F(D3d9CallerWindow, EdgesOnPixelCentresCoverTheSamePixelsInEveryFrame)
{
  const D3DCOLOR white = 0xFFFFFFFF, red = 0xFFFF0000;
  const std::array<ScreenVertex, 6> fan = {{{20, 3, 0.5f, 1, red}, {30, 13, 0.5f, 1, red}, {20, 13, 0.5f, 1, red},
                                            {20, 3, 0.5f, 1, white}, {20, 13, 0.5f, 1, white}, {10, 13, 0.5f, 1, white}}};
  std::vector<uint32_t> first;
  for (int frame = 0; frame < 4; frame++) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    clear(0xFF000000);
    draw(screen_quad(3, 3, 9, 9, white));
    draw(fan);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const std::vector<uint32_t> p = readBackBuffer();
    if (frame == 0) {
      first = p;
      size_t square = 0, fanPixels = 0;
      for (UINT y = 0; y < 16; y++)
        for (UINT x = 0; x < 32; x++)
          (x < 10 ? square : fanPixels) += at(p, x, y) != 0xFF000000u;
      EXPECT_EQ(square, 36u);
      EXPECT_COLOR(at(p, 3, 3), white);
      EXPECT_COLOR(at(p, 9, 8), 0xFF000000u);
      EXPECT_COLOR(at(p, 8, 9), 0xFF000000u);
      // Two right triangles of legs 10 share the edge x = 20: 100 pixels in all, none twice.
      EXPECT_EQ(fanPixels, 100u);
      EXPECT_COLOR(at(p, 20, 5), red);
      EXPECT_COLOR(at(p, 19, 5), white);
    } else {
      EXPECT_TRUE(p == first);
    }
  }
}

// Depth and stencil last from frame to frame, through frames drawn in the window and beside it, whichever
// part each frame's clear keeps; a part it clears is cleared wherever the frame is drawn.
TEST_F(D3d9CallerWindow, DepthAndStencilOutliveThePresents)
{
  const D3DRECT corner = {0, 0, 16, 16};
  const DWORD everything = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
  struct Case {
    const char *name;
    std::function<void()> first; // the first frame
    DWORD laterClear;            // what each later frame clears
    int stencilRef;              // the later frames draw where the stencil holds it (-1: anywhere), at depth 0.5
    uint32_t corner, elsewhere;  // drawn at (5, 5) and (40, 40)
  } cases[] = {
    {"stencil drawn, depth cleared", [&] {
       ASSERT_EQ(device->Clear(0, nullptr, everything, 0xFF000000, 1.0f, 0), D3D_OK);
       device->SetRenderState(D3DRS_STENCILENABLE, 1);
       device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
       device->SetRenderState(D3DRS_STENCILREF, 1);
       device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
       draw(screen_quad(0, 0, 16, 16, 0xFF000000));
     }, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 1, 0xFFFFFFFF, 0xFF000000},
    {"stencil cleared to one value, depth cleared", [&] {
       ASSERT_EQ(device->Clear(0, nullptr, everything, 0xFF000000, 1.0f, 7), D3D_OK);
     }, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 7, 0xFFFFFFFF, 0xFFFFFFFF},
    {"stencil cleared in a corner, depth cleared", [&] {
       ASSERT_EQ(device->Clear(0, nullptr, everything, 0xFF000000, 1.0f, 0), D3D_OK);
       ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_STENCIL, 0, 1.0f, 3), D3D_OK);
     }, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 3, 0xFFFFFFFF, 0xFF000000},
    {"depth drawn, stencil cleared", [&] {
       ASSERT_EQ(device->Clear(0, nullptr, everything, 0xFF000000, 1.0f, 0), D3D_OK);
       draw(screen_quad(0, 0, 16, 16, 0xFF000000, 0.2f));
     }, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0, 0xFF000000, 0xFFFFFFFF},
    {"depth cleared in a corner", [&] {
       ASSERT_EQ(device->Clear(0, nullptr, everything, 0xFF000000, 1.0f, 0), D3D_OK);
       ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_ZBUFFER, 0, 0.2f, 0), D3D_OK);
     }, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0, 0xFF000000, 0xFFFFFFFF},
    {"depth drawn, stencil never written", [&] {
       ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
       draw(screen_quad(0, 0, 16, 16, 0xFF000000, 0.2f));
     }, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, -1, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const Case &c : cases) {
    reset();
    c.first();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    for (int frame = 1; frame <= 4; frame++) {
      SCOPED_TRACE(testing::Message() << c.name << ", frame " << frame);
      ASSERT_EQ(device->Clear(0, nullptr, c.laterClear, 0xFF000000, 1.0f, 0), D3D_OK);
      device->SetRenderState(D3DRS_STENCILENABLE, c.stencilRef >= 0);
      device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
      device->SetRenderState(D3DRS_STENCILREF, DWORD(c.stencilRef));
      device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
      draw(screen_quad(0, 0, 64, 64, 0xFFFFFFFF, 0.5f));
      device->SetRenderState(D3DRS_STENCILENABLE, 0);
      const std::vector<uint32_t> p = readBackBuffer();
      EXPECT_COLOR(at(p, 5, 5), c.corner);
      EXPECT_COLOR(at(p, 40, 40), c.elsewhere);
      ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
  }
}

// Frames that start on a texture target, clearing and drawing the depth buffer the back buffer then tests
// against: the depth drawn reaches the back buffer wherever the frame is drawn.
TEST_F(D3d9CallerWindow, FramesStartingOnAnotherTargetKeepItsDepth)
{
  ASSERT_NO_FATAL_FAILURE(makeTextureTarget());
  for (int frame = 0; frame < 4; frame++) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0), D3D_OK);
    draw(screen_quad(0, 0, 16, 16, 0xFFFF0000, 0.2f));
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    draw(screen_quad(0, 0, 64, 64, 0xFFFFFFFF, 0.5f));
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_COLOR(frontPixel(5, 5), 0xFF000000u);
    EXPECT_COLOR(frontPixel(40, 40), 0xFFFFFFFFu);
    const std::vector<uint32_t> p = readTarget(level);
    EXPECT_COLOR(at(p, 5, 5), 0xFFFF0000u);
    EXPECT_COLOR(at(p, 40, 40), 0xFF0000FFu);
  }
}

// A texture target drawn with the back buffer's depth buffer, then the back buffer again: colour and depth
// travel out of the window and back, rows the right way up.
TEST_F(D3d9CallerWindow, OtherTargetsShareTheWindowsImages)
{
  ASSERT_NO_FATAL_FAILURE(makeTextureTarget());

  clear(0xFF000000);
  draw(screen_quad(0, 0, 64, 32, 0xFFFF0000, 0.2f)); // the top half, near
  ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  draw(screen_quad(0, 0, 64, 64, 0xFF00FF00, 0.5f)); // behind the top half's depth
  ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
  draw(screen_quad(0, 0, 64, 64, 0xFFFFFFFF, 0.5f));

  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 20, 10), 0xFFFF0000u);
  EXPECT_COLOR(at(p, 20, 50), 0xFFFFFFFFu);
  p = readTarget(level);
  EXPECT_COLOR(at(p, 20, 10), 0xFF0000FFu);
  EXPECT_COLOR(at(p, 20, 50), 0xFF00FF00u);

  // Copies into and out of the back buffer.
  RECT topLeft = {0, 0, 32, 32};
  ASSERT_EQ(device->StretchRect(level, &topLeft, backBuffer, &topLeft, D3DTEXF_NONE), D3D_OK);
  draw(screen_quad(48, 48, 64, 64, 0xFF000000));
  p = readBackBuffer();
  EXPECT_COLOR(at(p, 20, 10), 0xFF0000FFu);
  EXPECT_COLOR(at(p, 40, 10), 0xFFFF0000u);
  EXPECT_COLOR(at(p, 20, 50), 0xFFFFFFFFu);
  EXPECT_COLOR(at(p, 56, 56), 0xFF000000u);
  ASSERT_EQ(device->StretchRect(backBuffer, nullptr, level, nullptr, D3DTEXF_NONE), D3D_OK);
  p = readTarget(level);
  EXPECT_COLOR(at(p, 40, 10), 0xFFFF0000u);
  EXPECT_COLOR(at(p, 20, 50), 0xFFFFFFFFu);

}

// Draws in the window that neither test nor write depth leave the depth image beside it; the first draw or
// clear that takes depth again finds the image the other target left, and a partial clear keeps the rest.
TEST_F(D3d9CallerWindow, DepthComesBackWhenADrawTakesIt)
{
  ASSERT_NO_FATAL_FAILURE(makeTextureTarget());
  auto drawBesideThenWithoutDepth = [&](float z) {
    ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
    draw(screen_quad(0, 0, 64, 64, 0xFF00FF00, z)); // passes where the depth is farther, and takes z there
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
    draw(screen_quad(0, 0, 64, 64, 0xFF808080, 0.9f)); // everywhere, depth untouched
    ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
  };

  clear(0xFF000000);
  draw(screen_quad(0, 0, 64, 32, 0xFFFF0000, 0.2f)); // the top half, near
  drawBesideThenWithoutDepth(0.3f);                  // the bottom half at 0.3
  draw(screen_quad(0, 0, 64, 64, 0xFFFFFFFF, 0.5f)); // behind both halves
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 20, 10), 0xFF808080u);
  EXPECT_COLOR(at(p, 20, 50), 0xFF808080u);

  drawBesideThenWithoutDepth(0.1f); // everywhere at 0.1
  const D3DRECT left = {0, 0, 32, 64};
  ASSERT_EQ(device->Clear(1, &left, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  draw(screen_quad(0, 0, 64, 64, 0xFF00FFFF, 0.15f));
  p = readBackBuffer();
  EXPECT_COLOR(at(p, 10, 10), 0xFF00FFFFu); // cleared
  EXPECT_COLOR(at(p, 10, 50), 0xFF00FFFFu);
  EXPECT_COLOR(at(p, 40, 10), 0xFF808080u); // 0.1 kept
  EXPECT_COLOR(at(p, 40, 50), 0xFF808080u);
}

// What the window shows is opaque whatever alpha the back buffer held: a compositor honouring window alpha
// would otherwise show the desktop through the game.
TEST_F(D3d9CallerWindow, PresentedWindowIsOpaque)
{
  clear(0x00336699);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  uint8_t px[4] = {};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 0x33);
  EXPECT_EQ(px[1], 0x66);
  EXPECT_EQ(px[2], 0x99);
  EXPECT_EQ(px[3], 0xFF);
}

// The pass making the window opaque is left out only when the window's alpha is known to be 1: every way of
// leaving it below 1 since the last present, in turn on one device, ends in an opaque window and a front buffer
// of the right colour. Nothing shows a window of the offscreen driver, which holds the presented frame or, while
// that one is the front buffer where it was drawn, an earlier one: the colours are read from the front buffer.
// The table runs twice, a frame apart, as frames take turns in the window and beside it.
TEST_F(D3d9CallerWindow, WindowStaysOpaqueAfterEveryKindOfFrame)
{
  ASSERT_NO_FATAL_FAILURE(makeTextureTarget());
  const D3DRECT corner = {0, 0, 16, 16};
  struct Case {
    const char *name;
    std::function<void()> frame;
    uint32_t corner, elsewhere; // RGB at (5, 5) and (40, 40)
  } cases[] = {
    {"an opaque clear", [&] { clear(0xFF336699); }, 0x336699, 0x336699},
    {"a see-through clear", [&] { clear(0x00FF0000); }, 0xFF0000, 0xFF0000},
    {"an opaque clear after a see-through frame", [&] { clear(0xFF0000FF); }, 0x0000FF, 0x0000FF},
    {"a draw writing alpha 0", [&] {
       clear(0xFF000000);
       draw(screen_quad(0, 0, 16, 16, 0x00FFFF00));
     }, 0xFFFF00, 0x000000},
    {"a see-through clear of a corner", [&] {
       clear(0xFF000000);
       ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0x0000FF00, 1.0f, 0), D3D_OK);
     }, 0x00FF00, 0x000000},
    {"an opaque clear of a corner after a draw writing alpha 0", [&] {
       clear(0xFF000000);
       draw(screen_quad(32, 32, 64, 64, 0x0000FFFF));
       ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
     }, 0xFF0000, 0x00FFFF},
    {"a see-through clear through a viewport covering the window", [&] {
       D3DVIEWPORT9 vp = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
       ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
       ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0), D3D_OK);
     }, 0xFFFFFF, 0xFFFFFF},
    {"a copy of a see-through target", [&] {
       clear(0xFF000000);
       ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
       ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF00FF, 1.0f, 0), D3D_OK);
       ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
       RECT r = {0, 0, 16, 16};
       ASSERT_EQ(device->StretchRect(level, &r, backBuffer, &r, D3DTEXF_NONE), D3D_OK);
     }, 0xFF00FF, 0x000000},
    {"nothing drawn since the last present", [] {}, 0xFF00FF, 0x000000},
  };
  for (int round = 0; round < 2; round++) {
    if (round == 1) {
      clear(0xFF000000);
      ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
      c.frame();
      ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
      EXPECT_COLOR(frontPixel(5, 5), 0xFF000000u | c.corner);
      EXPECT_COLOR(frontPixel(40, 40), 0xFF000000u | c.elsewhere);
      std::vector<uint32_t> window(kWidth * kHeight);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, window.data());
      EXPECT_TRUE(std::all_of(window.begin(), window.end(), [](uint32_t p) { return p >> 24 == 0xFF; }));
    }
  }
}

// Edges on pixel centres follow Direct3D's top-left rule both in the window, rows stored bottom first, and in
// a texture target, rows stored top first: a quad from row 0 to row 1 covers row 0 alone, a full-screen one
// every row and column.
TEST_F(D3d9CallerWindow, EdgesOnPixelCentresCoverTheSameRowsInEveryTarget)
{
  ASSERT_NO_FATAL_FAILURE(makeTextureTarget());

  const float row = 2.0f / kHeight, column = 2.0f / kWidth; // in clip space
  struct Band {
    const char *what;
    bool pretransformed;
    float x0, y0, x1, y1; // screen pixels, or clip space (y up)
    UINT firstX, lastX, firstY, lastY;
  };
  const Band bands[] = {
      {"first row", true, 0, 0, kWidth, 1, 0, kWidth - 1, 0, 0},
      {"last row", true, 0, kHeight - 1, kWidth, kHeight, 0, kWidth - 1, kHeight - 1, kHeight - 1},
      {"first column", true, 0, 0, 1, kHeight, 0, 0, 0, kHeight - 1},
      {"last column", true, kWidth - 1, 0, kWidth, kHeight, kWidth - 1, kWidth - 1, 0, kHeight - 1},
      {"whole screen", true, 0, 0, kWidth, kHeight, 0, kWidth - 1, 0, kHeight - 1},
      {"first row, transformed", false, -1, 1 - row, 1, 1, 0, kWidth - 1, 0, 0},
      {"last row, transformed", false, -1, -1, 1, -1 + row, 0, kWidth - 1, kHeight - 1, kHeight - 1},
      {"last column, transformed", false, 1 - column, -1, 1, 1, kWidth - 1, kWidth - 1, 0, kHeight - 1},
      {"whole screen, transformed", false, -1, -1, 1, 1, 0, kWidth - 1, 0, kHeight - 1},
  };
  for (IDirect3DSurface9 *target : {backBuffer, level})
    for (const Band &b : bands) {
      SCOPED_TRACE(testing::Message() << b.what << (target == backBuffer ? " in the window" : " in a texture"));
      ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
      clear(0xFF000000);
      if (b.pretransformed) {
        device->SetFVF(kScreenFvf);
        draw(screen_quad(b.x0, b.y0, b.x1, b.y1, 0xFFFF0000));
      } else {
        device->SetFVF(kColorFvf);
        draw(clip_quad(b.x0, b.y0, b.x1, b.y1, 0xFFFF0000));
      }
      const std::vector<uint32_t> p = readTarget(target);
      int wrong = 0;
      for (UINT y = 0; y < kHeight; y++)
        for (UINT x = 0; x < kWidth; x++) {
          const bool inside = x >= b.firstX && x <= b.lastX && y >= b.firstY && y <= b.lastY;
          if (!near(at(p, x, y), inside ? 0xFFFF0000u : 0xFF000000u) && wrong++ == 0)
            ADD_FAILURE() << "first wrong pixel " << x << ", " << y << std::hex << ": 0x" << at(p, x, y);
        }
      EXPECT_EQ(wrong, 0);
    }

}

// A frame drawn in the window goes through the gamma ramp there, before the swap.
TEST_F(D3d9CallerWindow, TheGammaRampReachesTheWindowsFrame)
{
  D3DGAMMARAMP ramp;
  for (int i = 0; i < 256; i++)
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD(65535 - i * 257); // the negative
  device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
  clear(0xFF000000);
  draw(screen_quad(0, 0, 32, 32, 0xFFFF4000));
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_COLOR(frontPixel(10, 10), 0xFF00BFFFu);
  EXPECT_COLOR(frontPixel(50, 50), 0xFFFFFFFFu);
}
