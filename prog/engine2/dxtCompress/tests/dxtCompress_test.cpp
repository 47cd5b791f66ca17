/*
 * Runs whole images through dxt_compress_image and checks the resulting DDS bytes: sizes, header
 * fields, padding, level averaging and fatal messages. Most tests go through compress, which
 * copies the result, frees the original and parses the header, so they can index the bytes freely.
 * Block data starts at DDS_HEADER_BYTES, and the tests read end points and indices there directly.
 * The last test decodes the blocks again and compares them with the source pixels.
 */
#include <dxtCompress/mvu_dxtCompress.h>
#include <gmock/gmock.h>
#include <image/mvu_pixelConvert.h>
#include <memory/mvu_mem.h>
#include <stdlib.h>
#include <testing/mvu_testing.h>
#include <texFile/mvu_ddsHeader.h>
#include <vector>

using testing::HasSubstr;

namespace
{
struct Compressed
{
  // The whole image, header included.
  std::vector<uint8_t> bytes;
  DdsHeader header;
};

Compressed compress(int mode, const std::vector<uint32_t> &pixels, int w, int h, int levels, int selection = 0)
{
  int size = -1;
  uint8_t *data = dxt_compress_image(mode, pixels.data(), w, h, levels, &size, selection);
  // Copied before the free below, so the returned bytes don't depend on the allocator's buffer.
  Compressed c{std::vector<uint8_t>(data, data + size), {}};
  main_allocator->free(data);
  EXPECT_TRUE(read_dds_header(c.bytes.data(), size, c.header));
  return c;
}

uint32_t bgra(int r, int g, int b, int a) { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24; }
} // namespace

TEST(DxtCompress, LevelCountsAndSizes)
{
  struct Case
  {
    // A levels value of 0 asks for the full chain. For 256 x 64 that is nine levels down to 1 x 1;
    // 8 x 2 is stored as 8 x 4, and the last three (4 x 1, 2 x 1, 1 x 1) take one 4 x 4 block
    // each.
    int mode, w, h, levels, expectLevels, expectSize;
    uint32_t fourCC;
  } cases[] = {
    {DXT_MODE_DXT1, 4, 4, 0, 3, 128 + 8 * 3, FOURCC_DXT1},
    {DXT_MODE_DXT3, 4, 4, 0, 3, 128 + 16 * 3, FOURCC_DXT3},
    {DXT_MODE_DXT5, 4, 4, 1, 1, 128 + 16, FOURCC_DXT5},
    {DXT_MODE_DXT1, 256, 64, 0, 9, 128 + (256 * 64 + 128 * 32 + 64 * 16 + 32 * 8 + 16 * 4 + 8 * 4 + 4 * 4 * 3) / 2, FOURCC_DXT1},
    {DXT_MODE_DXT5, 8, 8, 2, 2, 128 + 64 + 16, FOURCC_DXT5},
    {DXT_MODE_DXT5, 8, 8, 9, 4, 128 + 64 + 16 * 3, FOURCC_DXT5}, // no level below 1 x 1
    {DXT_MODE_DXT1, 1, 1, 0, 1, 128 + 8, FOURCC_DXT1},
  };
  for (const Case &c : cases)
  {
    // One flat colour will do, as only sizes and header fields are compared.
    Compressed out = compress(c.mode, std::vector<uint32_t>(size_t(c.w) * c.h, bgra(1, 2, 3, 4)), c.w, c.h, c.levels);
    EXPECT_EQ(int(out.bytes.size()), c.expectSize) << c.w << "x" << c.h;
    EXPECT_EQ(int(out.header.mipMapCount), c.expectLevels) << c.w << "x" << c.h;
    EXPECT_EQ(out.header.pixelFormat.fourCC, c.fourCC);
    // The same flags are expected for a single level as for a chain.
    EXPECT_EQ(out.header.flags, 0x21007u);
    EXPECT_EQ(int(out.header.width), c.w);
    EXPECT_EQ(int(out.header.height), c.h);
  }
}

TEST(DxtCompress, OnePixelImagePadsWithTransparentBlack)
{
  Compressed out = compress(DXT_MODE_DXT5, {bgra(255, 255, 255, 200)}, 1, 1, 0);
  const uint8_t *block = out.bytes.data() + DDS_HEADER_BYTES;
  // The 15 padding pixels have alpha 0, which that palette holds as a fixed entry, so both alpha
  // end points can stay at 200.
  EXPECT_EQ(block[0], 200); // some alpha 0: lo, hi
  EXPECT_EQ(block[1], 200);
  // In a DXT5 block the colour half follows 8 bytes of alpha: end points in bytes 8 to 11, then
  // one index byte per row.
  EXPECT_EQ(block[8] | block[9] << 8, 0xFFFF);
  EXPECT_EQ(block[10] | block[11] << 8, 0);
  EXPECT_EQ(block[12], 0x54); // pixel 0 white (0), pixels 1-3 black (1)
  // The last row is all padding: index 1 four times is 01010101 in binary, 0x55.
  EXPECT_EQ(block[15], 0x55);
}

