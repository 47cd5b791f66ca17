/*
 * Builds shaders token by token, draws with them into a small target and compares chosen pixels
 * with colours worked out by hand. Most tests follow one path: fill a Code, let the fixture finish
 * it and create the shader, bind shader, textures and constants, clear, draw, read back. Some pair
 * a shader with the fixed-function half of the pipeline, which then needs its texture stages set
 * to pass the vertex colour on. Shaders and textures are unbound before they are released at the
 * end of a test.
 */
#include "d3d9_geometry.h"
#include "d3d9_test_fixture.h"
#include "shader_code.h"

using namespace sm;

namespace {

// Supplies the parts the tests share: shader creation from a Code, a quad over the whole target, a
// texture split into left and right halves, and a plain vertex shader.
class D3d9Shader : public D3d9Test {
protected:
  void SetUp() override
  {
    D3d9Test::SetUp();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  }

  // Takes the Code by non-const reference because finish() appends the end token, so a Code is to
  // be handed over once. The caller owns the result, which is null if creation set nothing.
  IDirect3DVertexShader9 *vertexShader(Code &code)
  {
    IDirect3DVertexShader9 *vs = nullptr;
    EXPECT_EQ(device->CreateVertexShader(code.finish(), &vs), D3D_OK);
    return vs;
  }

  IDirect3DPixelShader9 *pixelShader(Code &code)
  {
    IDirect3DPixelShader9 *ps = nullptr;
    EXPECT_EQ(device->CreatePixelShader(code.finish(), &ps), D3D_OK);
    return ps;
  }

  // A full-screen quad of TexVertex: clip-space position, colour, uv 0..1.
  void drawQuad(D3DCOLOR color = 0xFFFFFFFF)
  {
    const TexVertex v[6] = {{-1, 1, 0.5f, color, 0, 0},  {1, 1, 0.5f, color, 1, 0}, {-1, -1, 0.5f, color, 0, 1},
                            {-1, -1, 0.5f, color, 0, 1}, {1, 1, 0.5f, color, 1, 0}, {1, -1, 0.5f, color, 1, 1}};
    // Setting the vertex format here means a test that needs another layout has to draw by itself
    // instead of calling drawQuad.
    device->SetFVF(kTexFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(TexVertex)), D3D_OK);
  }

  // The colours meet at u = 0.5, so on a 64 pixel wide quad x = 16 shows the left one and x = 48
  // the right one. It also changes sampler 0 to point filtering, which keeps the two from
  // blending; a texture meant for another stage needs that stage's sampler set by the test.
  IDirect3DTexture9 *twoColourTexture(uint32_t left, uint32_t right)
  {
    IDirect3DTexture9 *t = nullptr;
    EXPECT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    t->LockRect(0, &lr, nullptr, 0);
    for (int y = 0; y < 2; y++) {
      // Rows are found through the pitch, which may be larger than the 8 bytes two texels take.
      uint32_t *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch);
      row[0] = left;
      row[1] = right;
    }
    t->UnlockRect(0);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    return t;
  }

  // vs_1_1: position through c0..c3, colour and texture coordinate passed on.
  IDirect3DVertexShader9 *passThroughVs()
  {
    // The m4x4 reads four constants in a row, c0 to c3, and takes one dot product with the
    // position for each output component.
    Code vs(d3d_vs_version(1, 1));
    vs.dclUsage(D3DDECLUSAGE_POSITION, 0, dst(INPUT, 0))
      .dclUsage(D3DDECLUSAGE_COLOR, 0, dst(INPUT, 1))
      .dclUsage(D3DDECLUSAGE_TEXCOORD, 0, dst(INPUT, 2))
      .op(M4x4, {dst(RASTOUT, 0), src(INPUT, 0), src(CONST, 0)})
      .op(MOV, {dst(ATTROUT, 0), src(INPUT, 1)})
      .op(MOV, {dst(TEXCRDOUT, 0), src(INPUT, 2)});
    IDirect3DVertexShader9 *shader = vertexShader(vs);
    // The transform is given as rows of a matrix the shader multiplies with dp4 (the transpose of a row-vector one).
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The constants belong to the device, not to the shader, so a later write to c0..c3 would move
    // the geometry of any draw using this shader.
    device->SetVertexShaderConstantF(0, identity, 4);
    return shader;
  }
};

}

