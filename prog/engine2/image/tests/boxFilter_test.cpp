/*
 * Exercises the box filter that makes the next mip level from a pixel buffer. The halving calls
 * take the source with its row pitch, the destination, and the width and height of the source, not
 * of the result. Hand-worked averages cover one and two directions, truncation, signed bytes and
 * padded rows.
 */
#include <image/mvu_pixelConvert.h>
#include <gtest/gtest.h>
#include <vector>

TEST(BoxFilter, RowOfFourDownToOnePixel)
{
  // 4 x 1 with mips: 2 x 1 and 1 x 1, each neighbour pair averaged, in one reused buffer.
  std::vector<uint8_t> px = {10, 0, 0, 0, 20, 1, 0, 0, 30, 2, 0, 0, 41, 3, 0, 0};
  halve_image32(px.data(), 16, px.data(), 4, 1);
  EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 8), (std::vector<uint8_t>{15, 0, 0, 0, 35, 2, 0, 0}));
  // The second pass reads the 2 x 1 level just written, so its pitch is 8. Red-free channel 0
  // gives (15 + 35) / 2 = 25.
  halve_image32(px.data(), 8, px.data(), 2, 1);
  EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 4), (std::vector<uint8_t>{25, 1, 0, 0}));
}

TEST(BoxFilter, FourPixelsTruncate)
{
  std::vector<uint8_t> src = {0, 1, 2, 3}, dst(1, 0xEE);
  halve_image8(src.data(), 2, dst.data(), 2, 2);
  EXPECT_EQ(dst[0], 1); // (0 + 1 + 2 + 3) >> 2
}

TEST(BoxFilter, ColumnHalvesAlone)
{
  // Pixels are grey and alpha pairs, and with width 1 only rows are paired: (10 + 20) / 2 = 15,
  // (100 + 200) / 2 = 150. The last alpha, (0 + 1) >> 1, truncates to 0.
  std::vector<uint8_t> src = {10, 100, 20, 200, 255, 0, 255, 1}, dst(4, 0xEE);
  halve_image8a(src.data(), 2, dst.data(), 1, 4);
  EXPECT_EQ(dst, (std::vector<uint8_t>{15, 150, 255, 0}));
}

TEST(BoxFilter, SignedBumpDataShiftsArithmetically)
{
  // V8U8: -128 and 127 average to -1, where unsigned bytes give 127.
  std::vector<uint8_t> src = {0x80, 0x7F, 0x7F, 0x80}, dst(2, 0xEE);
  halve_image8a_signed(src.data(), 4, dst.data(), 2, 1);
  EXPECT_EQ(dst, (std::vector<uint8_t>{0xFF, 0xFF}));
  halve_image8a(src.data(), 4, dst.data(), 2, 1);
  EXPECT_EQ(dst, (std::vector<uint8_t>{0x7F, 0x7F}));
  // Four signed values: (-100 - 100 + 50 - 3) >> 2 = -153 >> 2 = -39.
  std::vector<uint8_t> quad = {uint8_t(-100), 1, uint8_t(-100), 1, 50, 1, uint8_t(-3), 1}, one(2);
  // Division would round towards zero and give -38; the shift rounds down.
  halve_image8a_signed(quad.data(), 4, one.data(), 2, 2);
  EXPECT_EQ(int8_t(one[0]), -39);
  EXPECT_EQ(one[1], 1);
}

TEST(BoxFilter, SquareLevelFromAPitchedSource)
{
  // 4 x 2 source with a padded pitch; each output channel averages its 2 x 2 block.
  const int pitch = 4 * 4 + 8;
  std::vector<uint8_t> src(2 * pitch, 0xAB), dst(2 * 4, 0xEE);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 4; x++)
      for (int c = 0; c < 4; c++)
        src[y * pitch + x * 4 + c] = uint8_t(x * 10 + y * 100 + c);
  // The first block holds 0, 10, 100 and 110, mean 55. Reading the 0xAB padding would spoil it.
  halve_image32(src.data(), pitch, dst.data(), 4, 2);
  EXPECT_EQ(dst, (std::vector<uint8_t>{55, 56, 57, 58, 75, 76, 77, 78}));
}

TEST(BoxFilter, OnePixelStaysAsItIs)
{
  std::vector<uint8_t> src = {1, 2, 3, 4}, dst(4, 0xEE);
  // There is no smaller level, so nothing is written.
  halve_image32(src.data(), 4, dst.data(), 1, 1);
  EXPECT_EQ(dst, std::vector<uint8_t>(4, 0xEE));
}

TEST(BoxFilter, HalfSizeNeverBelowOne)
{
  EXPECT_EQ(half_size(1), 1);
  EXPECT_EQ(half_size(2), 1);
  EXPECT_EQ(half_size(7), 3);
  EXPECT_EQ(half_size(256), 128);
}
