/*
 * Draws small quads through a Direct3D 9 device and compares pixels read from the back buffer with
 * colours worked out on the CPU or written as constants. The shared fixture starts a test with
 * culling off and stage 0 passing the vertex colour through, so a test sets mainly the states it
 * is about. The usual path is to set states, clear, draw two triangles from user memory and sample
 * the result at 32,32 or on both sides of the middle. Device states persist between draws, so a
 * loop over cases must set again whatever a case varies, and the order of draws matters wherever a
 * test builds on depth, stencil or colour left by an earlier one.
 */
#include "d3d9_geometry.h"
#include "d3d9_test_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Common base of the state tests. The helpers work in a 64 by 64 pixel area, which is why full
// quads run from 0 to 64 and the centre is at 32,32.
class D3d9States : public D3d9Test {
protected:
  void SetUp() override
  {
    // The base setup has to come first, because the calls after it already use the device.
    D3d9Test::SetUp();
    // With culling off, the winding of the quads' triangles cannot make a draw vanish.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    selectDiffuse();
  }

  // Makes the output of stage 0 equal to the interpolated vertex colour and alpha, with no texture
  // involved. Tests that need another combination override the same stage states afterwards.
  void selectDiffuse()
  {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }

  // Draws one quad in screen coordinates as two triangles. The vertices are read during the
  // DrawPrimitiveUP call, so the local array may die on return. A failed assertion leaves this
  // helper but not the calling test, which carries on to its own checks.
  void drawScreen(float x0, float y0, float x1, float y1, D3DCOLOR c, float z = 0.5f)
  {
    auto q = screen_quad(x0, y0, x1, y1, c, z);
    device->SetFVF(kScreenFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q.data(), sizeof(ScreenVertex)), D3D_OK);
  }

  // Reads back the whole buffer on every call, so a second call after another draw sees the new
  // contents.
  uint32_t centre()
  {
    std::vector<uint32_t> p = readBackBuffer();
    return at(p, 32, 32);
  }
};

// Colour channels as fractions, where 1.0 stands for byte 255. Values may leave 0..1 during a
// calculation; pack() brings them back.
struct Rgba {
  double r, g, b, a;
};

Rgba unpack(D3DCOLOR c)
{
  // D3DCOLOR holds alpha in the top byte, then red, green and blue. Alpha needs no mask, since the
  // unsigned shift leaves just that byte.
  return {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, (c >> 24) / 255.0};
}

D3DCOLOR pack(Rgba v)
{
  auto q = [](double x) { return uint32_t(std::lround(std::clamp(x, 0.0, 1.0) * 255.0)); };
  return (q(v.a) << 24) | (q(v.r) << 16) | (q(v.g) << 8) | q(v.b);
}

}