TEST_F(D3d9Shader, RefusesBadByteCode)
{
  IDirect3DPixelShader9 *ps = nullptr;
  // Three kinds of refusal: a pixel shader model that the device does not take, a vertex shader
  // version passed to the pixel shader call, and an opcode that does not exist. The pointer must
  // still be null after all of them.
  const DWORD ps30[] = {d3d_ps_version(3, 0), 0x0000FFFF};
  EXPECT_EQ(device->CreatePixelShader(ps30, &ps), D3DERR_INVALIDCALL);
  const DWORD wrongKind[] = {d3d_vs_version(2, 0), 0x0000FFFF};
  EXPECT_EQ(device->CreatePixelShader(wrongKind, &ps), D3DERR_INVALIDCALL);
  const DWORD unknownOp[] = {d3d_ps_version(1, 1), 0x00007777, 0x0000FFFF};
  EXPECT_EQ(device->CreatePixelShader(unknownOp, &ps), D3DERR_INVALIDCALL);
  EXPECT_EQ(ps, nullptr);
}

TEST_F(D3d9Shader, GetFunctionReturnsTheByteCode)
{
  Code ps(d3d_ps_version(1, 1));
  ps.op(MOV, {dst(TEMP, 0), src(INPUT, 0)});
  // finish() is called directly because the words are needed again for the comparison; they stay
  // valid while ps lives.
  const DWORD *words = ps.finish();
  IDirect3DPixelShader9 *shader = nullptr;
  ASSERT_EQ(device->CreatePixelShader(words, &shader), D3D_OK);
  UINT size = 0;
  // A null buffer asks for the size alone. It is in bytes: version, instruction, destination,
  // source and end token make 5 words, or 20 bytes.
  ASSERT_EQ(shader->GetFunction(nullptr, &size), D3D_OK);
  EXPECT_EQ(size, 5u * 4u);
  std::vector<DWORD> back(size / 4);
  ASSERT_EQ(shader->GetFunction(back.data(), &size), D3D_OK);
  EXPECT_EQ(back[0], words[0]);
  EXPECT_EQ(back[4], 0x0000FFFFu);
  shader->Release();
}

// ps_1_1: tex, modifiers, shift and the [-1, 1] register clamp, co-issue and cnd.
TEST_F(D3d9Shader, PixelShader11)
{
  IDirect3DVertexShader9 *vs = passThroughVs();
  IDirect3DTexture9 *tex = twoColourTexture(0xFF804020, 0xFF20C040);
  // The clamp to 1 shows in the result: if r1 kept the value 3, the factors would be (1.5, 0.75,
  // 3) and the left half's red 0xC0 instead of 0x40. The last two instructions form a pair, one
  // writing rgb and the other alpha.
  Code ps(d3d_ps_version(1, 1));
  ps.def(0, 0.5f, 0.5f, 0.5f, 0.5f)
    .def(1, 0.5f, 0.25f, 1.0f, 1.0f)
    .op(TEX, {dst(TEXTURE, 0)})
    .op(MUL, {dst(TEMP, 1, 0xF, 0, 2), src(CONST, 0), src(CONST, 0)})   // 0.25 * 4 = 1.0
    .op(ADD, {dst(TEMP, 1, 0xF, 0, 1), src(TEMP, 1), src(CONST, 0)})    // 1.5 * 2 = 3, clamped to 1
    .op(MUL, {dst(TEMP, 1), src(TEMP, 1), src(CONST, 1)})               // 0.5, 0.25, 1, 1
    .op(MUL, {dst(TEMP, 0, 0x7), src(TEXTURE, 0), src(TEMP, 1)})
    .op(MOV, {dst(TEMP, 0, 0x8), src(INPUT, 0, WWWW, COMP)}, COISSUE); // alpha = 1 - v0.a
  IDirect3DPixelShader9 *shader = pixelShader(ps);
  device->SetVertexShader(vs);
  device->SetPixelShader(shader);
  device->SetTexture(0, tex);
  clear(0);
  drawQuad(0x40FFFFFF);
  std::vector<uint32_t> p = readBackBuffer();
  // Left texel 0x80, 0x40, 0x20 times (0.5, 0.25, 1.0); alpha 1 - 0x40/255.
  EXPECT_TRUE(near(at(p, 16, 32), 0xBF401020u, 3)) << std::hex << at(p, 16, 32);
  // Right texel 0x20, 0xC0, 0x40 times the same factors (0.5, 0.25, 1.0).
  EXPECT_TRUE(near(at(p, 48, 32), 0xBF103040u, 3)) << std::hex << at(p, 48, 32);

  // cnd picks by r0.a > 0.5; _bx2 expands 0.75 to 0.5.
  Code ps2(d3d_ps_version(1, 1));
  // r0.a is 0.75, so cnd takes c0. Half of (1, 0, 0, 0.75) is (0.5, 0, 0, 0.375), or 0x60800000;
  // picking c1 would have given blue instead of red.
  ps2.def(0, 1, 0, 0, 0.75f).def(1, 0, 0, 1, 1).def(2, 0.75f, 0.75f, 0.75f, 0.75f)
    .op(MOV, {dst(TEMP, 0), src(CONST, 0)})
    .op(CND, {dst(TEMP, 1), src(TEMP, 0, WWWW), src(CONST, 0), src(CONST, 1)})
    .op(MUL, {dst(TEMP, 0), src(TEMP, 1), src(CONST, 2, XYZW, BX2)}); // * 0.5
  IDirect3DPixelShader9 *shader2 = pixelShader(ps2);
  // The vertex shader from the first half stays bound, so only the pixel shader is exchanged.
  device->SetPixelShader(shader2);
  clear(0);
  drawQuad();
  p = readBackBuffer();
  EXPECT_TRUE(near(at(p, 32, 32), 0x60800000u, 3)) << std::hex << at(p, 32, 32);

  device->SetPixelShader(nullptr);
  device->SetVertexShader(nullptr);
  device->SetTexture(0, nullptr);
  shader->Release();
  shader2->Release();
  vs->Release();
  tex->Release();
}

