/*
 * Exercises textures of a Direct3D 9 device from upload to pixel: formats, partial locks, mip
 * levels, cube faces, samplers and render targets. Tests mostly fill a texture, draw it over the
 * back buffer with stage 0 passing the texel through unchanged, then read the pixels back and
 * compare them with worked-out colours. The fixture's SetUp gives that pass-through state, and
 * drawTextured and solidTexture do the common drawing and filling. Tests share the device's state
 * within their own run, so one that draws vertex colours must switch the stage 0 arguments back
 * before it samples.
 */
#include "d3d9_geometry.h"
#include "d3d9_test_fixture.h"

#include <cstring>

namespace {

class D3d9Texture : public D3d9Test {
protected:
  void SetUp() override
  {
    D3d9Test::SetUp();
    // The quads are given in screen space, so neither their winding nor their depth may decide
    // whether they show.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // Selecting the first argument for both colour and alpha takes the vertex colour out of the
    // result. A pixel can then be compared directly with the texel it came from.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // Coordinates of 0 and 1 on the quad's edges would wrap round to the opposite side under the
    // default address mode.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  }

  // Draws two triangles from caller memory and leaves stage 0 unbound afterwards. Sampler states
  // are used as the test left them. The vertex format stays changed, so a test that draws another
  // vertex type must set its own format first. A failed ASSERT leaves only this helper: the
  // calling test carries on.
  void drawTextured(IDirect3DBaseTexture9 *texture, float x0 = 0, float y0 = 0, float x1 = 64, float y1 = 64,
                    float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1)
  {
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    auto quad = screen_tex_quad(x0, y0, x1, y1, u0, v0, u1, v1);
    device->SetFVF(kScreenTexFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(ScreenTexVertex)), D3D_OK);
    device->SetTexture(0, nullptr);
  }