// Each stage operation on diffuse (arg1) and texture factor (arg2), against the operation's formula.
TEST_F(D3d9States, FixedFunctionStageOperations)
{
  // The channels are chosen to differ, so mixing up arguments or channels shows. In red, 0x80 and
  // 0x40 give 0x20 for MODULATE and 0xC0 for ADD; in green, SUBTRACT gives 0x40 - 0x80, which
  // clamps to 0.
  const D3DCOLOR diffuse = 0x80804020, factor = 0xC0408060;
  const Rgba d = unpack(diffuse), t = unpack(factor);
  using Fn = std::function<double(double a1, double a2, double a0)>;
  // One operation with its formula. The formula's parameters are arg1, arg2 and arg0 in that
  // order, and arg0 matters just to MULTIPLYADD and LERP.
  struct Case {
    D3DTEXTUREOP op;
    Fn f;
    // The last case overrides this with the complement modifier, so its formula returns 1 - a
    // although the operation is a plain SELECTARG1.
    DWORD arg1 = D3DTA_DIFFUSE;
  };
  const Case cases[] = {
    {D3DTOP_SELECTARG1, [](double a, double, double) { return a; }},
    {D3DTOP_SELECTARG2, [](double, double b, double) { return b; }},
    {D3DTOP_MODULATE, [](double a, double b, double) { return a * b; }},
    {D3DTOP_MODULATE2X, [](double a, double b, double) { return 2 * a * b; }},
    {D3DTOP_MODULATE4X, [](double a, double b, double) { return 4 * a * b; }},
    {D3DTOP_ADD, [](double a, double b, double) { return a + b; }},
    {D3DTOP_ADDSIGNED, [](double a, double b, double) { return a + b - 0.5; }},
    {D3DTOP_ADDSIGNED2X, [](double a, double b, double) { return 2 * (a + b - 0.5); }},
    {D3DTOP_SUBTRACT, [](double a, double b, double) { return a - b; }},
    {D3DTOP_ADDSMOOTH, [](double a, double b, double) { return a + b - a * b; }},
    {D3DTOP_BLENDDIFFUSEALPHA, [d](double a, double b, double) { return a * d.a + b * (1 - d.a); }},
    {D3DTOP_BLENDFACTORALPHA, [t](double a, double b, double) { return a * t.a + b * (1 - t.a); }},
    {D3DTOP_MULTIPLYADD, [](double a, double b, double c) { return c + a * b; }},
    {D3DTOP_LERP, [](double a, double b, double c) { return c * a + (1 - c) * b; }},
    {D3DTOP_SELECTARG1, [](double a, double, double) { return 1 - a; }, D3DTA_DIFFUSE | D3DTA_COMPLEMENT},
  };
  device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
  for (const Case &c : cases) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    // ALPHAREPLICATE copies the factor's alpha into red, green and blue, so the third argument is
    // t.a in the colour channels as well as in alpha. For LERP in red this gives 0.753 * 0x80 +
    // 0.247 * 0x40, about 0x70.
    device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.op);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.arg1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG0, D3DTA_TFACTOR);
    // Without the clear, a draw that produced nothing would leave the previous case's pixel to be
    // compared.
    clear(0);
    drawScreen(0, 0, 64, 64, diffuse);
    // Colour and alpha run the same operation, so one formula serves all four channels, with t.a
    // as arg0 throughout.
    Rgba e = {c.f(d.r, t.r, t.a), c.f(d.g, t.g, t.a), c.f(d.b, t.b, t.a), c.f(d.a, t.a, t.a)};
    uint32_t got = centre();
    EXPECT_TRUE(near(got, pack(e), 3)) << "op " << c.op << std::hex << " got 0x" << got << " expected 0x" << pack(e);
  }
}

// Checks that a stage can write to the temporary register and a later one read it. Red is 0x80 *
// 0x80 / 255 = 0x40, plus 0x20 from the factor makes 0x60; green is 0x20 + 0x20 = 0x40; blue is 0
// + 0x20.
TEST_F(D3d9States, TwoStagesWithTextureAndTempResult)
{
  IDirect3DTexture9 *tex = nullptr;
  ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
  D3DLOCKED_RECT lr;
  tex->LockRect(0, &lr, nullptr, 0);
  *static_cast<uint32_t *>(lr.pBits) = 0xFF808080;
  tex->UnlockRect(0);
  device->SetTexture(0, tex);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF202020);
  // stage 0: temp = texture * diffuse; stage 1: current (diffuse) + temp ... then add factor.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // The product goes to TEMP instead of CURRENT, so stage 1 has to name TEMP as an argument to see
  // it.
  device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP);
  // Stage 1 adds TEMP and the texture factor, and takes its alpha straight from the vertex, hence
  // 0xFF in the result.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEMP);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  clear(0);
  // The texture has a single texel, so the coordinates across the quad do not affect the sampled
  // colour.
  std::array<ScreenTexVertex, 6> q = screen_tex_quad(0, 0, 64, 64);
  for (ScreenTexVertex &v : q)
    v.color = 0xFF804000;
  device->SetFVF(kScreenTexFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q.data(), sizeof(ScreenTexVertex));
  EXPECT_COLOR(centre(), 0xFF604020u);
  // A bound texture is referenced by the device; unbinding it first lets the Release below drop
  // the test's own reference last.
  device->SetTexture(0, nullptr);
  tex->Release();
}

TEST_F(D3d9States, AlphaTestFunctions)
{
  // The test compares the pixel's alpha with the reference, in that order: GREATER with 0x7F
  // passes for 0x80, while GREATER with 0x80 rejects the equal value.
  struct Case {
    D3DCMPFUNC func;
    DWORD ref;
    bool drawn;
  };
  // Vertex alpha 0x80.
  const Case cases[] = {{D3DCMP_GREATER, 0x7F, true}, {D3DCMP_GREATER, 0x80, false}, {D3DCMP_GREATEREQUAL, 0x80, true},
                        {D3DCMP_LESS, 0x80, false},   {D3DCMP_EQUAL, 0x80, true},    {D3DCMP_NOTEQUAL, 0x80, false},
                        {D3DCMP_NEVER, 0, false},     {D3DCMP_ALWAYS, 0xFF, true},   {D3DCMP_LESSEQUAL, 0x80, true}};
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  for (const Case &c : cases) {
    device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
    device->SetRenderState(D3DRS_ALPHAREF, c.ref);
    clear(0xFF000000);
    drawScreen(0, 0, 64, 64, 0x80FFFFFF);
    // Blending is not enabled here, so a pixel that passes lands unchanged, alpha 0x80 included. A
    // rejected one leaves the opaque black of the clear, which makes an exact comparison enough.
    EXPECT_EQ(centre() == 0x80FFFFFFu, c.drawn) << "func " << c.func << " ref " << c.ref;
  }
}