// ps_1_4: texld and texcrd in phase 1, arithmetic after the phase marker.
TEST_F(D3d9Shader, PixelShader14)
{
  IDirect3DVertexShader9 *vs = passThroughVs();
  IDirect3DTexture9 *tex = twoColourTexture(0xFFFF0000, 0xFF0000FF);
  // The sampled colour and the raw coordinate both have to survive the phase marker in r0 and r1.
  // The mul leaves alpha alone, so it stays the texel's 1.0, and the add writes green without
  // touching the halved red and blue.
  Code ps(d3d_ps_version(1, 4));
  ps.def(0, 0.5f, 0.5f, 0.5f, 1.0f)
    .op(TEX, {dst(TEMP, 0), src(TEXTURE, 0)})          // texld r0, t0
    .op(TEXCOORD, {dst(TEMP, 1, 0x7), src(TEXTURE, 0)}) // texcrd r1.rgb, t0
    .op(PHASE, {})
    .op(MUL, {dst(TEMP, 0, 0x7), src(TEMP, 0), src(CONST, 0)})
    .op(ADD, {dst(TEMP, 0, 0x2), src(TEMP, 1, XXXX), src(TEMP, 0)}); // green = u
  IDirect3DPixelShader9 *shader = pixelShader(ps);
  device->SetVertexShader(vs);
  device->SetPixelShader(shader);
  device->SetTexture(0, tex);
  clear(0);
  drawQuad();
  std::vector<uint32_t> p = readBackBuffer();
  // u at the pixel centre x = 4 is 4 / 64.
  EXPECT_TRUE(near(at(p, 4, 32), 0xFF801000u, 3)) << std::hex << at(p, 4, 32);
  // At x = 60 the right texel gives blue 0.5, and green is 60 / 64 = 0.9375, or 0xEF.
  EXPECT_TRUE(near(at(p, 60, 32), 0xFF00EF80u, 3)) << std::hex << at(p, 60, 32);
  device->SetPixelShader(nullptr);
  device->SetVertexShader(nullptr);
  device->SetTexture(0, nullptr);
  shader->Release();
  vs->Release();
  tex->Release();
}

// ps_2_0 with the fixed-function vertex pipeline feeding it: dcl, texld, cmp, dp2add, constants.
TEST_F(D3d9Shader, PixelShader20WithFixedFunctionVertices)
{
  IDirect3DTexture9 *tex = twoColourTexture(0xFF00FF00, 0xFFFF00FF);
  // c0 comes from the device and c1 from the shader's own def, so both sources of constants are
  // used. If cmp took the wrong side, both halves would show c0's colour instead of the texture.
  // The dp2add then replaces alpha alone.
  Code ps(d3d_ps_version(2, 0));
  ps.dclUsage(0, 0, dst(TEXTURE, 0, 0x3))
    .dclSampler(2, 0)
    .def(1, -1.0f, 0.0f, 0.25f, 0.0f)
    .op(TEX, {dst(TEMP, 0), src(TEXTURE, 0), src(SAMPLER, 0)})
    .op(CMP, {dst(TEMP, 1), src(CONST, 1, XXXX), src(CONST, 0), src(TEMP, 0)}) // c1.x < 0: r0
    .op(DP2ADD, {dst(TEMP, 1, 0x8), src(CONST, 0), src(CONST, 0), src(CONST, 1, ZZZZ)})
    .op(MOV, {dst(COLOROUT, 0), src(TEMP, 1)});
  IDirect3DPixelShader9 *shader = pixelShader(ps);
  const float c0[4] = {0.5f, 0.25f, 0.0f, 1.0f};
  device->SetPixelShaderConstantF(0, c0, 1);
  // No vertex shader is bound, so the fixed-function pipeline supplies t0 from the quad's texture
  // coordinate.
  device->SetPixelShader(shader);
  device->SetTexture(0, tex);
  clear(0);
  drawQuad();
  std::vector<uint32_t> p = readBackBuffer();
  // alpha = 0.5*0.5 + 0.25*0.25 + 0.25 = 0.5625
  EXPECT_TRUE(near(at(p, 16, 32), 0x8F00FF00u, 3)) << std::hex << at(p, 16, 32);
  EXPECT_TRUE(near(at(p, 48, 32), 0x8FFF00FFu, 3)) << std::hex << at(p, 48, 32);
  device->SetPixelShader(nullptr);
  device->SetTexture(0, nullptr);
  shader->Release();
  tex->Release();
}