  // Hands the caller a reference to release, or null when creation fails. The texel must be
  // exactly as long as one pixel of the format, since its size is also the step between pixels.
  // EXPECT is used because ASSERT can't return from a function with a result.
  IDirect3DTexture9 *solidTexture(D3DFORMAT format, const std::vector<uint8_t> &texel, UINT size = 4)
  {
    IDirect3DTexture9 *t = nullptr;
    EXPECT_EQ(device->CreateTexture(size, size, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    if (!t)
      return nullptr;
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // Rows are reached through Pitch, which may be wider than the pixels need, as with 12-byte
    // rows of a 4 pixel wide R8G8B8 level.
    for (UINT y = 0; y < size; y++)
      for (UINT x = 0; x < size; x++)
        std::memcpy(static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch + x * texel.size(), texel.data(), texel.size());
    t->UnlockRect(0);
    return t;
  }
};

// Low byte first, as the 16-bit channels lie in texture memory: 0x3400 and 0x3A00 become 00 34 00
// 3A.
std::vector<uint8_t> half2(uint16_t a, uint16_t b)
{
  return {uint8_t(a), uint8_t(a >> 8), uint8_t(b), uint8_t(b >> 8)};
}

// Copies the floats' bit patterns as they are, four bytes per channel, first channel first.
std::vector<uint8_t> floats(std::initializer_list<float> v)
{
  std::vector<uint8_t> out(v.size() * 4);
  std::memcpy(out.data(), v.begin(), out.size());
  return out;
}

}

// Every uncompressed format: one texel value uploaded and sampled, the missing channels as Direct3D fills them.
TEST_F(D3d9Texture, EachFormatUploadsAndSamples)
{
  // The texel is in memory order while the expected colour is ARGB. Bytes 40 80 C0 7F of A8R8G8B8
  // are blue, green, red and alpha, hence 0x7FC08040.
  struct Case {
    D3DFORMAT format;
    std::vector<uint8_t> texel;
    D3DCOLOR expected;
  };
  // Absent colour channels aren't filled alike: R16F holding 0x3800 (0.5) reads green and blue as
  // one, giving 0xFF80FFFF, A8 reads its colour as black, and L8 repeats its value in all three.
  // In the signed formats 0x7F stands for 1.0, so V8U8 with 7F 00 gives red FF and green 00.
  const Case cases[] = {
    {D3DFMT_A8R8G8B8, {0x40, 0x80, 0xC0, 0x7F}, 0x7FC08040},
    {D3DFMT_X8R8G8B8, {0x40, 0x80, 0xC0, 0x00}, 0xFFC08040},
    {D3DFMT_R5G6B5, {0x00, 0xF8}, 0xFFFF0000},
    {D3DFMT_A1R5G5B5, {0x1F, 0x80}, 0xFF0000FF},
    {D3DFMT_A4R4G4B4, {0xF0, 0xF0}, 0xFF00FF00},
    {D3DFMT_L8, {0x80}, 0xFF808080},
    {D3DFMT_A8, {0x80}, 0x80000000},
    {D3DFMT_A8L8, {0x40, 0xC0}, 0xC0404040},
    {D3DFMT_V8U8, {0x7F, 0x00}, 0xFFFF00FF},
    {D3DFMT_G16R16, {0xFF, 0xFF, 0x00, 0x80}, 0xFFFF80FF},
    {D3DFMT_A16B16G16R16, {0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF}, 0xFF00FF00},
    {D3DFMT_R16F, {0x00, 0x38}, 0xFF80FFFF},
    {D3DFMT_G16R16F, half2(0x3400, 0x3A00), 0xFF40BFFF},
    {D3DFMT_A16B16G16R16F,
     [] {
       // Halves 1.0, 0, 0.5 and 1.0 in the order red, green, blue, alpha, so the pixel is
       // 0xFFFF0080.
       auto a = half2(0x3C00, 0), b = half2(0x3800, 0x3C00);
       a.insert(a.end(), b.begin(), b.end());
       return a;
     }(),
     0xFFFF0080},
    {D3DFMT_R32F, floats({0.25f}), 0xFF40FFFF},
    {D3DFMT_G32R32F, floats({0.25f, 0.75f}), 0xFF40BFFF},
    {D3DFMT_A32B32G32R32F, floats({1.0f, 0.5f, 0.0f, 0.25f}), 0x40FF8000},
    {D3DFMT_X1R5G5B5, {0x00, 0x7C}, 0xFFFF0000},
    {D3DFMT_X4R4G4B4, {0x0F, 0x00}, 0xFF0000FF},
    {D3DFMT_R3G3B2, {0xE0}, 0xFFFF0000},
    {D3DFMT_R8G8B8, {0x40, 0x80, 0xC0}, 0xFFC08040},
    {D3DFMT_A8B8G8R8, {0x40, 0x80, 0xC0, 0x7F}, 0x7F4080C0},
    {D3DFMT_X8B8G8R8, {0x40, 0x80, 0xC0, 0x00}, 0xFF4080C0},
    {D3DFMT_L16, {0x00, 0x80}, 0xFF808080},
    {D3DFMT_V16U16, {0xFF, 0x7F, 0x00, 0x00}, 0xFFFF00FF},
    {D3DFMT_Q8W8V8U8, {0x7F, 0x00, 0x7F, 0x7F}, 0xFFFF00FF},
    {D3DFMT_A2R10G10B10, {0x00, 0x00, 0xF0, 0xFF}, 0xFFFF0000},
    {D3DFMT_A2B10G10R10, {0x00, 0x00, 0xF0, 0xFF}, 0xFF0000FF},
  };
  for (const Case &c : cases) {
    IDirect3DTexture9 *t = solidTexture(c.format, c.texel);
    ASSERT_NE(t, nullptr) << c.format;
    // No expected colour in the table is zero, so a draw that leaves the target untouched can't
    // pass.
    clear(0x00000000);
    drawTextured(t);
    std::vector<uint32_t> p = readBackBuffer();
    // An exact match would be too strict: 0.5 * 255 is 127.5, which may come out as 0x7F or 0x80.
    EXPECT_TRUE(near(at(p, 32, 32), c.expected, 2)) << "format " << c.format << std::hex << " got 0x" << at(p, 32, 32)
                                                    << " expected 0x" << c.expected;
    t->Release();
  }
}

namespace {

// One 4x4 block per format; rows of the block use indices 0, 1, 2 and 3.
struct DxtCase {
  D3DFORMAT format;
  std::vector<uint8_t> block;
  D3DCOLOR rows[4];
};

// The order of the endpoints matters as well as their values: in DXT1, c0 > c1 selects four opaque
// colours and any other order selects three plus transparent black. An index byte such as 0x55 is
// 01 01 01 01 in binary, so its whole row uses index 1.
std::vector<uint8_t> colour_block(uint16_t c0, uint16_t c1)
{
  // Index bits: row r uses index r for all four texels.
  return {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8), 0x00, 0x55, 0xAA, 0xFF};
}

}

TEST_F(D3d9Texture, DxtBlocksDecode)
{
  // DXT3 stores four bits of alpha per texel, two bytes per row. They widen by repetition: 8
  // becomes 0x88 and 4 becomes 0x44.
  std::vector<uint8_t> dxt3 = {0xFF, 0xFF, 0x88, 0x88, 0x44, 0x44, 0x00, 0x00}; // alpha 15, 8, 4, 0 per row
  std::vector<uint8_t> c = colour_block(0xF800, 0x001F);
  dxt3.insert(dxt3.end(), c.begin(), c.end());
  // Alpha endpoints 255 and 0, indices per row 0, 1, 2, 7: 255, 0, 219, 36 (a0 > a1: six interpolated values).
  std::vector<uint8_t> dxt5 = {0xFF, 0x00};
  // Packs sixteen 3-bit indices, first texel in the lowest bits, into 48 bits. The last row starts
  // at texel 12, so its four sevens fill bits 36 to 47.
  uint64_t bits = 0;
  const int rowIndex[4] = {0, 1, 2, 7};
  for (int t = 0; t < 16; t++)
    bits |= uint64_t(rowIndex[t / 4]) << (3 * t);
  // The six index bytes follow the two alpha endpoints, lowest byte first, which makes the 8-byte
  // alpha half complete before the colour half is added.
  for (int i = 0; i < 6; i++)
    dxt5.push_back(uint8_t(bits >> (8 * i)));
  dxt5.insert(dxt5.end(), c.begin(), c.end());
  // With red and blue as endpoints, index 2 is two thirds red and one third blue: 170 and 85, or
  // 0xAA0055. Index 3 is the reverse. The DXT5 alphas 219 and 36 show up as 0xDB and 0x24.
  const DxtCase cases[] = {
    {D3DFMT_DXT1, colour_block(0xF800, 0x001F), {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA}},
    // c0 <= c1: colour 2 is the mean, colour 3 transparent black.
    {D3DFMT_DXT1, colour_block(0x001F, 0xF800), {0xFF0000FF, 0xFFFF0000, 0xFF800080, 0x00000000}},
    {D3DFMT_DXT3, dxt3, {0xFFFF0000, 0x880000FF, 0x44AA0055, 0x005500AA}},
    {D3DFMT_DXT5, dxt5, {0xFFFF0000, 0x000000FF, 0xDBAA0055, 0x245500AA}},
  };
  // Each row has its own colour, so blending between rows would spoil the comparison.
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  for (const DxtCase &dc : cases) {
    IDirect3DTexture9 *t = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, dc.format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // For a compressed level the pitch counts bytes per row of blocks. A 4x4 level is a single
    // block, so the pitch equals the block size and one copy fills the level.
    EXPECT_EQ(lr.Pitch, INT(dc.block.size()));
    std::memcpy(lr.pBits, dc.block.data(), dc.block.size());
    t->UnlockRect(0);
    clear(0x00000000);
    drawTextured(t);
    std::vector<uint32_t> p = readBackBuffer();
    // Four texel rows stretched over 64 pixels take 16 each, so y = 8, 24, 40 and 56 are their
    // centres. The wider tolerance allows for decoders that round interpolated colours
    // differently.
    for (int row = 0; row < 4; row++)
      EXPECT_TRUE(near(at(p, 32, UINT(row * 16 + 8)), dc.rows[row], 9))
        << "format " << std::hex << dc.format << " row " << row << " got 0x" << at(p, 32, UINT(row * 16 + 8))
        << " expected 0x" << dc.rows[row];
    t->Release();
  }
}

TEST_F(D3d9Texture, LockRectWithPitchAndSubRectangle)
{
  IDirect3DTexture9 *t = solidTexture(D3DFMT_A8R8G8B8, {0, 0, 0xFF, 0xFF}, 8); // red
  D3DLOCKED_RECT whole, part;
  // This lock only fetches the address and pitch of the whole level. The address is kept for a
  // comparison after the unlock, so the test also relies on the level's memory staying in place
  // between locks.
  ASSERT_EQ(t->LockRect(0, &whole, nullptr, D3DLOCK_READONLY), D3D_OK);
  uint8_t *base = static_cast<uint8_t *>(whole.pBits);
  t->UnlockRect(0);
  // Right and bottom are exclusive: the rectangle covers texels 4 to 7 both ways.
  RECT r = {4, 4, 8, 8};
  ASSERT_EQ(t->LockRect(0, &part, &r, 0), D3D_OK);
  // A partial lock keeps the pitch of the full level, 8 * 4 = 32 bytes, not the 16 of the
  // rectangle. Its pointer is moved to the first locked texel: 4 rows of 32 plus 4 texels of 4
  // bytes, 144 bytes in.
  EXPECT_EQ(part.Pitch, 32);
  EXPECT_EQ(static_cast<uint8_t *>(part.pBits), base + 4 * whole.Pitch + 16);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++)
      std::memcpy(static_cast<uint8_t *>(part.pBits) + y * part.Pitch + x * 4, "\x00\xFF\x00\xFF", 4); // green
  // The refused lock must not disturb the one in force, which still needs just the single unlock
  // below.
  EXPECT_EQ(t->LockRect(0, &part, &r, 0), D3DERR_INVALIDCALL); // already locked
  t->UnlockRect(0);
  clear(0);
  drawTextured(t);
  std::vector<uint32_t> p = readBackBuffer();
  // Each texel covers 8 pixels, so these probes hit texels (1, 1), (7, 7) and (7, 1). Only the
  // second lies in the green rectangle.
  EXPECT_COLOR(at(p, 8, 8), 0xFFFF0000u);
  EXPECT_COLOR(at(p, 56, 56), 0xFF00FF00u);
  EXPECT_COLOR(at(p, 56, 8), 0xFFFF0000u);
  t->Release();
}

