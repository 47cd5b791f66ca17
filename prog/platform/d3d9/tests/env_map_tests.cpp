// What the game's environment effects ask of the device: cube faces drawn as render targets and sampled in
// Direct3D's orientation, and the fixed-function darkening decal of the car shadows.
#include "d3d9_geometry.h"
#include "d3d9_test_fixture.h"

#include <cstring>

namespace {

class D3d9EnvMap : public D3d9Test {
protected:
  void SetUp() override
  {
    D3d9Test::SetUp();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  }

  IDirect3DTexture9 *texture2x1(uint32_t left, uint32_t right)
  {
    IDirect3DTexture9 *t = nullptr;
    EXPECT_EQ(device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    std::memcpy(lr.pBits, &left, 4);
    std::memcpy(static_cast<uint8_t *>(lr.pBits) + 4, &right, 4);
    t->UnlockRect(0);
    return t;
  }
};

uint32_t top_colour(UINT face) { return 0xFF000000u | (40u * face + 20u) << 16 | 0xC0u; }
uint32_t bottom_colour(UINT face) { return 0xFF000000u | (40u * face + 20u) << 8 | 0x30u; }

}

// Each face of a render-target cube gets its own top and bottom half; sampling a direction above and below each
// face's centre finds them where Direct3D puts them (the up axes +Y, +Y, -Z, +Z, +Y, +Y).
TEST_F(D3d9EnvMap, CubeRenderTargetFacesSampleBackInDirect3DOrientation)
{
  IDirect3DCubeTexture9 *cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr),
            D3D_OK);
  IDirect3DSurface9 *backBuffer = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetFVF(kScreenFvf);
  for (UINT f = 0; f < 6; f++) {
    IDirect3DSurface9 *face = nullptr;
    ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(f), 0, &face), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, face), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, bottom_colour(f), 1.0f, 0), D3D_OK);
    auto top = screen_quad(0, 0, 16, 8, top_colour(f));
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, top.data(), sizeof(ScreenVertex)), D3D_OK);
    face->Release();
  }
  device->SetRenderTarget(0, backBuffer);

  struct CubeVertex {
    float x, y, z, rhw;
    float s, t, r;
  };
  struct Probe {
    UINT face;
    float forward[3], up[3];
  };
  const Probe probes[] = {
    {0, {1, 0, 0}, {0, 1, 0}},  {1, {-1, 0, 0}, {0, 1, 0}}, {2, {0, 1, 0}, {0, 0, -1}},
    {3, {0, -1, 0}, {0, 0, 1}}, {4, {0, 0, 1}, {0, 1, 0}},  {5, {0, 0, -1}, {0, 1, 0}},
  };
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | d3dfvf_texcoordsize3(0));
  device->SetTexture(0, cube);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  for (const Probe &pr : probes)
    for (float side : {0.5f, -0.5f}) {
      float dir[3];
      for (int i = 0; i < 3; i++)
        dir[i] = pr.forward[i] + side * pr.up[i];
      CubeVertex v[3];
      const float corners[3][2] = {{0, 0}, {64, 0}, {0, 64}};
      for (int i = 0; i < 3; i++)
        v[i] = {corners[i][0], corners[i][1], 0.5f, 1.0f, dir[0], dir[1], dir[2]};
      clear(0);
      ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(CubeVertex)), D3D_OK);
      std::vector<uint32_t> p = readBackBuffer();
      EXPECT_COLOR(at(p, 10, 10), side > 0 ? top_colour(pr.face) : bottom_colour(pr.face))
        << "face " << pr.face << (side > 0 ? " above" : " below") << " the centre";
    }
  device->SetTexture(0, nullptr);
  backBuffer->Release();
  cube->Release();
}

// The shadow decal's state: position and two coordinate sets in 28 bytes (format 0x302), stage 0 the shadow
// texture, stage 1 times the fade texture, a zero / one-minus-source-colour blend that darkens what lies below,
// and an alpha test that drops the shadow texture's empty texels.
TEST_F(D3d9EnvMap, ShadowDecalDarkensThroughTwoStagesAndDropsEmptyTexels)
{
  struct ShadowVertex {
    float x, y, z;
    float u0, v0, u1, v1;
  };
  static_assert(sizeof(ShadowVertex) == 28);
  // Left half of the shadow: alpha 255, colour 0.5; right half: alpha 0. The fade texture's left texel is
  // white, its right one half grey.
  IDirect3DTexture9 *shadow = texture2x1(0xFF808080u, 0x00808080u);
  IDirect3DTexture9 *fade = texture2x1(0xFFFFFFFFu, 0xFF808080u);
  clear(0xFFFFFFFFu);
  D3DMATRIX id = identity_matrix();
  device->SetTransform(D3DTS_WORLD, &id);
  device->SetTransform(D3DTS_VIEW, &id);
  device->SetTransform(D3DTS_PROJECTION, &id);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  ASSERT_EQ(device->SetFVF(0x302), D3D_OK);
  for (DWORD s = 0; s < 2; s++) {
    device->SetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, s);
    device->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  }
  ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 4), D3D_OK);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  device->SetRenderState(D3DRS_ALPHAREF, 0);
  device->SetTexture(0, shadow);
  device->SetTexture(1, fade);
  // The screen's left half takes the shadow's left texel, its top half the fade's left texel.
  const ShadowVertex quad[6] = {
    {-1, 1, 0.5f, 0, 0, 0, 0}, {1, 1, 0.5f, 1, 0, 0, 0},   {-1, -1, 0.5f, 0, 0, 1, 0},
    {-1, -1, 0.5f, 0, 0, 1, 0}, {1, 1, 0.5f, 1, 0, 0, 0}, {1, -1, 0.5f, 1, 0, 1, 0},
  };
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(ShadowVertex)), D3D_OK);
  std::vector<uint32_t> p = readBackBuffer();
  struct Expect {
    UINT x, y;
    uint32_t rgb;
  };
  // Full shadow: white x (1 - 0.5); faded by half: white x (1 - 0.25); empty texels leave white.
  const Expect cases[] = {{8, 8, 0xFF7F7F7Fu}, {8, 56, 0xFFBFBFBFu}, {56, 8, 0xFFFFFFFFu}, {56, 56, 0xFFFFFFFFu}};
  for (const Expect &e : cases)
    EXPECT_RGB(at(p, e.x, e.y), e.rgb) << "at " << e.x << "," << e.y;
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  shadow->Release();
  fade->Release();
}