TEST(DxtCompress, BadArgumentsAreFatal)
{
  std::vector<uint32_t> px(64);
  int size;
  EXPECT_THAT(mvu::fatal_text_of([&] { dxt_compress_image(0, px.data(), 6, 4, 0, &size, 0); }),
    HasSubstr("Texture for DXT compression sizes must be powers of 2, not 6 x 4"));
  EXPECT_THAT(mvu::fatal_text_of([&] { dxt_compress_image(0, px.data(), 4, 0, 0, &size, 0); }),
    HasSubstr("must be powers of 2, not 4 x 0"));
  // This looks for the reported location instead of the message, so the unit name is covered too.
  EXPECT_THAT(mvu::fatal_text_of([&] { dxt_compress_image(0, px.data(), 4, 4, 0, &size, 3); }),
    HasSubstr("image/dxtCompress,"));
  EXPECT_THAT(mvu::fatal_text_of([&] { dxt_compress_image(0, px.data(), 4, 4, 0, &size, -1); }),
    HasSubstr("Unknown color selection algorithm for DXT compression"));
  // Modes run from 0 to 2, so 3 is the first one above the range.
  EXPECT_THAT(mvu::fatal_text_of([&] { dxt_compress_image(3, px.data(), 4, 4, 0, &size, 0); }),
    HasSubstr("Unsupported mode"));
}

// Level 1's first pixel averages the 2 x 2 square above it, truncating each byte.
TEST(DxtCompress, LowerLevelsAverageTwoByTwo)
{
  struct Case
  {
    // The four reds average to 12, and (12 * 31 + 131) >> 8 = 1. In the second case 7 / 4
    // truncates to 1, and (31 + 131) >> 8 = 0.
    int reds[4], workingRed;
  } cases[] = {{{0, 8, 16, 24}, 1}, {{0, 0, 0, 7}, 0}};
  for (const Case &c : cases)
  {
    std::vector<uint32_t> px(16, bgra(0, 0, 0, 255));
    // Pixels 0, 1, 4 and 5 form the top left 2 x 2 square of an image 4 wide.
    px[0] = bgra(c.reds[0], 0, 0, 255);
    px[1] = bgra(c.reds[1], 0, 0, 255);
    px[4] = bgra(c.reds[2], 0, 0, 255);
    px[5] = bgra(c.reds[3], 0, 0, 255);
    Compressed out = compress(DXT_MODE_DXT1, px, 4, 4, 2, DXT_ENDPOINTS_EXTREMES);
    // Level 0 is a single 4 x 4 DXT1 block, so level 1 starts 8 bytes after the header.
    const uint8_t *level1 = out.bytes.data() + DDS_HEADER_BYTES + 8;
    int c0 = level1[0] | level1[1] << 8;
    // The top five bits of a 5:6:5 value are red.
    EXPECT_EQ(c0 >> 11, c.workingRed);
  }
}

// decode(encode(image)) stays close to the image: a smooth image keeps every channel within a few
// steps of 5:6:5, and alpha within a DXT5 palette step.
TEST(DxtCompress, DecodedImageIsCloseToTheInput)
{
  const int W = 64, H = 32;
  std::vector<uint32_t> px(W * H);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      px[y * W + x] = bgra(x * 4, y * 8, 255 - x * 2, 64 + x * 2);
  struct Case
  {
    int mode;
    uint32_t format;
    // 255 sets no limit on alpha; the DXT1 case doesn't check it anyway.
    int colorTolerance, alphaTolerance;
  } cases[] = {{DXT_MODE_DXT1, FOURCC_DXT1, 16, 255}, {DXT_MODE_DXT5, FOURCC_DXT5, 16, 6}};
  for (const Case &c : cases)
    for (int selection = 0; selection < 3; selection++)
    {
      Compressed out = compress(c.mode, px, W, H, 1, selection);
      std::vector<uint8_t> decoded(W * H * 4);
      ASSERT_TRUE(decode_dxt_level(c.format, out.bytes.data() + DDS_HEADER_BYTES, W, H, decoded.data(), W * 4));
      int worstColor = 0, worstAlpha = 0;
      for (int i = 0; i < W * H; i++)
        for (int b = 0; b < 4; b++)
        {
          int d = abs(int(decoded[i * 4 + b]) - int(px[i] >> (8 * b) & 255));
          // Pixels are B, G, R, A in memory, so byte 3 is alpha and is tracked apart from the
          // colours.
          int &worst = b == 3 ? worstAlpha : worstColor;
          worst = d > worst ? d : worst;
        }
      EXPECT_LE(worstColor, c.colorTolerance) << c.mode << " " << selection;
      if (c.mode == DXT_MODE_DXT5)
      {
        EXPECT_LE(worstAlpha, c.alphaTolerance) << selection;
      }
    }
}