// Levels take their image from their first upload or, never written, from their zeroed memory at the
// first draw; either way a part written later lands over what was there.
TEST_F(D3d9Texture, LevelsSampleTheirMemoryWhicheverComesFirst)
{
  IDirect3DTexture9 *t = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  // Fills a whole level or a part of it. The locked pointer already stands at the rectangle's
  // corner, so x and y count from there. Without a rectangle both sides are 8 >> level, which
  // holds because the texture is square.
  auto fill = [&](UINT level, const RECT *rect, uint32_t colour) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(level, &lr, rect, 0), D3D_OK);
    const LONG w = rect ? rect->right - rect->left : LONG(8u >> level), h = rect ? rect->bottom - rect->top : w;
    for (LONG y = 0; y < h; y++)
      for (LONG x = 0; x < w; x++)
        reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch)[x] = colour;
    t->UnlockRect(level);
  };
  const RECT rightHalf = {4, 0, 8, 8}, bottomHalf = {0, 4, 8, 8};
  fill(0, &rightHalf, 0xFF00FF00); // a part first: the rest stays zero
  fill(1, nullptr, 0xFF0000FF);    // level 2 is never written
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  // The bottom right quarter has no entry: both rectangles written after the first pass cover it.
  struct Case {
    DWORD maxLevel;
    D3DCOLOR topLeft, topRight, bottomLeft;
  };
  // Level 0 before the later writes is zero except for its green right half. Afterwards its bottom
  // left is red, while levels 1 and 2 must be the same in both tables.
  const Case before[] = {{0, 0, 0xFF00FF00, 0}, {1, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}, {2, 0, 0, 0}};
  const Case after[] = {{0, 0, 0xFF00FF00, 0xFFFF0000}, {1, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}, {2, 0, 0, 0}};
  for (const Case *cases : {before, after}) {
    for (int i = 0; i < 3; i++) {
      const Case &c = cases[i];
      // The texture is magnified, so level 0 would be chosen by itself. Raising the limit is what
      // makes levels 1 and 2 readable here.
      device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, c.maxLevel);
      // Opaque grey tells a texel that was sampled as zero from a pixel that was never drawn.
      clear(0xFF808080);
      drawTextured(t);
      std::vector<uint32_t> p = readBackBuffer();
      EXPECT_COLOR(at(p, 8, 8), c.topLeft) << "max mip level " << c.maxLevel;
      EXPECT_COLOR(at(p, 56, 8), c.topRight) << "max mip level " << c.maxLevel;
      EXPECT_COLOR(at(p, 8, 56), c.bottomLeft) << "max mip level " << c.maxLevel;
    }
    fill(0, &bottomHalf, 0xFFFF0000); // after the first draw: only this part changes
    // Green goes on last, so the overlap of the two rectangles ends up green and the right half
    // looks as it did before.
    fill(0, &rightHalf, 0xFF00FF00);
  }
  t->Release();
}

