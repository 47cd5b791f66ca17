// Tile tests on the headless driver: small DXT textures and a land with 4 x 4 tiles of each kind.
#pragma once
#include "landFixture.h"
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <dxtCompress/mvu_dxtCompress.h>
#include <texWriters.h>
#include <testing/mvu_headlessDriver.h>

// levels 0: the full chain.
inline std::vector<uint8_t> dds(int mode, uint8_t fill, int levels = 1)
{
  std::vector<uint8_t> pixels(4 * 4 * 4, fill);
  return dds_dxt_bytes(mode, pixels.data(), 4, 4, levels);
}

class LandTiles : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(open_headless_driver("land"))
      << Driver3d::get_last_error();
  }
  void TearDown() override
  {
    for (BaseTexture *t : textures)
      t->destroy();
    Driver3d::release_driver();
  }

  Tex *texture(uint32_t format)
  {
    BaseTexture *t = Driver3d::create_tex(nullptr, 4, 4, format, 1, "tile");
    EXPECT_NE(t, nullptr) << Driver3d::get_last_error();
    textures.push_back(t);
    return static_cast<Tex *>(t);
  }

  // 4 x 4 tiles of each kind; detail tile i carries the indexes 0x0i0i0i0i.
  static Lnd1Land tiled_land()
  {
    Lnd1Land land = ramp_land(16, 16);
    land.colorTilesX = land.colorTilesZ = 4;
    land.detailTilesX = land.detailTilesZ = 4;
    for (int i = 0; i < 16; i++)
    {
      land.colorTiles.push_back({dds(DXT_MODE_DXT1, uint8_t(i * 16)), dds(DXT_MODE_DXT5, 0x80)});
      land.detailTiles.push_back({uint32_t(i) * 0x01010101u, dds(DXT_MODE_DXT1, 0x40)});
    }
    return land;
  }

  std::vector<BaseTexture *> textures;
};
