// Shaders written as listings and assembled with the project's shader assembler (tools/shaderAsm).
#include "d3d9_geometry.h"
#include "d3d9_test_fixture.h"

#include <shaderAsm.h>

namespace {

// Fixture that takes a shader from listing text to a single pixel: create assembles the text and
// makes the device object, drawCentre runs a vertex and pixel shader pair over the target and
// hands back one colour to compare.
class D3d9AssembledShader : public D3d9Test {
protected:
  void SetUp() override
  {
    D3d9Test::SetUp();
    // With culling and depth testing off, neither a triangle's winding nor its depth can hide it,
    // so a wrong pixel points at the shaders.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  }

  // The member pointer picks the device call and fixes Shader by deduction, so one helper serves
  // vertex and pixel shaders. The caller owns the returned reference, and gets null if creation
  // left the pointer untouched.
  template <class Shader>
  Shader *create(const char *listing, HRESULT (IDirect3DDevice9::*make)(const DWORD *, Shader **))
  {
    std::vector<uint32_t> words = assemble_shader(listing);
    Shader *shader = nullptr;
    // EXPECT rather than ASSERT, because a gtest ASSERT returns void and cannot stand in a
    // function with a result. The listing is printed on failure to show which shader was refused.
    EXPECT_EQ((device->*make)(reinterpret_cast<const DWORD *>(words.data()), &shader), D3D_OK) << listing;
    return shader;
  }

  // Draws two triangles that cover clip space, all six vertices in colour 0xFF4080C0 with uv
  // running from 0 to 1, and returns pixel (32, 32). Both shaders are unbound before the return,
  // so the caller can release them at once.
  uint32_t drawCentre(IDirect3DVertexShader9 *vs, IDirect3DPixelShader9 *ps)
  {
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    const TexVertex v[6] = {{-1, 1, 0.5f, 0xFF4080C0, 0, 0},  {1, 1, 0.5f, 0xFF4080C0, 1, 0},
                            {-1, -1, 0.5f, 0xFF4080C0, 0, 1}, {-1, -1, 0.5f, 0xFF4080C0, 0, 1},
                            {1, 1, 0.5f, 0xFF4080C0, 1, 0},   {1, -1, 0.5f, 0xFF4080C0, 1, 1}};
    device->SetFVF(kTexFvf);
    clear(0);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(TexVertex)), D3D_OK);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    std::vector<uint32_t> p = readBackBuffer();
    return at(p, 32, 32);
  }
};

// The position goes out untransformed, so vertices must already be in clip space.
const char *kPassThroughVs = "vs_1_1\n"
                             "dcl_position v0\n"
                             "dcl_color v1\n"
                             "dcl_texcoord v2\n"
                             "mov oPos, v0\n"
                             "mov oD0, v1\n"
                             "mov oT0, v2\n";

}

TEST_F(D3d9AssembledShader, PixelShader11ModifiersAndCoIssue)
{
  IDirect3DVertexShader9 *vs = create(kPassThroughVs, &IDirect3DDevice9::CreateVertexShader);
  // In colour, v0 * 0.5 * 2 gives v0 back. In alpha, the -0.25 has to survive between the two
  // adds: if it were clamped to 0 on the way, the last add would end at 0.25 and the pixel's alpha
  // would be 0x40 instead of 0.
  IDirect3DPixelShader9 *ps = create("ps_1_1\n"
                                     "def c0, 0.5, 0.5, 0.5, 0.25\n"
                                     "mul_x2 r0.rgb, v0, c0\n"   // the colour unchanged
                                     "+add r0.a, c0.a, c0_bx2.a\n" // 0.25 - 0.5 = -0.25 ...
                                     "add_sat r0.a, r0.a, c0.a\n",  // ... + 0.25 = 0
                                     &IDirect3DDevice9::CreatePixelShader);
  uint32_t c = drawCentre(vs, ps);
  EXPECT_TRUE(near(c, 0x004080C0u, 3)) << std::hex << c;
  ps->Release();
  vs->Release();
}

TEST_F(D3d9AssembledShader, PixelShader14Phases)
{
  IDirect3DTexture9 *tex = nullptr;
  // A single texel makes the result independent of the texture coordinates.
  ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
  D3DLOCKED_RECT lr;
  tex->LockRect(0, &lr, nullptr, 0);
  *static_cast<uint32_t *>(lr.pBits) = 0xFF808080;
  tex->UnlockRect(0);
  device->SetTexture(0, tex);
  IDirect3DVertexShader9 *vs = create(kPassThroughVs, &IDirect3DDevice9::CreateVertexShader);
  // The texel 0x80 is 128/255, about 0.502, so doubling the product returns v0 to within one step,
  // which the tolerance of 3 absorbs. Alpha reaches 1 * 1 * 2 = 2 and is clamped to 1 on output.
  IDirect3DPixelShader9 *ps = create("ps_1_4\n"
                                     "texld r0, t0\n"
                                     "phase\n"
                                     "mul_x2 r0, r0, v0\n",
                                     &IDirect3DDevice9::CreatePixelShader);
  uint32_t c = drawCentre(vs, ps);
  EXPECT_TRUE(near(c, 0xFF4080C0u, 3)) << std::hex << c;
  device->SetTexture(0, nullptr);
  ps->Release();
  vs->Release();
  tex->Release();
}