TEST_F(D3d9Texture, UpdateTextureCopiesDirtyRectanglesOnly)
{
  // UpdateTexture copies from system memory to the default pool. The swapped call at the end of
  // the test must therefore be refused.
  IDirect3DTexture9 *staging = nullptr, *target = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr), D3D_OK);
  // The flags decide whether the lock marks the level dirty, which is what UpdateTexture goes by.
  auto fill = [&](const char *bgra, DWORD flags) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(staging->LockRect(0, &lr, nullptr, flags), D3D_OK);
    for (int i = 0; i < 16; i++)
      std::memcpy(static_cast<uint8_t *>(lr.pBits) + (i / 4) * lr.Pitch + (i % 4) * 4, bgra, 4);
    staging->UnlockRect(0);
  };
  fill("\x00\x00\xFF\xFF", 0); // red, all dirty
  // This copy also uses up the dirty mark. Were it to remain, the second update would copy the
  // whole level and the right half would turn green.
  ASSERT_EQ(device->UpdateTexture(staging, target), D3D_OK);
  fill("\x00\xFF\x00\xFF", D3DLOCK_NO_DIRTY_UPDATE); // green, not marked
  // Staging is now green throughout, but only columns 0 and 1 are marked. Pixel x = 8 falls in
  // column 0 and turns green; x = 56 falls in column 3 and keeps the red of the first update.
  RECT left = {0, 0, 2, 4};
  staging->AddDirtyRect(&left);
  ASSERT_EQ(device->UpdateTexture(staging, target), D3D_OK);
  clear(0);
  drawTextured(target);
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_COLOR(at(p, 8, 32), 0xFF00FF00u);
  EXPECT_COLOR(at(p, 56, 32), 0xFFFF0000u);
  EXPECT_EQ(device->UpdateTexture(target, staging), D3DERR_INVALIDCALL);
  staging->Release();
  target->Release();
}