// vs_2_0: a rep loop over integer constants, mova and relative constant addressing, with a fixed-function
// pixel pipeline behind it.
TEST_F(D3d9Shader, VertexShader20LoopsAndRelativeAddressing)
{
  // Three passes add 1 to r0.x each time, and the resulting 3 becomes the address. In model 2 a
  // relative source takes two tokens: the constant with bit 13 set, then the address register with
  // its component. The MOV therefore counts three parameters in its length.
  Code vs(d3d_vs_version(2, 0));
  vs.dclUsage(D3DDECLUSAGE_POSITION, 0, dst(INPUT, 0))
    .op(DEFI, {dst(CONSTINT, 0), 3, 0, 0, 0})
    .def(10, 0, 0, 0, 0)
    .def(11, 1, 0, 0, 0)
    .op(MOV, {dst(TEMP, 0), src(CONST, 10)})
    .op(REP, {src(CONSTINT, 0)})
    .op(ADD, {dst(TEMP, 0), src(TEMP, 0), src(CONST, 11)})
    .op(ENDREP, {})
    .op(MOVA, {dst(ADDR, 0, 0x1), src(TEMP, 0, XXXX)}) // a0.x = 3
    .op(MOV, {dst(RASTOUT, 0), src(INPUT, 0)})
    // oD0 = c[a0.x + 1] = c4
    .op(MOV, {dst(ATTROUT, 0), src(CONST, 1) | (1u << 13), 0x80000000u | (3u << 28) | (0u << 16)});
  IDirect3DVertexShader9 *shader = vertexShader(vs);
  // These fill c1 to c4 with red, green, blue and yellow. Yellow means c4 was read; a loop one
  // pass short would read c3 and give blue, and an ignored address c1 and red.
  const float colours[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  device->SetVertexShaderConstantF(1, &colours[0][0], 4);
  device->SetVertexShader(shader);
  // With no pixel shader, stage 0 is told to output the vertex colour, which is what the shader
  // wrote to oD0.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  clear(0);
  drawQuad();
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 32, 32), 0xFFFFFF00u);
  device->SetVertexShader(nullptr);
  shader->Release();
}

