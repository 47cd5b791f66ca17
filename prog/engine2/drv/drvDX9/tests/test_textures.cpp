// Driver textures: sizes and formats from flags, uploads and read-back, render targets across a device
// reset, the RGBA lock of DXT data, and what destroying a bound texture does.
#include "texFixture.h"

#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_files.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

namespace
{
// The image comes from main_allocator, and the caller frees it there. With a width or height of 0
// the loop does not run and the image has no pixels.
TexImage32 *make_image(int w, int h, uint32_t fill)
{
  TexImage32 *im = alloc_image32(w, h, main_allocator);
  auto *p = reinterpret_cast<uint32_t *>(im->pixels());
  for (int i = 0; i < w * h; i++)
    p[i] = fill;
  return im;
}
} // namespace

using DriverTextures = TextureTest;

TEST_F(DriverTextures, ImageOfOddSizeIsRescaledIntoARoundedTextureAndTheCallersImageStays)
{
  // A single colour survives both rescaling and mip averaging unchanged, so the texels below can
  // be compared exactly.
  TexImage32 *im = make_image(300, 200, 0xFF204080);
  // Sizes of 0 take the image's own size: 300 and 200 both round to 256, and 256 down to 1 makes
  // nine levels.
  BaseTexture *t = Driver3d::create_tex(im, 0, 0, TEXFMT_A8R8G8B8, 0, "odd");
  ASSERT_TRUE(t) << Driver3d::get_last_error();
  TextureInfo info;
  ASSERT_TRUE(obj(t)->getinfo(&info, 0));
  EXPECT_EQ(info.width, 256);
  EXPECT_EQ(info.height, 256);
  EXPECT_EQ(t->level_count(), 9);
  // The rescale must work on a copy: the caller's image keeps its size and its last pixel.
  EXPECT_EQ(im->width, 300);
  EXPECT_EQ(im->height, 200);
  EXPECT_EQ(reinterpret_cast<uint32_t *>(im->pixels())[300 * 200 - 1], 0xFF204080u);
  EXPECT_EQ(texels(t, 0)[0], 0xFF204080u);
  EXPECT_EQ(texels(t, 8)[0], 0xFF204080u); // lower levels generated
  t->destroy();
  main_allocator->free(im);
}

// A file can describe an image with no pixels; it makes no texture instead of a fatal rescale.
TEST_F(DriverTextures, ImageWithoutPixelsMakesNoTexture)
{
  // A zero in either direction, or in both, counts as an image without pixels.
  for (const auto &[w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{0, 0}})
  {
    TexImage32 *im = make_image(w, h, 0);
    EXPECT_FALSE(Driver3d::create_tex(im, 0, 0, TEXFMT_A8R8G8B8, 0, "empty")) << w << "x" << h;
    EXPECT_NE(strstr(Driver3d::get_last_error(), "image of"), nullptr) << Driver3d::get_last_error();
    // An explicit texture size does not help, as there is still nothing to rescale from.
    EXPECT_FALSE(Driver3d::create_tex(im, 8, 8, TEXFMT_A8R8G8B8, 0, "empty"));
    main_allocator->free(im);
  }
}

TEST_F(DriverTextures, RequestedSizesRoundToTheNearestPowerOfTwoWithMiddlesDown)
{
  // 3 lies halfway between 2 and 4 and goes down to 2. 200 is above 192, the middle of 128 and
  // 256, so it goes up; 300 is below 384 and goes down to 256.
  const int cases[][2] = {{3, 2}, {6, 4}, {12, 8}, {24, 16}, {200, 256}, {300, 256}, {1, 1}};
  for (auto &c : cases)
    EXPECT_EQ(Driver3d::round_pow2(c[0]), c[1]) << c[0];
}