// A texture of a later stage that is sent or mip-mapped at the draw uses unit 0 for the work: stage 0
// still samples its own texture. Table: both fresh (sent at the draw), and stage 1 with mip-maps to build.
TEST_F(D3d9Texture, WorkOnALaterStageTextureLeavesStageZeroItsOwn)
{
  for (DWORD usage : {DWORD(0), DWORD(D3DUSAGE_AUTOGENMIPMAP)}) {
    SCOPED_TRACE(usage);
    IDirect3DTexture9 *red = solidTexture(D3DFMT_A8R8G8B8, {0, 0, 0xFF, 0xFF});
    IDirect3DTexture9 *green = nullptr;
    // Zero levels asks for the full chain when mip-maps are generated; the plain case has a single
    // level.
    ASSERT_EQ(device->CreateTexture(4, 4, usage ? 0 : 1, usage, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &green, nullptr),
              D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(green->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 4; x++)
        std::memcpy(static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch + x * 4, "\x00\xFF\x00\xFF", 4);
    green->UnlockRect(0);
    if (usage) {
      drawTextured(green); // sent now; its top is written again below, so its mip-maps are to build
      // Nothing is written, yet a lock without flags marks the level as changed, so the mip-maps
      // are due again at the next draw.
      ASSERT_EQ(green->LockRect(0, &lr, nullptr, 0), D3D_OK);
      green->UnlockRect(0);
    }
    // SetUp configures stage 0 alone, so green should not reach the pixel through stage 1. It
    // would appear only if the work on this texture left it in place of the red one.
    device->SetTexture(1, green);
    clear(0);
    drawTextured(red);
    // drawTextured unbinds stage 0 only, so this stage has to be cleared by hand before the
    // texture is released.
    device->SetTexture(1, nullptr);
    std::vector<uint32_t> p = readBackBuffer();
    EXPECT_COLOR(at(p, 32, 32), 0xFFFF0000u);
    red->Release();
    green->Release();
  }
}

TEST_F(D3d9Texture, AutomaticMipMapsAverageTheTop)
{
  IDirect3DTexture9 *t = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
            D3D_OK);
  // With automatic generation the lower levels exist but are not exposed, so the application sees
  // just the top one.
  EXPECT_EQ(t->GetLevelCount(), 1u);
  D3DLOCKED_RECT lr;
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  // A one-texel checkerboard with all four channels at 0x00 or 0xFF: any even average is about
  // 0x7F in each channel, alpha included.
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++)
      std::memset(static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch + x * 4, (x + y) % 2 ? 0xFF : 0x00, 4);
  t->UnlockRect(0);
  // Without a mip filter the top level would be point sampled, giving pure black or white instead
  // of the average.
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  clear(0);
  // 64 texels over 4 pixels is 16 per pixel, and log2(16) = 4 selects the 4x4 level.
  drawTextured(t, 0, 0, 4, 4); // 16x minification reads a lower level: grey
  std::vector<uint32_t> p = readBackBuffer();
  EXPECT_TRUE(near(at(p, 2, 2), 0x7F7F7F7Fu, 4)) << std::hex << at(p, 2, 2);
  t->Release();
}

TEST_F(D3d9Texture, RenderToTextureThenSampleKeepsTheTopRowOnTop)
{
  IDirect3DTexture9 *rt = nullptr;
  ASSERT_EQ(device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt, nullptr),
            D3D_OK);
  IDirect3DSurface9 *level = nullptr, *backBuffer = nullptr, *depth = nullptr;
  ASSERT_EQ(rt->GetSurfaceLevel(0, &level), D3D_OK);
  // Both getters add a reference. These keep the surfaces at hand for restoring and must be
  // released once they are bound again.
  device->GetRenderTarget(0, &backBuffer);
  device->GetDepthStencilSurface(&depth);
  ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
  D3DVIEWPORT9 vp;
  device->GetViewport(&vp);
  // Binding a render target resets the viewport to its full size, so the drawing below needs no
  // viewport call.
  EXPECT_EQ(vp.Width, 32u);
  device->SetDepthStencilSurface(nullptr);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK); // blue
  // The next quad carries its colour in the vertices, so stage 0 has to read diffuse until the
  // target is switched back.
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  auto top = screen_quad(0, 0, 32, 16, 0xFFFF0000); // red top half
  device->SetFVF(kScreenFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, top.data(), sizeof(ScreenVertex));
  std::vector<uint32_t> rtPixels = readTarget(level);
  // Pixels are indexed as y * width + x: row 2 lies in the red half and row 30 in the blue one.
  // Checking here separates a fault in drawing from one in sampling.
  EXPECT_COLOR(rtPixels[2 * 32 + 2], 0xFFFF0000u);
  EXPECT_COLOR(rtPixels[30 * 32 + 2], 0xFF0000FFu);

  device->SetRenderTarget(0, backBuffer);
  device->SetDepthStencilSurface(depth);
  depth->Release();
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  clear(0);
  drawTextured(rt);
  std::vector<uint32_t> p = readBackBuffer();
  // The 32 rows are doubled to 64, so y = 8 reads row 4 and y = 56 reads row 28. A flip on the way
  // would swap the two colours.
  EXPECT_COLOR(at(p, 32, 8), 0xFFFF0000u);
  EXPECT_COLOR(at(p, 32, 56), 0xFF0000FFu);
  level->Release();
  backBuffer->Release();
  rt->Release();
}