// Instanced geometry placed by a vertex shader from per-instance data in stream 1.
TEST_F(D3d9Shader, InstancingWithAVertexShader)
{
  struct Geometry {
    float x, y;
  };
  struct Instance {
    float offset[2];
    D3DCOLOR color;
  };
  // Stream 0 holds the corner and stream 1 the offset and colour. The colour starts at byte 8,
  // after the two floats of the offset, so the offsets here must follow the layout of Instance.
  const D3DVERTEXELEMENT9 decl[] = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITION, 0},
                                    {1, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                    {1, 8, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                    D3DDECL_END()};
  // The position has just x and y, so r0 starts as (0, 0, 0.5, 1) to supply depth and w, and the
  // add writes xy only. Usage TEXCOORD 1 is what ties v1 to the offset in the declaration.
  Code vs(d3d_vs_version(2, 0));
  vs.dclUsage(D3DDECLUSAGE_POSITION, 0, dst(INPUT, 0))
    .dclUsage(D3DDECLUSAGE_TEXCOORD, 1, dst(INPUT, 1))
    .dclUsage(D3DDECLUSAGE_COLOR, 0, dst(INPUT, 2))
    .def(0, 0, 0, 0.5f, 1)
    .op(MOV, {dst(TEMP, 0), src(CONST, 0)})
    .op(ADD, {dst(TEMP, 0, 0x3), src(INPUT, 0), src(INPUT, 1)})
    .op(MOV, {dst(RASTOUT, 0), src(TEMP, 0)})
    .op(MOV, {dst(ATTROUT, 0), src(INPUT, 2)});
  IDirect3DVertexShader9 *shader = vertexShader(vs);
  IDirect3DVertexDeclaration9 *vd = nullptr;
  ASSERT_EQ(device->CreateVertexDeclaration(decl, &vd), D3D_OK);
  const Geometry quad[4] = {{-1, 0}, {0, 0}, {-1, -1}, {0, -1}}; // lower-left quarter
  // An offset of 1 is half the width or height of clip space, so the four instances tile the
  // target: red lower left, green lower right, blue upper left, white upper right.
  const Instance inst[4] = {{{0, 0}, 0xFFFF0000}, {{1, 0}, 0xFF00FF00}, {{0, 1}, 0xFF0000FF}, {{1, 1}, 0xFFFFFFFF}};
  const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  IDirect3DVertexBuffer9 *geometry = nullptr, *instances = nullptr;
  IDirect3DIndexBuffer9 *ib = nullptr;
  device->CreateVertexBuffer(sizeof(quad), 0, 0, D3DPOOL_MANAGED, &geometry, nullptr);
  device->CreateVertexBuffer(sizeof(inst), 0, 0, D3DPOOL_MANAGED, &instances, nullptr);
  device->CreateIndexBuffer(sizeof(idx), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr);
  void *data;
  geometry->Lock(0, 0, &data, 0);
  std::memcpy(data, quad, sizeof(quad));
  geometry->Unlock();
  instances->Lock(0, 0, &data, 0);
  std::memcpy(data, inst, sizeof(inst));
  instances->Unlock();
  ib->Lock(0, 0, &data, 0);
  std::memcpy(data, idx, sizeof(idx));
  ib->Unlock();
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetVertexShader(shader);
  device->SetVertexDeclaration(vd);
  device->SetStreamSource(0, geometry, 0, sizeof(Geometry));
  device->SetStreamSource(1, instances, 0, sizeof(Instance));
  // Stream 0 carries the indexed geometry and asks for four instances; stream 1 moves on by one
  // element per instance. The draw call itself describes a single quad of 4 vertices and 2
  // triangles.
  device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 4);
  device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1);
  device->SetIndices(ib);
  clear(0);
  ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_RGB(at(p, 16, 48), 0xFFFF0000u);
  EXPECT_RGB(at(p, 48, 48), 0xFF00FF00u);
  EXPECT_RGB(at(p, 16, 16), 0xFF0000FFu);
  EXPECT_RGB(at(p, 48, 16), 0xFFFFFFFFu);
  // Put the frequencies back to 1, or later draws on this device would still be treated as
  // instanced.
  device->SetStreamSourceFreq(0, 1);
  device->SetStreamSourceFreq(1, 1);
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetStreamSource(1, nullptr, 0, 0);
  device->SetIndices(nullptr);
  device->SetVertexShader(nullptr);
  device->SetVertexDeclaration(nullptr);
  geometry->Release();
  instances->Release();
  ib->Release();
  vd->Release();
  shader->Release();
}

// The same byte code twice shares its translation; fog and alpha test still apply to shader output.
TEST_F(D3d9Shader, AlphaTestAppliesToShaderOutput)
{
  Code ps(d3d_ps_version(2, 0));
  // Alpha 0.25 is about 0x40 in eight bits, which lies between the two references used below, 0x80
  // and 0x10.
  ps.def(0, 1, 0, 0, 0.25f).op(MOV, {dst(COLOROUT, 0), src(CONST, 0)});
  IDirect3DPixelShader9 *shader = pixelShader(ps);
  device->SetPixelShader(shader);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  device->SetRenderState(D3DRS_ALPHAREF, 0x80);
  clear(0xFF00FF00);
  drawQuad();
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 32, 32), 0xFF00FF00u); // 0.25 fails "greater than 0x80"
  // No clear in between: the pixel is still the green that the rejected draw left, so the change
  // to red comes from this draw. Blending is not enabled here, so the shader's alpha is stored as
  // it is.
  device->SetRenderState(D3DRS_ALPHAREF, 0x10);
  drawQuad();
  p = readBackBuffer();
  EXPECT_COLOR(at(p, 32, 32), 0x40FF0000u);
  device->SetPixelShader(nullptr);
  shader->Release();
}