TEST_F(D3d9AssembledShader, VertexAndPixelShader20)
{
  // Red tells the number of passes: four give 4 * 0.125 = 0.5, or 0x80, while three would give
  // 0.375 and five 0.625. Green saturates at 1.0, so it could not show a pass too many.
  IDirect3DVertexShader9 *vs = create("vs_2_0\n"
                                      "dcl_position v0\n"
                                      "defi i0, 4, 0, 0, 0\n"
                                      "def c0, 0, 0, 0, 0\n"
                                      "def c1, 0.125, 0.25, 0, 0\n"
                                      "mov r0, c0\n"
                                      "rep i0\n"
                                      "add r0, r0, c1\n"
                                      "endrep\n"
                                      "mov oPos, v0\n"
                                      "mov oT0, r0\n", // (0.5, 1.0, 0, 0)
                                      &IDirect3DDevice9::CreateVertexShader);
  IDirect3DPixelShader9 *ps = create("ps_2_0\n"
                                     "dcl t0.xy\n"
                                     "def c0, 0, 0, 0, 1\n"
                                     "mov r0, c0\n"
                                     "mov r0.xy, t0\n"
                                     "mov oC0, r0\n",
                                     &IDirect3DDevice9::CreatePixelShader);
  uint32_t c = drawCentre(vs, ps);
  EXPECT_TRUE(near(c, 0xFF80FF00u, 3)) << std::hex << c;
  ps->Release();
  vs->Release();
}

// What the shader system records into a pass's block: both shader binds, constants, a texture with
// its sampler states, stage and render states; replayed onto a device whose states moved on, even
// after the caller released the shaders and the texture.
TEST_F(D3d9AssembledShader, RecordedBlockReplaysShadersConstantsTexturesAndStates)
{
  IDirect3DVertexShader9 *vs = create("vs_1_1\ndcl_position v0\ndcl_texcoord v1\nmov oPos, v0\nmov oT0, v1\n",
                                      &IDirect3DDevice9::CreateVertexShader);
  // The output is texel times c2, so with a white texture the pixel takes the colour of the
  // constant.
  IDirect3DPixelShader9 *ps = create("ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmul r0, r0, c2\nmov oC0, r0\n",
                                     &IDirect3DDevice9::CreatePixelShader);
  IDirect3DTexture9 *tex = nullptr;
  ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
  D3DLOCKED_RECT lr;
  tex->LockRect(0, &lr, nullptr, 0);
  *static_cast<uint32_t *>(lr.pBits) = 0xFFFFFFFF;
  tex->UnlockRect(0);

  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE); // the device's value already: still recorded
  // From here to EndStateBlock the Set calls go into the block and leave the device's own state
  // alone.
  ASSERT_EQ(device->BeginStateBlock(), D3D_OK);
  device->SetVertexShader(vs);
  device->SetPixelShader(ps);
  device->SetTexture(0, tex);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  const float tint[4] = {0, 1, 0, 1}, vsc[4] = {1, 2, 3, 4};
  device->SetPixelShaderConstantF(2, tint, 1);
  // The vertex shader does not read c40, so this constant is checked through the getter after
  // Apply, not through the picture.
  device->SetVertexShaderConstantF(40, vsc, 1);
  IDirect3DStateBlock9 *block = nullptr;
  ASSERT_EQ(device->EndStateBlock(&block), D3D_OK);
  vs->Release();
  ps->Release();
  tex->Release();

  // Move the recorded states away, so that a replay that did nothing would show. The quad below
  // winds clockwise, so it would vanish if cull mode CW stayed, and a zero c2 would turn it black.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  const float zero[4] = {};
  device->SetPixelShaderConstantF(2, zero, 1);
  IDirect3DVertexShader9 *bound = nullptr;
  device->GetVertexShader(&bound);
  EXPECT_EQ(bound, nullptr); // recording changed nothing

  ASSERT_EQ(block->Apply(), D3D_OK);
  DWORD v = 0;
  device->GetRenderState(D3DRS_CULLMODE, &v);
  EXPECT_EQ(v, DWORD(D3DCULL_NONE));
  float c[4] = {};
  device->GetVertexShaderConstantF(40, c, 1);
  EXPECT_EQ(c[3], 4.f);
  // The vertex colour is 0 because neither shader reads it.
  const TexVertex quad[6] = {{-1, 1, 0.5f, 0, 0, 0}, {1, 1, 0.5f, 0, 1, 0}, {-1, -1, 0.5f, 0, 0, 1},
                             {-1, -1, 0.5f, 0, 0, 1}, {1, 1, 0.5f, 0, 1, 0}, {1, -1, 0.5f, 0, 1, 1}};
  // The vertex format is not part of the recorded block, so it is set by hand for the draw.
  device->SetFVF(kTexFvf);
  clear(0);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(TexVertex)), D3D_OK);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_RGB(at(p, 32, 32), 0xFF00FF00u); // the block's shaders, texture and constant
  // Clear the device's bindings before the last check, so that they are not what keeps the shaders
  // and the texture alive.
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->SetTexture(0, nullptr);
  EXPECT_EQ(block->Release(), 0u); // the shaders and the texture go with it
}