TEST_F(D3d9States, Blending)
{
  // For SRCALPHA/INVSRCALPHA, alpha is 0x80 * 0.502 + 0xFF * 0.498 = 0xBF, red is 0x80 and blue is
  // 0x7F. REVSUBTRACT takes destination minus source, so alpha is 0xFF - 0x80 = 0x7F and red
  // clamps to 0. BOTHSRCALPHA implies the inverse source alpha for the destination and overrides
  // the ZERO given with it. DESTCOLOR multiplies red by the destination's red of 0, while alpha
  // keeps 0x80 * 1.
  struct Case {
    DWORD src, dst, op;
    D3DCOLOR expected;
  };
  // Source 50% red over opaque blue (0xFF0000FF).
  const Case cases[] = {
    {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0xBF80007F},
    {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xFFFF00FF},
    {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0x7F0000FF},
    {D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xBF80007F},
    {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x80000000},
    {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, 0xFFFF00FF},
  };
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  for (const Case &c : cases) {
    device->SetRenderState(D3DRS_SRCBLEND, c.src);
    device->SetRenderState(D3DRS_DESTBLEND, c.dst);
    device->SetRenderState(D3DRS_BLENDOP, c.op);
    clear(0xFF0000FF);
    drawScreen(0, 0, 64, 64, 0x80FF0000);
    EXPECT_TRUE(near(centre(), c.expected, 2)) << c.src << "," << c.dst << "," << c.op << std::hex << " 0x" << centre();
  }
  // Separate alpha: colour as above, alpha replaced by the source's.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
  // ONE and ZERO now apply to alpha alone, so it becomes the source's 0x80 instead of the blended
  // 0xBF.
  device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO);
  clear(0xFF0000FF);
  drawScreen(0, 0, 64, 64, 0x80FF0000);
  EXPECT_TRUE(near(centre(), 0x8080007F, 2)) << std::hex << centre();
  // The colour write mask keeps channels.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0x1 | 0x8); // red and alpha
  clear(0xFF0000FF);
  drawScreen(0, 0, 64, 64, 0x80FF00FF);
  EXPECT_COLOR(centre(), 0x80FF00FFu);
  // There is no clear before this draw: red, blue and alpha must survive from the previous one.
  // Only green is added, turning 0x80FF00FF into 0x80FFFFFF, though the quad itself has zero in
  // the other channels.
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0x2); // green only
  drawScreen(0, 0, 64, 64, 0x0000FF00);
  EXPECT_COLOR(centre(), 0x80FFFFFFu);
}

TEST_F(D3d9States, DepthTestAndWrite)
{
  clear(0xFF000000);
  drawScreen(0, 0, 64, 64, 0xFFFF0000, 0.3f);
  drawScreen(0, 0, 64, 64, 0xFF00FF00, 0.6f); // behind: rejected by LESSEQUAL
  EXPECT_COLOR(centre(), 0xFFFF0000u);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
  drawScreen(0, 0, 64, 64, 0xFF00FF00, 0.6f);
  EXPECT_COLOR(centre(), 0xFF00FF00u);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  drawScreen(0, 0, 64, 64, 0xFF0000FF, 0.4f); // passes (0.4 < 0.6) without writing
  // This draw proves that the write was suppressed. Had the previous quad stored 0.4, 0.5 would
  // fail LESS and the pixel would stay blue.
  drawScreen(0, 0, 64, 64, 0xFFFFFFFF, 0.5f); // still passes against 0.6
  EXPECT_COLOR(centre(), 0xFFFFFFFFu);
  // With depth testing off, 0.9 is drawn even though LESS against the stored 0.6 would reject it.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  drawScreen(0, 0, 64, 64, 0xFF123456, 0.9f);
  EXPECT_COLOR(centre(), 0xFF123456u);
}