// ps_1_1 texbem: the bump map's du/dv, through the stage's bump matrix, moves the next stage's coordinates.
TEST_F(D3d9Shader, TexbemOffsetsTheNextStage)
{
  IDirect3DTexture9 *bump = nullptr;
  ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &bump, nullptr), D3D_OK);
  D3DLOCKED_RECT lr;
  bump->LockRect(0, &lr, nullptr, 0);
  static_cast<uint8_t *>(lr.pBits)[0] = 0x40; // du = 0.5
  static_cast<uint8_t *>(lr.pBits)[1] = 0x00;
  bump->UnlockRect(0);
  IDirect3DTexture9 *colour = twoColourTexture(0xFFFF0000, 0xFF00FF00);
  // twoColourTexture sets up sampler 0, but the colour texture is read in stage 1.
  device->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTexture(0, bump);
  device->SetTexture(1, colour);
  // The quad has one coordinate set, so stage 1 is pointed at set 0 as well.
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  Code ps(d3d_ps_version(1, 1));
  // t0 must be sampled before texbem, which takes its offset from it.
  ps.op(TEX, {dst(TEXTURE, 0)}).op(TEXBEM, {dst(TEXTURE, 1), src(TEXTURE, 0)}).op(MOV, {dst(TEMP, 0), src(TEXTURE, 1)});
  IDirect3DPixelShader9 *shader = pixelShader(ps);
  device->SetPixelShader(shader);
  // Pixel x = 8 has u = 0.125. With a matrix entry of 0 it stays in the red left half; with 1 it
  // moves by du to about 0.625, in the green right half.
  for (float m00 : {0.0f, 1.0f}) {
    DWORD bits;
    std::memcpy(&bits, &m00, 4);
    // Texture stage states are DWORDs, so a float state is passed as its bit pattern, not
    // converted to an integer.
    device->SetTextureStageState(1, D3DTSS_BUMPENVMAT00, bits);
    clear(0);
    drawQuad();
    std::vector<uint32_t> p = readBackBuffer();
    EXPECT_COLOR(at(p, 8, 32), m00 == 0.0f ? 0xFFFF0000u : 0xFF00FF00u) << m00;
  }
  // texbeml: the third channel (1 for V8U8, which has none) through scale 0.5 and offset 0.25.
  Code psl(d3d_ps_version(1, 1));
  // The matrix entry is still 1 from the last pass of the loop, so the pixel is again taken from
  // the green half. Its brightness factor is 1 * 0.5 + 0.25 = 0.75, and 0.75 * 255 is 0xBF; alpha
  // stays at full.
  psl.op(TEX, {dst(TEXTURE, 0)})
    .op(TEXBEML, {dst(TEXTURE, 1), src(TEXTURE, 0)})
    .op(MOV, {dst(TEMP, 0), src(TEXTURE, 1)});
  IDirect3DPixelShader9 *luminance = pixelShader(psl);
  device->SetPixelShader(luminance);
  float scale = 0.5f, offset = 0.25f;
  DWORD bits;
  std::memcpy(&bits, &scale, 4);
  device->SetTextureStageState(1, D3DTSS_BUMPENVLSCALE, bits);
  std::memcpy(&bits, &offset, 4);
  device->SetTextureStageState(1, D3DTSS_BUMPENVLOFFSET, bits);
  clear(0);
  drawQuad();
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 8, 32), 0xFF00BF00u); // green at 0.75
  device->SetPixelShader(nullptr);
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  luminance->Release();
  shader->Release();
  bump->Release();
  colour->Release();
}

// ps_1_1 texm3x3pad/texm3x3tex: a normal from stage 0 through the matrix in coordinates 1..3 picks a cube face.
TEST_F(D3d9Shader, Texm3x3SamplesTheCubeAlongTheTransformedNormal)
{
  // Equal halves make the normal the same everywhere. Since it is close to (0, 0, 1), its product
  // with a matrix row is roughly the third number of that row.
  IDirect3DTexture9 *normal = twoColourTexture(0xFF8080FF, 0xFF8080FF); // (0, 0, 1) after _bx2
  IDirect3DCubeTexture9 *cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  // In the order of the cube faces: +X, -X, +Y, -Y, +Z, -Z. A face is a single texel, so the
  // colour read tells which face was chosen and nothing else matters.
  const uint32_t faceColours[6] = {0xFFFF0000, 0xFF800000, 0xFF00FF00, 0xFF008000, 0xFF0000FF, 0xFF000080};
  for (UINT f = 0; f < 6; f++) {
    D3DLOCKED_RECT lr;
    cube->LockRect(D3DCUBEMAP_FACES(f), 0, &lr, nullptr, 0);
    *static_cast<uint32_t *>(lr.pBits) = faceColours[f];
    cube->UnlockRect(D3DCUBEMAP_FACES(f), 0);
  }
  Code ps(d3d_ps_version(1, 1));
  // The two pads work out the x and y of the direction from t1 and t2. The last instruction adds z
  // from t3 and samples the texture of its own stage, which is why the cube is bound to stage 3.
  ps.op(TEX, {dst(TEXTURE, 0)})
    .op(TEXM3x3PAD, {dst(TEXTURE, 1), src(TEXTURE, 0, XYZW, BX2)})
    .op(TEXM3x3PAD, {dst(TEXTURE, 2), src(TEXTURE, 0, XYZW, BX2)})
    .op(TEXM3x3TEX, {dst(TEXTURE, 3), src(TEXTURE, 0, XYZW, BX2)})
    .op(MOV, {dst(TEMP, 0), src(TEXTURE, 3)});
  IDirect3DPixelShader9 *shader = pixelShader(ps);
  device->SetPixelShader(shader);
  device->SetTexture(0, normal);
  device->SetTexture(3, cube);
  // The order and sizes must match the vertex format set below: a screen position with rhw, then
  // one coordinate set of two floats and three sets of three.
  struct Vertex {
    float x, y, z, rhw;
    float t0[2], t1[3], t2[3], t3[3];
  };
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX4 | d3dfvf_texcoordsize3(1) | d3dfvf_texcoordsize3(2) |
                 d3dfvf_texcoordsize3(3));
  struct Case {
    float rows[3][3];
    uint32_t expected;
  };
  // The third column of the rows is the direction. The second case has 1 in the first row, giving
  // (1, 0, 0) and face 0; the third has -1 in the second row, giving (0, -1, 0) and face 3.
  const Case cases[] = {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, faceColours[4]},   // +Z
                        {{{0, 0, 1}, {0, 0, 0}, {0, 0, 0}}, faceColours[0]},   // +X
                        {{{0, 0, 0}, {0, 0, -1}, {0, 0, 0}}, faceColours[3]}}; // -Y
  for (const Case &c : cases) {
    Vertex v[3];
    const float corners[3][2] = {{0, 0}, {64, 0}, {0, 64}};
    // All three corners carry the same rows, so interpolation leaves the matrix constant over the
    // triangle.
    for (int i = 0; i < 3; i++) {
      v[i] = {corners[i][0], corners[i][1], 0.5f, 1.0f, {0.5f, 0.5f}, {}, {}, {}};
      std::memcpy(v[i].t1, c.rows[0], 12);
      std::memcpy(v[i].t2, c.rows[1], 12);
      std::memcpy(v[i].t3, c.rows[2], 12);
    }
    clear(0);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex)), D3D_OK);
    std::vector<uint32_t> p = readBackBuffer();
    EXPECT_COLOR(at(p, 10, 10), c.expected);
  }
  device->SetPixelShader(nullptr);
  device->SetTexture(0, nullptr);
  device->SetTexture(3, nullptr);
  shader->Release();
  normal->Release();
  cube->Release();
}

