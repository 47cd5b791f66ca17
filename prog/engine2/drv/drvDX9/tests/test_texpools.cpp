// Texture pools: pooled DDS creation takes a free entry, a full pool creates normally, destroying gives
// the entry back, and a device reset refills the entries from their staging copies.
#include "texFixture.h"

#include <ddsFixture.h>

namespace
{
// Builds a one-level 32-bit DDS file with each byte set to fill. For size 16 and fill 0x40 that is
// 1024 bytes of data and texels of 0x40404040, so channel order cannot affect a comparison.
std::vector<uint8_t> argb_file(int size, uint8_t fill)
{
  DdsFields f;
  f.width = f.height = uint32_t(size);
  f.bits = 32;
  f.aMask = 0xFF000000;
  f.rMask = 0xFF0000;
  f.gMask = 0xFF00;
  f.bMask = 0xFF;
  return dds_file(f, std::vector<uint8_t>(size_t(size * size * 4), fill));
}
BaseTexture *pooled(const std::vector<uint8_t> &file)
{
  return Driver3d::create_dds_tex(file.data(), int(file.size()), TEXCF_POOLED, 0, 0, "lightmap");
}
} // namespace

using DriverTexPools = TextureTest;

TEST_F(DriverTexPools, PoolHandsOutItsEntriesThenCreationGoesOnNormally)
{
  // This format is refused for pools, while the next call shows that an accepted name may be in
  // lower case.
  EXPECT_FALSE(Driver3d::add_texture_pool(16, 16, 1, "R5G6B5", 2));
  ASSERT_TRUE(Driver3d::add_texture_pool(16, 16, 1, "a8r8g8b8", 2));
  const std::vector<uint8_t> file = argb_file(16, 0x40);
  // The pool has two entries, so a and b take them and c is created with a texture of its own.
  BaseTexture *a = pooled(file), *b = pooled(file), *c = pooled(file);
  ASSERT_TRUE(a && b && c) << Driver3d::get_last_error();
  EXPECT_TRUE(obj(a)->poolEntry && obj(b)->poolEntry);
  EXPECT_FALSE(obj(c)->poolEntry);
  BaseTexture *unpooled = Driver3d::create_dds_tex(file.data(), int(file.size()), TEXCF_POOLED | TEXCF_NOPOOL, 0, 0, "x");
  EXPECT_FALSE(obj(unpooled)->poolEntry);
  // Both pointers are kept before a is destroyed, because a must not be read afterwards.
  TexturePoolEntry *entry = obj(a)->poolEntry;
  IDirect3DTexture9 *entryTex = obj(a)->texture;
  a->destroy();
  // The entry a gave back is the one free entry, so d must get it together with its existing
  // texture.
  BaseTexture *d = pooled(file);
  EXPECT_EQ(obj(d)->poolEntry, entry);
  EXPECT_EQ(obj(d)->texture, entryTex);
  // Shrinking gives up only free entries.
  ASSERT_TRUE(Driver3d::add_texture_pool(16, 16, 1, "A8R8G8B8", 0));
  // b and d hold both entries at this point, so d keeps its texture although the pool was asked to
  // shrink to 0.
  EXPECT_EQ(obj(d)->texture, entryTex);
  for (BaseTexture *t : {b, c, d, unpooled})
    t->destroy();
}

TEST_F(DriverTexPools, ResetRefillsPooledTexturesFromTheirCopies)
{
  // A level count of 0 stands for the full chain, which matches the file's four levels: 8, 4, 2
  // and 1.
  ASSERT_TRUE(Driver3d::add_texture_pool(8, 8, 0, "A8R8G8B8", 1));
  const std::vector<uint8_t> file = [] {
    DdsFields f;
    f.width = f.height = 8;
    f.mips = 4;
    f.bits = 32;
    f.aMask = 0xFF000000;
    f.rMask = 0xFF0000;
    f.gMask = 0xFF00;
    f.bMask = 0xFF;
    // The four levels hold 64 + 16 + 4 + 1 = 85 texels, 340 bytes in all.
    return dds_file(f, std::vector<uint8_t>(size_t((64 + 16 + 4 + 1) * 4), 0x7C));
  }();
  BaseTexture *t = pooled(file);
  ASSERT_TRUE(t && obj(t)->poolEntry) << Driver3d::get_last_error();
  BaseTexture *target = Driver3d::create_tex(nullptr, 8, 8, TEXCF_RTARGET, 1, "rt");
  ASSERT_TRUE(target);

  d3d9_make_device_lost(Driver3d::get_device());
  bool canReset;
  Driver3d::is_device_lost(&canReset);
  ASSERT_TRUE(Driver3d::reset_device()) << Driver3d::get_last_error();
  ASSERT_TRUE(obj(t)->texture);
  // settex() binds d3dTex, so after the reset it has to name the same texture as the typed
  // pointer.
  EXPECT_EQ(obj(t)->d3dTex, obj(t)->texture);
  EXPECT_TRUE(obj(target)->texture);

  // The refilled pool texture shows the same image: copy it into the render target and read that back.
  IDirect3DSurface9 *src = nullptr, *dst = nullptr;
  ASSERT_EQ(obj(t)->texture->GetSurfaceLevel(0, &src), D3D_OK);
  ASSERT_EQ(obj(target)->texture->GetSurfaceLevel(0, &dst), D3D_OK);
  // The copy is needed because getTex32() reads render targets only.
  EXPECT_EQ(Driver3d::get_device()->StretchRect(src, nullptr, dst, nullptr, D3DTEXF_NONE), D3D_OK);
  src->Release();
  dst->Release();
  uint32_t px[1] = {};
  // One texel at (4, 4), with a row pitch of 4 bytes.
  ASSERT_TRUE(obj(target)->getTex32(reinterpret_cast<uint8_t *>(px), 4, 4, 4, 1, 1, 0));
  EXPECT_TRUE(near_rgb(px[0], 0x7C7C7C7C)) << std::hex << px[0];
  target->destroy();
  t->destroy();
}