TEST_F(D3d9Texture, StretchRectCopiesTheBackBufferIntoATexture)
{
  clear(0xFF00FF00);
  D3DRECT topLeft = {0, 0, 32, 32};
  device->Clear(1, &topLeft, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
  IDirect3DTexture9 *rt = nullptr;
  ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt, nullptr),
            D3D_OK);
  IDirect3DSurface9 *level = nullptr, *backBuffer = nullptr;
  rt->GetSurfaceLevel(0, &level);
  device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
  // Null rectangles mean both surfaces whole, so the image is shrunk. The red corner keeps its
  // share of the picture: texel (2, 2) is red and (12, 12) green.
  ASSERT_EQ(device->StretchRect(backBuffer, nullptr, level, nullptr, D3DTEXF_POINT), D3D_OK);
  std::vector<uint32_t> pixels = readTarget(level);
  EXPECT_COLOR(pixels[2 * 16 + 2], 0xFFFF0000u);
  EXPECT_COLOR(pixels[12 * 16 + 12], 0xFF00FF00u);
  level->Release();
  backBuffer->Release();
  rt->Release();
}

// Faces and texel order inside a face follow Direct3D's cube-map rules (+X: s from -z, t from -y, t down).
TEST_F(D3d9Texture, CubeFacesInTheRightOrientation)
{
  IDirect3DCubeTexture9 *cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  // Face f, texel (x, y) gets the colour 0xFF000000 | f << 16 | (y * 2 + x) << 6.
  for (UINT f = 0; f < 6; f++) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(f), 0, &lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < 2; y++)
      for (UINT x = 0; x < 2; x++) {
        // Red identifies the face in steps of 40 and green the texel in steps of 64. Face 2, texel
        // 3 gives 80 and 192, so 0xFF50C000. The largest values, 200 and 192, still fit their
        // bytes.
        uint32_t c = 0xFF000000u | (f * 40u) << 16 | ((y * 2 + x) * 64u) << 8;
        std::memcpy(static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch + x * 4, &c, 4);
      }
    cube->UnlockRect(D3DCUBEMAP_FACES(f), 0);
  }
  // The texel number is y * 2 + x within the face, as in the fill above.
  struct Probe {
    float dir[3];
    UINT face, texel;
  };
  // The component of size 1 picks the face and the other two the texel. For (1, 0.5, 0.5) on +X, s
  // and t are both -0.5, so left and top: texel 0. An offset of 0.5 maps to (0.5 + 1) / 2 = 0.75,
  // the centre of the second of two texels.
  const Probe probes[] = {
    {{1, 0.5f, 0.5f}, 0, 0},   {{1, -0.5f, -0.5f}, 0, 3}, {{1, 0.5f, -0.5f}, 0, 1},
    {{-1, 0.5f, 0.5f}, 1, 1},  {{0.5f, 1, 0.5f}, 2, 3},   {{0.5f, -1, 0.5f}, 3, 1},
    {{0.5f, 0.5f, 1}, 4, 1},   {{0.5f, 0.5f, -1}, 5, 0},
  };
  // Field order and size must match the vertex format set below: position with rhw, then one set
  // of three coordinates.
  struct CubeVertex {
    float x, y, z, rhw;
    float s, t, r;
  };
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | d3dfvf_texcoordsize3(0));
  device->SetTexture(0, cube);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  for (const Probe &pr : probes) {
    clear(0);
    CubeVertex v[3];
    const float corners[3][2] = {{0, 0}, {64, 0}, {0, 64}};
    // All three corners carry the same direction, so the whole triangle samples one point of the
    // cube. Pixel (10, 10) is well inside it.
    for (int i = 0; i < 3; i++)
      v[i] = {corners[i][0], corners[i][1], 0.5f, 1.0f, pr.dir[0], pr.dir[1], pr.dir[2]};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(CubeVertex)), D3D_OK);
    std::vector<uint32_t> p = readBackBuffer();
    uint32_t expected = 0xFF000000u | (pr.face * 40u) << 16 | (pr.texel * 64u) << 8;
    EXPECT_COLOR(at(p, 10, 10), expected) << "direction " << pr.dir[0] << "," << pr.dir[1] << "," << pr.dir[2];
  }
  device->SetTexture(0, nullptr);
  cube->Release();
}