// vs_1_1 without dcl, as Direct3D 8 wrote it: registers name the inputs (v0 position, v5 diffuse).
TEST_F(D3d9Shader, VertexShaderWithoutDeclarationsUsesTheRegisterLayout)
{
  Code vs(d3d_vs_version(1, 1));
  vs.op(MOV, {dst(RASTOUT, 0), src(INPUT, 0)}).op(MOV, {dst(ATTROUT, 0), src(INPUT, 5)});
  IDirect3DVertexShader9 *shader = vertexShader(vs);
  device->SetVertexShader(shader);
  // Stage 0 is set for colour but not for alpha, so the check below looks at rgb.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  clear(0);
  drawQuad(0xFF20A0C0);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_RGB(at(p, 32, 32), 0xFF20A0C0u);
  device->SetVertexShader(nullptr);
  shader->Release();
}

// vs_1_1 as the token-program converter writes it: no dcl, a0.x loaded with mov, c[a0.x + n] sources
// (0xA0E42004 is c[a0.x + 4]), a negated replicated source.
TEST_F(D3d9Shader, VertexShader11RelativeConstants)
{
  // Written as raw words, so the version and the end token are part of the array. In model 1 the
  // instruction tokens carry no length, and bit 13 alone marks a source as relative to a0.x, with
  // no further token. Since a0.x is 2, the bases 4, 5 and 8 read c6, c7 and c10.
  const DWORD code[] = {
    d3d_vs_version(1, 1),
    MOV, dst(ADDR, 0, 0x1), src(CONST, 0, XXXX),                      // a0.x = c0.x = 2
    DP4, dst(RASTOUT, 0, 0x1), src(INPUT, 0), 0xA0E42004,             // oPos.x = dot(v0, c[a0.x + 4]) = c6
    DP4, dst(RASTOUT, 0, 0x2), src(INPUT, 0), src(CONST, 5) | (1u << 13), // c7
    MOV, dst(RASTOUT, 0, 0xC), src(INPUT, 0),
    RCP, dst(TEMP, 1, 0x8), src(CONST, 1, XXXX, NEG),                 // r1.w = 1 / -c1.x = 2
    MUL, dst(ATTROUT, 0), src(CONST, 8) | (1u << 13), src(TEMP, 1, WWWW), // c10 * 2
    0x0000FFFF};
  IDirect3DVertexShader9 *shader = nullptr;
  ASSERT_EQ(device->CreateVertexShader(code, &shader), D3D_OK);
  // c0.x has a fraction on purpose of the check: 2.2 has to become address 2.
  const float c0[4] = {2.2f, 0, 0, 0}, c1[4] = {-0.5f, 0, 0, 0};
  // x becomes 0.5 * x + 0.5 * w, which maps -1..1 to 0..1, while y passes through unchanged.
  const float rows[2][4] = {{0.5f, 0, 0, 0.5f}, {0, 1, 0, 0}}; // x squeezed into the right half
  const float c10[4] = {0.25f, 0.5f, 0.0f, 0.5f};
  device->SetVertexShaderConstantF(0, c0, 1);
  device->SetVertexShaderConstantF(1, c1, 1);
  device->SetVertexShaderConstantF(6, &rows[0][0], 2);
  device->SetVertexShaderConstantF(10, c10, 1);
  device->SetVertexShader(shader);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  clear(0);
  drawQuad();
  std::vector<uint32_t> p = readBackBuffer();
  // c10 * 2 is (0.5, 1, 0, 1). The pixel at x = 16 lies outside the squeezed quad and keeps the
  // clear value.
  EXPECT_COLOR(at(p, 48, 32), 0xFF80FF00u);
  EXPECT_COLOR(at(p, 16, 32), 0x00000000u);
  device->SetVertexShader(nullptr);
  shader->Release();
}