TEST_F(DriverTextures, ExplicitDxt1CodeAndTypesWithoutFormats)
{
  BaseTexture *t = Driver3d::create_tex(nullptr, 64, 64, TEXFMT_DXT1, 1, "dxt");
  ASSERT_TRUE(t) << Driver3d::get_last_error();
  EXPECT_EQ(obj(t)->format, D3DFMT_DXT1);
  // A DXT1 block takes 8 bytes, which is 1 << 3.
  EXPECT_EQ(obj(t)->blockShift, 3);
  t->destroy();
  EXPECT_EQ(Driver3d::create_tex(nullptr, 64, 64, 4, 1, "none"), nullptr);
  EXPECT_EQ(lastErrorLine(), "texture format not supported");
  // With no image to take a size from, a width of 0 is an error.
  EXPECT_EQ(Driver3d::create_tex(nullptr, 0, 64, 0, 1, "nosize"), nullptr);
  EXPECT_EQ(lastErrorLine(), "create_tex: no size specified");
  // The same DXT1 flag that works for a plain texture is refused for a cube.
  EXPECT_EQ(Driver3d::create_cubetex(16, TEXFMT_DXT1, 1, "cube"), nullptr);
  EXPECT_EQ(lastErrorLine(), "CubeTexture format not supported");
}

TEST_F(DriverTextures, ResSizeCountsEveryLevelAndDxtBlocksWhole)
{
  BaseTexture *argb = Driver3d::create_tex(nullptr, 8, 8, TEXFMT_A8R8G8B8, 0, "argb");
  BaseTexture *dxt = Driver3d::create_tex(nullptr, 8, 8, TEXFMT_DXT1, 0, "dxt");
  ASSERT_TRUE(argb && dxt);
  // Levels 8x8, 4x4, 2x2 and 1x1 at four bytes a texel: 85 * 4 = 340.
  EXPECT_EQ(argb->ressize(), (64 + 16 + 4 + 1) * 4);
  // The 8x8 level has four blocks, and each smaller level still takes one whole block: 7 * 8 = 56
  // bytes.
  EXPECT_EQ(dxt->ressize(), (4 + 1 + 1 + 1) * 8);
  argb->destroy();
  dxt->destroy();
  // Stage 16 is out of range, and that is an error even when unbinding.
  EXPECT_FALSE(Driver3d::settex(16, nullptr));
  EXPECT_EQ(lastErrorLine(), "settex error");
}

TEST_F(DriverTextures, DepthMatchedTargetNeverExceedsTheDepthBuffer)
{
  BaseTexture *t = Driver3d::create_tex(nullptr, 1000, 30, TEXCF_RTARGET | TEXCF_ZBUF_RT, 1, "zrt");
  ASSERT_TRUE(t) << Driver3d::get_last_error();
  EXPECT_LE(obj(t)->width, drv.bb.depthW);
  EXPECT_LE(obj(t)->height, drv.bb.depthH);
  // 30 rounds to 32, which stays if the depth buffer is that high and otherwise drops to the next
  // power, 16.
  EXPECT_EQ(obj(t)->height, 32 <= drv.bb.depthH ? 32 : 16);
  t->destroy();
}

TEST_F(DriverTextures, AnisotropyIsKeptWithinOneAndTheDeviceMaximum)
{
  BaseTexture *t = Driver3d::create_tex(nullptr, 4, 4, 0, 1, "a");
  ASSERT_TRUE(t);
  t->setAnisotropy(0);
  EXPECT_EQ(obj(t)->s.anisotropy, 1);
  t->setAnisotropy(64);
  // The outer max keeps the value at 1 even if the device reports a maximum of 0.
  EXPECT_EQ(obj(t)->s.anisotropy, std::max(1, std::min(64, Driver3d::get_driver_desc()->maxAnisotropy)));
  t->destroy();
  // The multisampling flag is given without TEXCF_RTARGET, so creation has to drop it.
  BaseTexture *aa = Driver3d::create_tex(nullptr, 4, 4, TEXCF_RTARGET_AA, 1, "aa");
  ASSERT_TRUE(aa);
  EXPECT_FALSE(obj(aa)->flags & TEXCF_RTARGET_AA); // only render targets keep it
  aa->destroy();
}