// Sampler states: address modes with the border colour, and MAXMIPLEVEL choosing the largest level used.
TEST_F(D3d9Texture, SamplerAddressModesAndMipLevels)
{
  IDirect3DTexture9 *t = nullptr;
  ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  D3DLOCKED_RECT lr;
  t->LockRect(0, &lr, nullptr, 0);
  static_cast<uint32_t *>(lr.pBits)[0] = 0xFFFF0000;
  static_cast<uint32_t *>(lr.pBits)[1] = 0xFF00FF00;
  t->UnlockRect(0);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFF0000FF);
  struct Case {
    DWORD mode;
    D3DCOLOR at1_25, atMinus0_25; // u = 1.25 (first texel past the right edge), u = -0.25
  };
  const Case cases[] = {{D3DTADDRESS_WRAP, 0xFFFF0000, 0xFF00FF00},
                        {D3DTADDRESS_CLAMP, 0xFF00FF00, 0xFFFF0000},
                        {D3DTADDRESS_MIRROR, 0xFF00FF00, 0xFFFF0000},
                        {D3DTADDRESS_BORDER, 0xFF0000FF, 0xFF0000FF}};
  for (const Case &c : cases) {
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode);
    clear(0);
    // Pixel 8 lands near u = 1.13. Wrap turns that into 0.13, the red texel; mirror into 0.87, the
    // green one; clamp stays on the last texel, also green.
    drawTextured(t, 0, 0, 32, 64, 1.0f, 0.0f, 1.5f, 1.0f);     // u from 1.0 to 1.5
    // Pixel 56 lands near u = -0.12: wrap gives 0.88 and so green, while mirror gives 0.12 and
    // clamp 0, both red.
    drawTextured(t, 32, 0, 64, 64, -0.5f, 0.0f, 0.0f, 1.0f);   // u from -0.5 to 0
    std::vector<uint32_t> p = readBackBuffer();
    EXPECT_COLOR(at(p, 8, 32), c.at1_25) << "mode " << c.mode;
    EXPECT_COLOR(at(p, 56, 32), c.atMinus0_25) << "mode " << c.mode;
  }
  t->Release();

  IDirect3DTexture9 *mips = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &mips, nullptr), D3D_OK);
  EXPECT_EQ(mips->GetLevelCount(), 3u);
  const uint32_t levelColours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (UINT level = 0; level < 3; level++) {
    D3DSURFACE_DESC desc;
    mips->GetLevelDesc(level, &desc);
    // Each level halves the one above: 4, 2, 1.
    EXPECT_EQ(desc.Width, 4u >> level);
    mips->LockRect(level, &lr, nullptr, 0);
    for (UINT y = 0; y < desc.Height; y++)
      for (UINT x = 0; x < desc.Width; x++)
        reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch)[x] = levelColours[level];
    mips->UnlockRect(level);
  }
  // ADDRESSU is still the border mode from the last case above. It has no effect here, as u stays
  // between 0 and 1 with point filtering.
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  for (DWORD maxLevel : {0u, 1u, 2u}) {
    device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, maxLevel);
    clear(0);
    drawTextured(mips); // magnified: level 0 unless MAXMIPLEVEL says otherwise
    std::vector<uint32_t> p = readBackBuffer();
    EXPECT_COLOR(at(p, 32, 32), levelColours[maxLevel]) << "max mip level " << maxLevel;
  }
  mips->Release();
}

// Drawing into a cube face and sampling it back agree on which way is up.
TEST_F(D3d9Texture, RenderIntoACubeFace)
{
  IDirect3DCubeTexture9 *cube = nullptr;
  ASSERT_EQ(device->CreateCubeTexture(16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr),
            D3D_OK);
  IDirect3DSurface9 *face = nullptr, *backBuffer = nullptr;
  ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 0, &face), D3D_OK);
  device->GetRenderTarget(0, &backBuffer);
  device->SetRenderTarget(0, face);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  // The face is painted from vertex colours; the argument goes back to the texture before the cube
  // is sampled.
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  auto top = screen_quad(0, 0, 16, 8, 0xFFFF0000);
  device->SetFVF(kScreenFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, top.data(), sizeof(ScreenVertex));
  device->SetRenderTarget(0, backBuffer);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  struct CubeVertex {
    float x, y, z, rhw;
    float s, t, r;
  };
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | d3dfvf_texcoordsize3(0));
  device->SetTexture(0, cube);
  // With y = 0.5, t is -0.5 and maps to 0.25, row 4 of 16, inside the red top half. With y = -0.5
  // it maps to 0.75, row 12, which kept the blue of the clear.
  for (float y : {0.5f, -0.5f}) { // +X: t follows -y, so +y is the top row
    CubeVertex v[3];
    const float corners[3][2] = {{0, 0}, {64, 0}, {0, 64}};
    for (int i = 0; i < 3; i++)
      v[i] = {corners[i][0], corners[i][1], 0.5f, 1.0f, 1.0f, y, 0.0f};
    clear(0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(CubeVertex));
    std::vector<uint32_t> p = readBackBuffer();
    EXPECT_COLOR(at(p, 10, 10), y > 0 ? 0xFFFF0000u : 0xFF0000FFu);
  }
  device->SetTexture(0, nullptr);
  face->Release();
  backBuffer->Release();
  cube->Release();
}