// With a vertex shader, user clip planes are given in clip space.
TEST_F(D3d9Shader, ClipPlanesInClipSpaceWithAShader)
{
  IDirect3DVertexShader9 *vs = passThroughVs();
  // A point is kept where its dot product with the plane is not negative. Row 16 lies at y = 0.5
  // and gives -0.5, so it is cut; row 48 lies at y = -0.5 and gives 0.5. The shader's identity
  // matrix leaves the positions as they are, so these are clip-space values.
  const float plane[4] = {0, -1, 0, 0}; // keeps y <= 0: the lower half of the screen
  device->SetClipPlane(0, plane);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
  device->SetVertexShader(vs);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  clear(0xFF000000);
  drawQuad(0xFFFFFFFF);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 32, 16), 0xFF000000u);
  EXPECT_COLOR(at(p, 32, 48), 0xFFFFFFFFu);
  device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  device->SetVertexShader(nullptr);
  vs->Release();
}

// ps_1_4 dependent read: phase 1 computes coordinates into r1 (texcrd, then shifted); phase 2 samples through them.
TEST_F(D3d9Shader, PixelShader14DependentRead)
{
  IDirect3DVertexShader9 *vs = passThroughVs();
  IDirect3DTexture9 *tex = twoColourTexture(0xFFFF0000, 0xFF0000FF);
  // Adding 0.5 takes u past 1 on the right half of the quad; clamping keeps it on the right texel
  // there instead of wrapping round to the left one.
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  Code ps(d3d_ps_version(1, 4));
  // The add has mask 0x1, so it moves u and leaves v as texcrd delivered it. If phase 2 sampled
  // with the unshifted coordinate, the tested pixel would be red.
  ps.def(0, 0.5f, 0.0f, 0.0f, 0.0f)
    .op(TEXCOORD, {dst(TEMP, 1, 0x7), src(TEXTURE, 0)})      // texcrd r1.rgb, t0
    .op(ADD, {dst(TEMP, 1, 0x1), src(TEMP, 1), src(CONST, 0)}) // u + 0.5
    .op(PHASE, {})
    .op(TEX, {dst(TEMP, 0), src(TEMP, 1)}); // texld r0, r1
  IDirect3DPixelShader9 *shader = pixelShader(ps);
  device->SetVertexShader(vs);
  device->SetPixelShader(shader);
  device->SetTexture(0, tex);
  clear(0);
  drawQuad();
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 8, 32), 0xFF0000FFu); // u 0.125 moved to 0.625: the right texel
  device->SetPixelShader(nullptr);
  device->SetVertexShader(nullptr);
  device->SetTexture(0, nullptr);
  shader->Release();
  vs->Release();
  tex->Release();
}

// Flat shading holds for shader colours too: the triangle's first vertex colours all of it.
TEST_F(D3d9Shader, FlatShadingAppliesToShaderColours)
{
  IDirect3DVertexShader9 *vs = passThroughVs();
  Code ps(d3d_ps_version(1, 1));
  // The shader returns v0 directly, so the picture shows how the colour was carried across the
  // triangle.
  ps.op(MOV, {dst(TEMP, 0), src(INPUT, 0)});
  IDirect3DPixelShader9 *shader = pixelShader(ps);
  device->SetVertexShader(vs);
  device->SetPixelShader(shader);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  // Three different corner colours, so any interpolation would mix green or blue into the pixels
  // tested.
  const TexVertex v[3] = {{-1, 1, 0.5f, 0xFFFF0000, 0, 0}, {1, 1, 0.5f, 0xFF00FF00, 1, 0}, {-1, -1, 0.5f, 0xFF0000FF, 0, 1}};
  device->SetFVF(kTexFvf);
  clear(0);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(TexVertex)), D3D_OK);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 10, 10), 0xFFFF0000u);
  // Both points lie inside the triangle, as x + y stays below 64. The second is much nearer the
  // green corner, yet has to be the same pure red.
  EXPECT_COLOR(at(p, 40, 10), 0xFFFF0000u);
  device->SetPixelShader(nullptr);
  device->SetVertexShader(nullptr);
  shader->Release();
  vs->Release();
}