// Marks the left half in the stencil buffer, then uses the mark to confine two full-size draws.
// The samples at x 16 and 48 lie well away from the edge at 32.
TEST_F(D3d9States, StencilMasksAnArea)
{
  clear(0xFF000000);
  device->SetRenderState(D3DRS_STENCILENABLE, 1);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device->SetRenderState(D3DRS_STENCILREF, 1);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  // The marking quad must change the stencil and leave the colour alone, so colour writes are off
  // for this one draw and have to be restored before the next.
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  drawScreen(0, 0, 32, 64, 0xFFFFFFFF);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  // Incrementing where the test passes raises the left half from 1 to 2 while green is drawn. The
  // right half fails EQUAL and keeps its value.
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  drawScreen(0, 0, 64, 64, 0xFF00FF00);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 16, 32), 0xFF00FF00u);
  EXPECT_COLOR(at(p, 48, 32), 0xFF000000u);
  // The left half now holds 2.
  device->SetRenderState(D3DRS_STENCILREF, 2);
  drawScreen(0, 0, 64, 64, 0xFFFF0000);
  p = readBackBuffer();
  EXPECT_COLOR(at(p, 16, 32), 0xFFFF0000u);
  EXPECT_COLOR(at(p, 48, 32), 0xFF000000u);
}

// Fog of a quad at eye depth 5 with start 0, end 10 or density 0.1, through a perspective projection.
TEST_F(D3d9States, FogModes)
{
  // Standard perspective terms: depth zn maps to 0 and zf to 1. With _34 at 1, w equals the eye
  // depth, so a quad from -5 to 5 at depth 5 divides down to -1..1 and fills the target.
  const float zn = 1.0f, zf = 100.0f, q = zf / (zf - zn);
  D3DMATRIX proj = {};
  proj._11 = proj._22 = 1.0f;
  proj._33 = q;
  proj._34 = 1.0f;
  proj._43 = -q * zn;
  device->SetTransform(D3DTS_PROJECTION, &proj);
  // Float render states travel as the raw bits of the float in a DWORD. A numeric conversion would
  // pass 10 instead of 0x41200000, and the copy avoids breaking the aliasing rules.
  auto f = [](float v) {
    DWORD d;
    std::memcpy(&d, &v, 4);
    return d;
  };
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
  device->SetRenderState(D3DRS_FOGSTART, f(0.0f));
  device->SetRenderState(D3DRS_FOGEND, f(10.0f));
  device->SetRenderState(D3DRS_FOGDENSITY, f(0.1f));
  // The factor is the share of the quad's own colour that remains. At depth 5, linear fog gives
  // (10 - 5) / 10 = 0.5, EXP gives exp(-0.1 * 5) and EXP2 gives exp(-(0.1 * 5)^2).
  struct Case {
    DWORD vertexMode, tableMode;
    double factor;
  };
  const Case cases[] = {
    {D3DFOG_LINEAR, D3DFOG_NONE, 0.5}, {D3DFOG_EXP, D3DFOG_NONE, std::exp(-0.5)},
    {D3DFOG_EXP2, D3DFOG_NONE, std::exp(-0.25)}, {D3DFOG_NONE, D3DFOG_LINEAR, 0.5},
    {D3DFOG_NONE, D3DFOG_EXP, std::exp(-0.5)}, {D3DFOG_NONE, D3DFOG_EXP2, std::exp(-0.25)},
  };
  for (const Case &c : cases) {
    // Both modes are set for each case, with the unused one at NONE, so that vertex and table fog
    // are tested separately.
    device->SetRenderState(D3DRS_FOGVERTEXMODE, c.vertexMode);
    device->SetRenderState(D3DRS_FOGTABLEMODE, c.tableMode);
    clear(0xFF000000);
    std::array<ColorVertex, 6> quad = clip_quad(-5, -5, 5, 5, 0xFFFF0000, 5.0f);
    device->SetFVF(kColorFvf);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(ColorVertex));
    // Red fades towards the blue fog colour: a factor of 0.5 gives 0xFF800080, and exp(-0.5),
    // about 0.607, gives 0xFF9B0064.
    D3DCOLOR expected = pack({c.factor, 0, 1 - c.factor, 1});
    EXPECT_TRUE(near(centre(), expected, 3)) << c.vertexMode << "/" << c.tableMode << std::hex << " 0x" << centre()
                                             << " expected 0x" << expected;
  }
}

