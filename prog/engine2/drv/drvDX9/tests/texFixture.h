// A started driver for the texture tests, with helpers that read texture levels back.
#pragma once
#include "../drvTex_local.h"
#include "drvFixture.h"

class TextureTest : public DriverTest
{
protected:
  void SetUp() override
  {
    DriverTest::SetUp();
    ASSERT_TRUE(start()) << lastError;
  }
  static TexObj *obj(BaseTexture *t) { return static_cast<TexObj *>(static_cast<Tex *>(t)); }
  static CubeTexObj *cube(BaseTexture *t) { return static_cast<CubeTexObj *>(static_cast<CubeTex *>(t)); }
  static D3DSURFACE_DESC level_desc(BaseTexture *t, int level)
  {
    D3DSURFACE_DESC d = {};
    obj(t)->texture->GetLevelDesc(UINT(level), &d);
    return d;
  }
  // The 32-bit texels of a lockable A8R8G8B8 level.
  static std::vector<uint32_t> texels(BaseTexture *t, int level)
  {
    D3DSURFACE_DESC d = level_desc(t, level);
    std::vector<uint32_t> out(size_t(d.Width) * d.Height);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(obj(t)->texture->LockRect(UINT(level), &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < d.Height; y++)
      memcpy(&out[y * d.Width], static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch, d.Width * 4);
    obj(t)->texture->UnlockRect(UINT(level));
    return out;
  }
};
