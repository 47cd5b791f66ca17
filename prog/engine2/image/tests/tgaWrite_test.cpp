/*
 * Saves images with save_tga32 and save_tga32_rows, then checks the raw bytes, the pixels read
 * back through load_tga32, and the result for saves that cannot succeed.
 */
#include "imageTestUtil.h"
#include <image/mvu_image.h>
#include <gtest/gtest.h>

TEST(TgaWrite, HeaderAndPixelsReadBack)
{
  ImagePtr image = pattern_image(300, 200);
  ASSERT_TRUE(save_tga32("big.tga", image.get()));
  std::vector<uint8_t> bytes = file_bytes("big.tga");
  ASSERT_EQ(bytes.size(), 18u + 300 * 200 * 4);
  // Sizes are little-endian: 300 is 0x012C, stored as 2C 01, and 200 is C8 00. The last two bytes
  // are 32 bits per pixel and 8 alpha bits, without the flag for top row first.
  const std::vector<uint8_t> header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2C, 0x01, 0xC8, 0x00, 0x20, 0x08};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 18), header);
  // Bottom row first.
  EXPECT_TRUE(std::equal(bytes.begin() + 18, bytes.begin() + 18 + 1200, image->pixels() + 199 * 1200));

  ImagePtr back(load_tga32("big.tga", main_allocator));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 300);
  EXPECT_EQ(back->height, 200);
  EXPECT_EQ(pixel_bytes(back.get()), pixel_bytes(image.get()));
}

TEST(TgaWrite, RowsWithStrideWriteOnlyTheirPixels)
{
  ImagePtr wide = pattern_image(5, 3);
  // Each source row is 20 bytes apart but only 3 * 4 = 12 are written, so the last two pixels of
  // every row must not appear in the file.
  ASSERT_TRUE(save_tga32_rows("part.tga", wide->pixels(), ImageRows{3, 3, 5 * 4}));
  ImagePtr back(load_tga32("part.tga", main_allocator));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width, 3);
  for (int y = 0; y < 3; y++)
    EXPECT_TRUE(std::equal(back->pixels() + y * 12, back->pixels() + y * 12 + 12, wide->pixels() + y * 20)) << y;
}

TEST(TgaWrite, FailuresAreReported)
{
  ImagePtr image = pattern_image(64, 64);
  EXPECT_FALSE(save_tga32("any.tga", nullptr));
  EXPECT_FALSE(save_tga32_rows("any.tga", nullptr, ImageRows{1, 1, 4}));
  EXPECT_FALSE(save_tga32("no/such/folder/x.tga", image.get()));
  // A full disk: the writes may all be buffered, the loss shows at the final flush.
  EXPECT_FALSE(save_tga32("/dev/full", image.get()));
  // Header and pixel come to only 22 bytes, few enough to sit in a buffer until the file is
  // closed.
  ImagePtr tiny = pattern_image(1, 1);
  EXPECT_FALSE(save_tga32("/dev/full", tiny.get()));
}