// Table fog of a quad at eye depth 5: from w (5, fog range 0..10, density 0.1) under a perspective projection,
// from the depth z (0.5, fog range 0..1, density 1) under an affine one; the projections alternate between
// draws.
TEST_F(D3d9States, TableFogFollowsTheProjection)
{
  const float zn = 1.0f, zf = 100.0f, q = zf / (zf - zn);
  D3DMATRIX perspective = {};
  perspective._11 = perspective._22 = 1.0f;
  perspective._33 = q;
  perspective._34 = 1.0f;
  perspective._43 = -q * zn;
  // The fourth column is 0, 0, 0, 1, so w stays 1 for every vertex and says nothing about depth.
  // Eye depth 5 becomes z 0.5.
  D3DMATRIX affine = {};
  affine._11 = affine._22 = 0.1f;
  affine._33 = 0.1f; // eye depth 0..10 to z 0..1
  affine._44 = 1.0f;
  auto f = [](float v) {
    DWORD d;
    std::memcpy(&d, &v, 4);
    return d;
  };
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
  device->SetRenderState(D3DRS_FOGSTART, f(0.0f));
  struct Case {
    DWORD tableMode;
    double factor;
  };
  const Case cases[] = {{D3DFOG_LINEAR, 0.5}, {D3DFOG_EXP, std::exp(-0.5)}, {D3DFOG_EXP2, std::exp(-0.25)}};
  // The order perspective, affine, perspective switches the projection in both directions within a
  // mode, so a fog source kept from the previous draw would show up.
  for (const Case &c : cases)
    for (bool isAffine : {false, true, false}) {
      device->SetTransform(D3DTS_PROJECTION, isAffine ? &affine : &perspective);
      // End and density are scaled with the fog coordinate so that the factor is the same either
      // way: 5 of 10 and 0.5 of 1 both give 0.5, and 0.1 * 5 equals 1 * 0.5.
      device->SetRenderState(D3DRS_FOGEND, f(isAffine ? 1.0f : 10.0f));
      device->SetRenderState(D3DRS_FOGDENSITY, f(isAffine ? 1.0f : 0.1f));
      device->SetRenderState(D3DRS_FOGTABLEMODE, c.tableMode);
      clear(0xFF000000);
      float half = isAffine ? 50.0f : 5.0f; // covers the target either way
      std::array<ColorVertex, 6> quad = clip_quad(-half, -half, half, half, 0xFFFF0000, 5.0f);
      device->SetFVF(kColorFvf);
      device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(ColorVertex));
      D3DCOLOR expected = pack({c.factor, 0, 1 - c.factor, 1});
      EXPECT_TRUE(near(centre(), expected, 3)) << c.tableMode << (isAffine ? " affine" : " perspective") << std::hex
                                               << " 0x" << centre() << " expected 0x" << expected;
    }
}

TEST_F(D3d9States, UserClipPlanesInWorldSpace)
{
  // A point is kept when 1 * x + 0 * y + 0 * z + 0 is not negative, so pixel 16 is clipped and
  // pixel 48 stays.
  const float plane[4] = {1, 0, 0, 0}; // keeps x >= 0
  ASSERT_EQ(device->SetClipPlane(0, plane), D3D_OK);
  // The value is a bit mask of planes; bit 0 enables plane 0.
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
  clear(0xFF000000);
  std::array<ColorVertex, 6> quad = clip_quad(-1, -1, 1, 1, 0xFFFFFFFF);
  device->SetFVF(kColorFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(ColorVertex));
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 16, 32), 0xFF000000u);
  EXPECT_COLOR(at(p, 48, 32), 0xFFFFFFFFu);
  float back[4];
  device->GetClipPlane(0, back);
  EXPECT_EQ(back[0], 1.0f);
}

TEST_F(D3d9States, SrgbWriteConvertsTheOutput)
{
  // Asks whether a render target of this format supports sRGB writes before the draw relies on it.
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_SRGBWRITE,
                                   D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
            D3D_OK);
  device->SetRenderState(D3DRS_SRGBWRITEENABLE, 1);
  clear(0);
  drawScreen(0, 0, 64, 64, 0xFF808080); // linear 0.502 is sRGB 0.735
  EXPECT_TRUE(near(centre(), 0xFFBCBCBCu, 2)) << std::hex << centre();
}

namespace {

// Inherits the state setup and helpers, and changes just the format of the back buffer, to one
// whose top byte carries no alpha.
class D3d9NoAlphaTarget : public D3d9States {
protected:
  D3DFORMAT backBufferFormat() const override { return D3DFMT_X8R8G8B8; }
};

}