TEST_F(DriverTextures, UploadWithMipsAveragesNeighboursAndLockimgReadsItBack)
{
  BaseTexture *t = Driver3d::create_tex(nullptr, 4, 1, TEXFMT_A8R8G8B8, 0, "row");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->level_count(), 3);
  const uint32_t px[4] = {0x00000000, 0x02020202, 0x10101010, 0x30303030};
  // A pitch of 16 bytes for four texels, into level 0; the last argument asks for the lower levels
  // to be built.
  ASSERT_TRUE(obj(t)->updateTex32(reinterpret_cast<const uint8_t *>(px), 16, 0, 1));
  // Each channel is averaged over two neighbours: 0x00 and 0x02 give 0x01, 0x10 and 0x30 give
  // 0x20.
  EXPECT_EQ(texels(t, 1), (std::vector<uint32_t>{0x01010101, 0x20202020}));
  // The second step starts from level 1: 0x01 and 0x20 add up to 33, and half of that rounds down
  // to 16, or 0x10.
  EXPECT_EQ(texels(t, 2), (std::vector<uint32_t>{0x10101010}));
  void *bits = nullptr;
  int pitch = 0;
  ASSERT_TRUE(obj(t)->lockimg(&bits, &pitch, 0));
  // The level has a single row, so comparing 16 bytes needs no regard for the pitch.
  EXPECT_EQ(memcmp(bits, px, 16), 0);
  EXPECT_TRUE(obj(t)->unlockimg());
  EXPECT_FALSE(obj(t)->lockimg(nullptr, &pitch, 0));
  EXPECT_EQ(lastErrorLine(), "NULL in lockimg");
  t->destroy();
}

TEST_F(DriverTextures, UnsupportedUploadFormatIsReportedWithItsNumber)
{
  BaseTexture *t = Driver3d::create_tex(nullptr, 4, 4, TEXFMT_DXT1, 1, "dxt");
  ASSERT_TRUE(t);
  uint8_t grey[16] = {};
  EXPECT_FALSE(obj(t)->updateTex8(grey, 4, 0, 0));
  // The number is the four-character code of D3DFMT_DXT1, with 'D' (0x44) in the lowest byte and
  // '1' (0x31) in the highest.
  EXPECT_EQ(lastErrorLine(), "Unsupported tex8 format 0x31545844");
  t->destroy();
}

TEST_F(DriverTextures, RenderTargetReadsBackWhatWasClearedAndSurvivesADeviceReset)
{
  BaseTexture *t = Driver3d::create_tex(nullptr, 32, 32, TEXCF_RTARGET, 1, "rt");
  ASSERT_TRUE(t) << Driver3d::get_last_error();
  // Clears the target, leaves it, then reads the 2x2 square at (10, 10) and returns its last
  // texel, (11, 11). It uses EXPECT throughout, because ASSERT needs a function that returns void.
  auto clear_and_read = [&](uint32_t colour) {
    EXPECT_TRUE(Driver3d::set_tex_render_target(t, 0, false)) << Driver3d::get_last_error();
    EXPECT_TRUE(Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(colour), 1.f, 0));
    EXPECT_TRUE(Driver3d::set_backbuf_render_target());
    uint32_t out[4] = {};
    EXPECT_TRUE(obj(t)->getTex32(reinterpret_cast<uint8_t *>(out), 8, 10, 10, 2, 2, 0)) << Driver3d::get_last_error();
    return out[3];
  };
  EXPECT_TRUE(near_rgb(clear_and_read(0xFF3060C0), 0xFF3060C0));

  void *bits;
  int pitch;
  ASSERT_TRUE(obj(t)->lockimg(&bits, &pitch, 0));
  // Locking a render target goes through a readback surface; its pointer is noted to see whether
  // the second lock uses it again.
  IDirect3DSurface9 *rb = obj(t)->readback;
  EXPECT_TRUE(near_rgb(static_cast<uint32_t *>(bits)[0], 0xFF3060C0));
  ASSERT_TRUE(obj(t)->unlockimg());
  ASSERT_TRUE(obj(t)->lockimg(&bits, &pitch, 0));
  EXPECT_EQ(obj(t)->readback, rb); // kept for the next lock
  ASSERT_TRUE(obj(t)->unlockimg());

  d3d9_make_device_lost(Driver3d::get_device());
  bool canReset = false;
  Driver3d::is_device_lost(&canReset);
  ASSERT_TRUE(Driver3d::reset_device()) << Driver3d::get_last_error();
  EXPECT_TRUE(obj(t)->texture);
  // The readback surface does not survive the reset and is null until it is needed again.
  EXPECT_EQ(obj(t)->readback, nullptr);
  // Another colour than before, so stale contents cannot pass for a fresh clear.
  EXPECT_TRUE(near_rgb(clear_and_read(0xFF80FF10), 0xFF80FF10));
  t->destroy();
}