// A texture level bound as the render target keeps its texture alive after the caller lets both go.
TEST_F(D3d9Texture, BoundTargetLevelKeepsItsTexture)
{
  IDirect3DTexture9 *rt = nullptr;
  ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt, nullptr),
            D3D_OK);
  IDirect3DSurface9 *level = nullptr, *backBuffer = nullptr;
  rt->GetSurfaceLevel(0, &level);
  device->GetRenderTarget(0, &backBuffer);
  device->SetRenderTarget(0, level);
  level->Release();
  // The count handed to the caller reaches zero although the device still uses the level. The
  // clear and the read below show that the storage outlives it.
  EXPECT_EQ(rt->Release(), 0u);
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  IDirect3DSurface9 *current = nullptr;
  ASSERT_EQ(device->GetRenderTarget(0, &current), D3D_OK);
  std::vector<uint32_t> p = readTarget(current);
  EXPECT_COLOR(p[0], 0xFF00FF00u);
  // This reference has to go before the back buffer is bound again, or the device's binding would
  // not be the last hold.
  current->Release();
  device->SetRenderTarget(0, backBuffer); // the last hold goes: the texture is freed here
  backBuffer->Release();
}

// Single- and two-channel float render targets (the light shadow maps) take what is drawn into them
// and sample it back with the channels they lack at one; past the edge border addressing gives the
// border colour read as a texel of the format (its missing channels at one too).
TEST_F(D3d9Texture, FloatRenderTargetsDrawAndSampleWithBorderAddressing)
{
  struct Case {
    D3DFORMAT format;
    D3DCOLOR sampled, border;
  };
  // The drawn colour has red 0x80, green 0x40 and blue 0. A red-only format keeps 0x80 and reads
  // the rest as one; G16R16F keeps green too. The border colour 0xFF40C000 is treated alike: its
  // blue is 0, yet it comes back as FF.
  const Case cases[] = {{D3DFMT_R16F, 0xFF80FFFF, 0xFF40FFFF}, {D3DFMT_R32F, 0xFF80FFFF, 0xFF40FFFF},
                        {D3DFMT_G16R16F, 0xFF8040FF, 0xFF40C0FF}};
  for (const Case &c : cases) {
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                     c.format),
              D3D_OK);
    IDirect3DTexture9 *rt = nullptr;
    ASSERT_EQ(device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, c.format, D3DPOOL_DEFAULT, &rt, nullptr), D3D_OK);
    IDirect3DSurface9 *level = nullptr, *backBuffer = nullptr;
    ASSERT_EQ(rt->GetSurfaceLevel(0, &level), D3D_OK);
    device->GetRenderTarget(0, &backBuffer);
    ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
    // Depth is cleared along with the colour, so the depth surface bound before the switch stays
    // in use with this smaller target.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    auto quad = screen_quad(0, 0, 32, 32, 0xFF804000);
    device->SetFVF(kScreenFvf);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(ScreenVertex));

    device->SetRenderTarget(0, backBuffer);
    // Must precede drawTextured, which would otherwise show the vertex input instead of the
    // target's content.
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER);
    device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xFF40C000);
    clear(0);
    drawTextured(rt, 0, 0, 32, 64, 0.0f, 0.0f, 1.0f, 1.0f);
    // u runs from 1 to 2, wholly outside the texture, so pixel 48 at about 1.5 can only be border.
    // V keeps the clamping from SetUp.
    drawTextured(rt, 32, 0, 64, 64, 1.0f, 0.0f, 2.0f, 1.0f);
    std::vector<uint32_t> p = readBackBuffer();
    EXPECT_COLOR(at(p, 16, 32), c.sampled) << "format " << c.format;
    EXPECT_COLOR(at(p, 48, 32), c.border) << "format " << c.format;
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    level->Release();
    backBuffer->Release();
    rt->Release();
  }
}