// Blending reads a target without alpha as alpha 1, whatever was drawn or cleared into it.
TEST_F(D3d9NoAlphaTarget, DestinationAlphaIsOne)
{
  clear(0x00000000);
  drawScreen(0, 0, 64, 64, 0x00202020); // writes alpha 0 on an A8R8G8B8 target, nothing here
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  // The result is source times destination alpha. Reading alpha as 1 keeps 0x40C080, whereas the
  // zero alpha given to the clear and the first quad would turn it black.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  drawScreen(0, 0, 64, 64, 0x8040C080);
  EXPECT_RGB(centre(), 0xFF40C080u);
}

// Texture transforms: a 2-D coordinate is extended with 1 before the matrix, so its translation is row 3.
TEST_F(D3d9States, TextureTransformMovesCoordinates)
{
  IDirect3DTexture9 *t = nullptr;
  ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  D3DLOCKED_RECT lr;
  t->LockRect(0, &lr, nullptr, 0);
  static_cast<uint32_t *>(lr.pBits)[0] = 0xFFFF0000;
  static_cast<uint32_t *>(lr.pBits)[1] = 0xFF0000FF;
  t->UnlockRect(0);
  device->SetTexture(0, t);
  // Point filtering returns one texel unmixed, so the result is pure red or pure blue.
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  std::array<TexVertex, 6> quad;
  const float c[6][2] = {{-1, 1}, {1, 1}, {-1, -1}, {-1, -1}, {1, 1}, {1, -1}};
  for (int i = 0; i < 6; i++)
    quad[i] = {c[i][0], c[i][1], 0.5f, 0xFFFFFFFF, 0.25f, 0.5f}; // every vertex on the red texel
  device->SetFVF(kTexFvf);
  for (bool transformed : {false, true}) {
    D3DMATRIX m = identity_matrix();
    // The implied third coordinate of 1 multiplies this row, so u goes from 0.25, the middle of
    // the red texel, to 0.75, the middle of the blue one. The matrix is set in both passes; the
    // flags decide whether it is applied.
    m._31 = 0.5f; // u + 0.5
    device->SetTransform(D3DTS_TEXTURE0, &m);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, transformed ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE);
    clear(0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(TexVertex));
    EXPECT_RGB(centre(), transformed ? 0xFF0000FFu : 0xFFFF0000u);
  }
  device->SetTexture(0, nullptr);
  t->Release();
}

// Range fog measures the distance to the eye, not the depth: off the view axis the two differ.
TEST_F(D3d9States, RangeFogUsesTheDistance)
{
  auto f = [](float v) {
    DWORD d;
    std::memcpy(&d, &v, 4);
    return d;
  };
  device->SetRenderState(D3DRS_FOGENABLE, 1);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFF000000);
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  device->SetRenderState(D3DRS_FOGSTART, f(0.0f));
  device->SetRenderState(D3DRS_FOGEND, f(2.0f));
  // No projection: the corners lie at depth 0.5, x = +-0.8, y = +-1, so at distance sqrt(0.64 + 1 + 0.25).
  // Vertex fog is computed at the corners, so the whole quad takes that one factor.
  std::array<ColorVertex, 6> quad = clip_quad(-1, -1, 1, 1, 0xFFFFFFFF, 0.5f);
  for (ColorVertex &v : quad)
    v.x *= 0.8f;
  device->SetFVF(kColorFvf);
  for (bool range : {false, true}) {
    device->SetRenderState(D3DRS_RANGEFOGENABLE, range);
    clear(0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(ColorVertex));
    double d = range ? std::sqrt(0.8 * 0.8 + 1.0 + 0.5 * 0.5) : 0.5;
    // White fades to the black fog colour, so the grey level is the fog factor itself: depth 0.5
    // gives 0.75 or 191, and distance 1.375 gives 0.313 or 80. The gap is far wider than the
    // tolerance.
    uint32_t grey = uint32_t(std::lround((2.0 - d) / 2.0 * 255.0));
    EXPECT_TRUE(near(centre(), 0xFF000000u | grey << 16 | grey << 8 | grey, 3)) << range << std::hex << " 0x"
                                                                              << centre();
  }
}

// The amount depends on the machine, so a nonzero answer is all that is required.
TEST_F(D3d9States, TextureMemoryAnswers) { EXPECT_GT(device->GetAvailableTextureMem(), 0u); }