TEST_F(DriverTextures, RenderTargetLockErrors)
{
  BaseTexture *t = Driver3d::create_tex(nullptr, 16, 16, TEXCF_RTARGET, 1, "rt");
  ASSERT_TRUE(t);
  // Unlocking without a lock before it is an error, not a silent success.
  EXPECT_FALSE(obj(t)->unlockimg());
  EXPECT_EQ(lastErrorLine(), "not locked");
  void *bits;
  int pitch;
  bool changed;
  // Render targets are refused by lockRectRgba(), and plain textures by getTex32() below.
  EXPECT_FALSE(obj(t)->lockRectRgba(&bits, &pitch, 0, 0, 0, &changed));
  EXPECT_EQ(lastErrorLine(), "lockRectRgba with TEXCF_RTARGET");
  BaseTexture *plain = Driver3d::create_tex(nullptr, 16, 16, TEXFMT_A8R8G8B8, 1, "plain");
  uint8_t out[16];
  EXPECT_FALSE(obj(plain)->getTex32(out, 8, 0, 0, 2, 2, 0));
  EXPECT_EQ(lastErrorLine(), "can get image of render target only");
  plain->destroy();
  t->destroy();
}

TEST_F(DriverTextures, LockRectRgbaDecodesDxt1IntoOneLevelWithAutomaticMips)
{
  BaseTexture *t = Driver3d::create_tex(nullptr, 8, 8, TEXFMT_DXT1, 0, "dxt");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->level_count(), 4);
  // Every block: c0 = c1 = pure red (0xF800), indices 3: colour 3 with alpha 0.
  D3DLOCKED_RECT lr;
  // Only level 0 is filled; the lower levels are given up by the conversion anyway.
  ASSERT_EQ(obj(t)->texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
  for (int b = 0; b < 4; b++)
  {
    // An 8x8 level is two rows of two blocks. For DXT data Pitch spans a whole row of blocks, so b
    // = 3 lands at Pitch + 8.
    uint8_t *blk = static_cast<uint8_t *>(lr.pBits) + (b / 2) * lr.Pitch + (b % 2) * 8;
    // Colours are stored low byte first, so 0x00, 0xF8 is 0xF800. As c0 is not greater than c1,
    // DXT1 uses its three-colour mode, where index 3 is the transparent entry.
    const uint8_t block[8] = {0x00, 0xF8, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
    memcpy(blk, block, 8);
  }
  obj(t)->texture->UnlockRect(0);
  void *bits;
  int pitch;
  bool changed = false;
  ASSERT_TRUE(obj(t)->lockRectRgba(&bits, &pitch, 0, 0, 0, &changed));
  EXPECT_TRUE(changed);
  // The five red bits, 0x1F, are shifted up to 0xF8 without filling the low bits. This decoder
  // keeps the red under alpha 0 instead of giving black.
  EXPECT_EQ(static_cast<uint32_t *>(bits)[0], 0x00F80000u);
  EXPECT_TRUE(obj(t)->unlockRectRgba());
  // The lock replaced the DXT1 texture by an A8R8G8B8 one with a single level, which is what
  // changed reports. Code that kept the old format or level count has to ask again.
  EXPECT_EQ(obj(t)->format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(t->level_count(), 1);
  EXPECT_TRUE(obj(t)->flags & TEXCF_AUTOMIPS);
  t->destroy();

  BaseTexture *dxt3 = Driver3d::create_tex(nullptr, 8, 8, TEXFMT_DXT3, 1, "dxt3");
  ASSERT_TRUE(dxt3);
  // Decoding covers DXT1 here; a DXT3 texture makes the lock fail.
  EXPECT_FALSE(obj(dxt3)->lockRectRgba(&bits, &pitch, 0, 0, 0, &changed));
  dxt3->destroy();
}

TEST_F(DriverTextures, DestroyingABoundTextureLeavesItsStageEmpty)
{
  BaseTexture *t = Driver3d::create_tex(nullptr, 4, 4, 0, 1, "bound");
  ASSERT_TRUE(Driver3d::settex(3, t));
  IDirect3DBaseTexture9 *bound = nullptr;
  Driver3d::get_device()->GetTexture(3, &bound);
  EXPECT_EQ(bound, obj(t)->d3dTex);
  if (bound)
    bound->Release();
  // Read before destroy(), since t is gone afterwards.
  const int slot = obj(t)->tableIndex;
  t->destroy();
  Driver3d::get_device()->GetTexture(3, &bound);
  // A destroyed texture must not stay on its stage.
  EXPECT_EQ(bound, nullptr);
  EXPECT_EQ(Driver3d::texture_table()[size_t(slot)], nullptr);
  BaseTexture *next = Driver3d::create_tex(nullptr, 4, 4, 0, 1, "next");
  EXPECT_EQ(obj(next)->tableIndex, slot); // the freed slot is taken again
  next->destroy();
}

TEST_F(DriverTextures, StatisticsLinesCarryTheSizeOfEveryLevel)
{
  // The statistics setting is read at device creation from the working folder's game parameters.
  Driver3d::release_driver();
  add_base_path("./"); // files are found through the search folders
  mkdir("config", 0755);
  {
    FILE *p = fopen("config/GameParams.blk", "wb");
    ASSERT_TRUE(p);
    fputs("debug{\n  textureStatistics:b=yes\n}\n", p);
    fclose(p);
  }
  // The second start comes after the settings file is written, so that the new device sees it.
  ASSERT_TRUE(start()) << lastError;
  BaseTexture *t = Driver3d::create_tex(nullptr, 256, 256, TEXFMT_A8R8G8B8, 9, "stat");
  ASSERT_TRUE(t);
  // Destroying adds the second line that the checks below look for.
  t->destroy();
  delete_file("config/GameParams.blk");
  FILE *f = fopen("texlog.csv", "rb");
  ASSERT_TRUE(f);
  // The buffer is zeroed and the read leaves its last byte alone, so the text is always
  // terminated.
  char buf[1024] = {};
  fread(buf, 1, sizeof(buf) - 1, f);
  fclose(f);
  const std::string log = buf;
  // Searching backwards from position 0 can match at the start alone, so this checks that the log
  // begins with the header and the first entry.
  EXPECT_EQ(log.rfind("name;pointer;created;max W;max H;mip;real W;real H;size\nstat;", 0), 0u) << log;
  // Nine levels from 256x256 down to 1x1 hold 87381 texels; at four bytes each that is 349524.
  // Destruction logs the same size as a negative number, so the two lines cancel out.
  EXPECT_NE(log.find(";create_tex;256;256;0;256;256;349524\n"), std::string::npos) << log;
  EXPECT_NE(log.find(";Tex::destroy;256;256;0;256;256;-349524\n"), std::string::npos) << log;
}

TEST_F(DriverTextures, CubeFacesTakeUploadsOfTheirOwnAndRenderTargetCubesComeBackAfterAReset)
{
  BaseTexture *c = Driver3d::create_cubetex(20, TEXCF_ALPHA8, 0, "cube");
  ASSERT_TRUE(c) << Driver3d::get_last_error();
  CubeTextureInfo info;
  ASSERT_TRUE(cube(c)->getinfo(&info, 1));
  // Level 1 of a 16-texel face is 8 texels wide.
  EXPECT_EQ(info.size, 8); // 20 rounds to 16
  EXPECT_EQ(cube(c)->format, D3DFMT_A8R8G8B8);
  std::vector<uint32_t> px(16 * 16, 0x80402010);
  // A pitch of 64 bytes for 16 texels, into face 5, level 0, with the lower levels built from it.
  ASSERT_TRUE(cube(c)->updateTex32(reinterpret_cast<const uint8_t *>(px.data()), 64, 5, 0, 1));
  D3DLOCKED_RECT lr;
  // Face index 5 is negative Z. Reading level 1 shows that the lower levels were generated for the
  // uploaded face.
  ASSERT_EQ(cube(c)->texture->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(*static_cast<uint32_t *>(lr.pBits), 0x80402010u);
  cube(c)->texture->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 1);
  c->destroy();

  BaseTexture *rt = Driver3d::create_cubetex(16, TEXCF_RTARGET, 1, "cubert");
  ASSERT_TRUE(rt) << Driver3d::get_last_error();
  d3d9_make_device_lost(Driver3d::get_device());
  bool canReset;
  Driver3d::is_device_lost(&canReset);
  ASSERT_TRUE(Driver3d::reset_device()) << Driver3d::get_last_error();
  ASSERT_TRUE(cube(rt)->texture);
  // Binding a face after the reset shows that the new cube is usable as a target, not merely
  // present.
  EXPECT_TRUE(Driver3d::set_cube_render_target(rt, 2, 0, false)) << Driver3d::get_last_error();
  EXPECT_TRUE(Driver3d::set_backbuf_render_target());
  rt->destroy();
}

TEST_F(DriverTextures, RectangleUploadTouchesOnlyItsRectangle)
{
  BaseTexture *t = Driver3d::create_tex(nullptr, 4, 4, TEXFMT_A8R8G8B8, 1, "rect");
  ASSERT_TRUE(t);
  std::vector<uint32_t> zero(16, 0), image(16);
  ASSERT_TRUE(obj(t)->updateTex32(reinterpret_cast<const uint8_t *>(zero.data()), 16, 0, 0));
  // Each texel carries its own index, so a copy taken from the wrong place would show.
  for (int i = 0; i < 16; i++)
    image[size_t(i)] = 0xFF000000u | uint32_t(i);
  // The rectangle starts at x 1, y 2 and is two wide and one high. The source is the whole image,
  // read at the same place: 2 * 4 + 1 = 9, so texels 9 and 10 are copied.
  ASSERT_TRUE(obj(t)->updateTex32Rect(reinterpret_cast<const uint8_t *>(image.data()), 16, 1, 2, 2, 1, 0));
  std::vector<uint32_t> want(16, 0);
  want[9] = image[9];
  want[10] = image[10];
  EXPECT_EQ(texels(t, 0), want);
  t->destroy();
}

// The shadow maps' float targets: the explicit format codes with the render-target bits give
// render-target textures of those formats, bound with a depth buffer and cleared.
TEST_F(DriverTextures, FloatRenderTargetsFromTheirFormatCodes)
{
  const struct
  {
    uint32_t flags;
    D3DFORMAT format;
  } cases[] = {{0x9001006, D3DFMT_R16F}, {0xA001006, D3DFMT_R32F}, {0x7001006, D3DFMT_G16R16F}};
  for (const auto &c : cases)
  {
    EXPECT_TRUE(Driver3d::check_texformat(c.flags));
    BaseTexture *t = Driver3d::create_tex(nullptr, 64, 64, c.flags, 1, "float rt");
    ASSERT_TRUE(t) << Driver3d::get_last_error();
    // The description comes from the created texture, so it shows the format and usage the device
    // really gave.
    const D3DSURFACE_DESC d = level_desc(t, 0);
    EXPECT_EQ(d.Format, c.format);
    EXPECT_EQ(d.Usage & D3DUSAGE_RENDERTARGET, DWORD(D3DUSAGE_RENDERTARGET));
    EXPECT_TRUE(Driver3d::set_tex_render_target(t, 0, true)) << Driver3d::get_last_error();
    EXPECT_TRUE(Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0xFFFFFFFF), 1.f, 0));
    // The texture is taken off as target before it is destroyed and the next format is tried.
    EXPECT_TRUE(Driver3d::set_backbuf_render_target());
    t->destroy();
  }
}
