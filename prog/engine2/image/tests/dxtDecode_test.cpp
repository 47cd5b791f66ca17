/*
 * Feeds hand-built DXT1 and DXT5 blocks to the decoder and compares the texels, whose bytes are
 * blue, green, red, alpha. The helpers at the top pack colour and alpha blocks in the
 * little-endian layout the decoder reads, and a DXT5 block is an alpha block followed by a colour
 * block. Output buffers start as 0xEE, so bytes left alone can be told from decoded ones. The last
 * test checks which upload formats are halved as signed data.
 */
#include <image/mvu_pixelConvert.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{
enum : uint32_t
{
  DXT1 = 0x31545844,
  DXT3 = 0x33545844,
  DXT5 = 0x35545844,
  A8R8G8B8 = 21,
};

// Low byte first, whatever the byte order of the host.
void put16(std::vector<uint8_t> &v, unsigned x)
{
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void put32(std::vector<uint8_t> &v, uint32_t x)
{
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// Texel t takes colour index t % 4.
constexpr uint32_t CYCLE = 0xE4E4E4E4;

// The two 5:6:5 endpoints come first, then two index bits per texel, with texel 0 in the lowest
// bits.
std::vector<uint8_t> colour_block(unsigned c0, unsigned c1, uint32_t indices)
{
  std::vector<uint8_t> b;
  put16(b, c0);
  put16(b, c1);
  put32(b, indices);
  return b;
}

// Alpha block whose texel t (0..15) takes alpha index t for t < 8 and 15 - t after.
std::vector<uint8_t> alpha_block(uint8_t a0, uint8_t a1)
{
  std::vector<uint8_t> b = {a0, a1};
  uint32_t low = 0, high = 0;
  for (int t = 0; t < 8; t++)
  {
    // Eight 3-bit indices fill 24 bits, so each word holds two rows of texels and only its three
    // low bytes are stored. A block is 2 + 3 + 3 = 8 bytes.
    low |= uint32_t(t) << (3 * t);
    high |= uint32_t(7 - t) << (3 * t);
  }
  for (uint32_t word : {low, high})
    for (int i = 0; i < 3; i++)
      b.push_back(uint8_t(word >> (8 * i)));
  return b;
}

std::vector<uint8_t> texel(const std::vector<uint8_t> &img, int pitch, int x, int y)
{
  return std::vector<uint8_t>(img.begin() + y * pitch + x * 4, img.begin() + y * pitch + x * 4 + 4);
}
} // namespace

TEST(DxtDecode, Dxt1FourColourBlock)
{
  // Red and blue endpoints: thirds in between.
  std::vector<uint8_t> out(64, 0xEE);
  // 0xF800 > 0x001F selects four opaque colours. Five bits widen by a shift, so 31 becomes 248,
  // not 255. Colour 2 has red (2 * 248 + 0 + 1) / 3 = 165 and blue (0 + 248 + 1) / 3 = 83.
  ASSERT_TRUE(decode_dxt_level(DXT1, colour_block(0xF800, 0x001F, CYCLE).data(), 4, 4, out.data(), 16));
  EXPECT_EQ(texel(out, 16, 0, 0), (std::vector<uint8_t>{0, 0, 248, 255}));
  EXPECT_EQ(texel(out, 16, 1, 0), (std::vector<uint8_t>{248, 0, 0, 255}));
  EXPECT_EQ(texel(out, 16, 2, 0), (std::vector<uint8_t>{83, 0, 165, 255}));
  EXPECT_EQ(texel(out, 16, 3, 3), (std::vector<uint8_t>{165, 0, 83, 255}));
}

TEST(DxtDecode, Dxt1EqualEndpointsGiveTransparentColourThree)
{
  std::vector<uint8_t> out(64, 0xEE);
  // Four colours need c0 > c1, so equal endpoints already fall in the mode with a transparent
  // index 3. That index loses only its alpha: its colour is still the one at two thirds, not
  // black.
  ASSERT_TRUE(decode_dxt_level(DXT1, colour_block(0x07E0, 0x07E0, CYCLE).data(), 4, 4, out.data(), 16));
  EXPECT_EQ(texel(out, 16, 2, 0), (std::vector<uint8_t>{0, 252, 0, 255}));
  EXPECT_EQ(texel(out, 16, 3, 0), (std::vector<uint8_t>{0, 252, 0, 0}));
  // c0 < c1: colour 2 is the plain mean.
  ASSERT_TRUE(decode_dxt_level(DXT1, colour_block(0x0000, 0xF800, CYCLE).data(), 4, 4, out.data(), 16));
  EXPECT_EQ(texel(out, 16, 2, 0), (std::vector<uint8_t>{0, 0, 124, 255}));
  EXPECT_EQ(texel(out, 16, 3, 0), (std::vector<uint8_t>{0, 0, 165, 0}));
}

TEST(DxtDecode, Dxt5AlphaTablesAndFourColoursAlways)
{
  std::vector<uint8_t> data = alpha_block(200, 100), colours = colour_block(0x0000, 0xF800, CYCLE);
  data.insert(data.end(), colours.begin(), colours.end());
  std::vector<uint8_t> out(64, 0xEE);
  // 200 > 100 selects eight alphas, with sevenths rounded to nearest: index 2 is (6 * 200 + 100) /
  // 7 = 185.7, stored as 186. The second half of the list runs backwards because alpha_block
  // reverses the indices there.
  ASSERT_TRUE(decode_dxt_level(DXT5, data.data(), 4, 4, out.data(), 16));
  const int alphas[16] = {200, 100, 186, 171, 157, 143, 129, 114, 114, 129, 143, 157, 171, 186, 100, 200};
  for (int t = 0; t < 16; t++)
    EXPECT_EQ(out[t * 4 + 3], alphas[t]) << t;
  // c0 < c1 still interpolates by thirds in DXT5.
  EXPECT_EQ(texel(out, 16, 2, 0)[2], (2 * 0 + 248 + 1) / 3);

  // With a0 <= a1 there are only four steps between the ends, such as (4 * 10 + 60) / 5 = 20, and
  // indices 6 and 7 are fixed at 0 and 255.
  data = alpha_block(10, 60);
  data.insert(data.end(), colours.begin(), colours.end());
  ASSERT_TRUE(decode_dxt_level(DXT5, data.data(), 4, 4, out.data(), 16));
  const int six[8] = {10, 60, 20, 30, 40, 50, 0, 255};
  for (int t = 0; t < 8; t++)
    EXPECT_EQ(out[t * 4 + 3], six[t]) << t;
}

TEST(DxtDecode, TexelsPastTheEdgeAreSkipped)
{
  // 5 x 3: two blocks across, one down; the pitch has room for guard bytes.
  std::vector<uint8_t> data = colour_block(0xFFFF, 0xFFFF, 0), second = colour_block(0x001F, 0x001F, 0);
  data.insert(data.end(), second.begin(), second.end());
  const int pitch = 8 * 4;
  std::vector<uint8_t> out(4 * pitch, 0xEE);
  // The second block supplies only column 4, and row 3 of both blocks lies below the image. Those
  // texels must not reach the output.
  ASSERT_TRUE(decode_dxt_level(DXT1, data.data(), 5, 3, out.data(), pitch));
  EXPECT_EQ(texel(out, pitch, 3, 2), (std::vector<uint8_t>{248, 252, 248, 255}));
  EXPECT_EQ(texel(out, pitch, 4, 2), (std::vector<uint8_t>{248, 0, 0, 255}));
  EXPECT_EQ(texel(out, pitch, 5, 0), std::vector<uint8_t>(4, 0xEE));
  EXPECT_EQ(texel(out, pitch, 0, 3), std::vector<uint8_t>(4, 0xEE));
}

TEST(DxtDecode, OtherFormatsAreRefused)
{
  std::vector<uint8_t> data(16, 0), out(64, 0xEE);
  // DXT3 is refused although it is a block format too, and a refusal leaves the output untouched.
  EXPECT_FALSE(decode_dxt_level(DXT3, data.data(), 4, 4, out.data(), 16));
  EXPECT_FALSE(decode_dxt_level(A8R8G8B8, data.data(), 4, 4, out.data(), 16));
  EXPECT_EQ(out, std::vector<uint8_t>(64, 0xEE));
}

TEST(HalveForUpload, GreyAlphaIsSignedOnlyForBumpFormats)
{
  const uint8_t src[4] = {0x80, 0x7F, 0x7F, 0x80};
  uint8_t dst[2];
  // As signed bytes, (-128 + 127) >> 1 is -1, or 0xFF; as unsigned bytes, (128 + 127) >> 1 is
  // 0x7F.
  halve_for_upload(PixelSource::TEX8A, 60 /* V8U8 */, src, 4, dst, 2, 1);
  EXPECT_EQ(dst[0], 0xFF);
  halve_for_upload(PixelSource::TEX8A, 51 /* A8L8 */, src, 4, dst, 2, 1);
  EXPECT_EQ(dst[0], 0x7F);
  halve_for_upload(PixelSource::TEX8, 60, src, 4, dst, 4, 1);
  EXPECT_EQ(dst[0], 0x7F); // grey alone is never signed
  EXPECT_EQ(dst[1], 0x7F);
}
