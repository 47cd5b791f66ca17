/*
 * Tests the area-averaging rescaler, the function that fits an image to a wanted size, and the
 * rounding to a power of two. Small cases use grey pixels and hand-worked means, while larger ones
 * compare whole buffers of a pattern. The fitting tests also pin down ownership: the image passed
 * in is never freed, and a changed pointer means a new image that the caller must free.
 */
#include "imageTestUtil.h"
#include <image/mvu_imageRescale.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
// One channel in every byte of each pixel.
std::vector<uint8_t> grey_pixels(const std::vector<int> &values)
{
  std::vector<uint8_t> out;
  for (int v : values)
    out.insert(out.end(), 4, uint8_t(v));
  return out;
}

// Enough for grey_pixels input, where the four bytes of a pixel are equal.
std::vector<int> first_channel(const std::vector<uint8_t> &pixels)
{
  std::vector<int> out;
  for (size_t i = 0; i < pixels.size(); i += 4)
    out.push_back(pixels[i]);
  return out;
}

struct RescaleCase
{
  const char *name;
  int srcW, srcH;
  std::vector<int> src;
  int dstW, dstH;
  std::vector<int> expected;
};

std::vector<int> rescaled(const RescaleCase &c)
{
  // The 0xEE fill makes a destination pixel that was never written visible in the result.
  std::vector<uint8_t> src = grey_pixels(c.src), dst(size_t(c.dstW) * c.dstH * 4, 0xEE);
  rescale_image(src.data(), c.srcW, c.srcH, dst.data(), c.dstW, c.dstH);
  return first_channel(dst);
}
} // namespace

TEST(Rescale, TruncatedWeightedMeans)
{
  // In "thirds" each output pixel spans 384 units, so the first is (0 * 256 + 90 * 128) / 384 =
  // 30. In "enlarge" the middle span is 170 to 341: 86 units of 0 and 85 of 200 give 17000 / 171,
  // truncated to 99.
  const RescaleCase cases[] = {
    {"halve", 4, 1, {10, 20, 30, 41}, 2, 1, {15, 35}},
    {"thirds", 3, 1, {0, 90, 180}, 2, 1, {30, 150}},
    {"repeat", 1, 1, {99}, 4, 4, std::vector<int>(16, 99)},
    {"column", 1, 4, {10, 20, 30, 41}, 1, 2, {15, 35}},
    {"area", 2, 2, {0, 1, 2, 3}, 1, 1, {1}},
    {"enlarge", 2, 1, {0, 200}, 3, 1, {0, 99, 200}},
  };
  for (const RescaleCase &c : cases)
    EXPECT_EQ(rescaled(c), c.expected) << c.name;
}

TEST(Rescale, SameSizeCopiesEveryPixel)
{
  ImagePtr image = pattern_image(13, 7);
  std::vector<uint8_t> out(13 * 7 * 4);
  // Each span covers exactly one source pixel; the next index has weight 0 and is skipped, even
  // past the last pixel.
  rescale_image(image->pixels(), 13, 7, out.data(), 13, 7);
  EXPECT_EQ(out, pixel_bytes(image.get()));
}

// y * srcHeight * 256 passes 2^32 here: with 32-bit positions the copy reads the wrong rows.
TEST(Rescale, LargeImagesKeepExactPositions)
{
  // The product passes 2^32 from index 987 on, in columns for the first size and in rows for the
  // second.
  for (auto [w, h] : {std::pair{17000, 1}, std::pair{1, 17000}})
  {
    ImagePtr image = pattern_image(w, h);
    std::vector<uint8_t> out(size_t(w) * h * 4);
    rescale_image(image->pixels(), w, h, out.data(), w, h);
    EXPECT_EQ(out, pixel_bytes(image.get())) << w << "x" << h;
  }
  // Shrinking 17000 rows of 255 to one: the sums pass 32 bits, the mean must still be 255.
  std::vector<uint8_t> tall(17000 * 4, 255), one(4);
  // The sum is 17000 * 256 * 256 * 255, about 2.8 * 10^11.
  rescale_image(tall.data(), 1, 17000, one.data(), 1, 1);
  EXPECT_EQ(one, std::vector<uint8_t>(4, 255));
}

TEST(Rescale, EmptyDestinationWritesNothing)
{
  std::vector<uint8_t> src(16, 9), dst(4, 0xEE);
  rescale_image(src.data(), 2, 2, dst.data(), 0, 1);
  rescale_image(src.data(), 2, 2, dst.data(), 1, 0);
  EXPECT_EQ(dst, std::vector<uint8_t>(4, 0xEE));
}

TEST(Rescale, EnlargingMoreThan256TimesIsFatal)
{
  std::vector<uint8_t> src(4, 1), dst(512 * 4);
  // The first column spans 0 to 256 / 512 = 0 units, so its area is zero. The message ends with
  // the column and row spans, 0 and 256.
  EXPECT_THAT(mvu::fatal_text_of([&] { rescale_image(src.data(), 1, 1, dst.data(), 512, 1); }),
    testing::EndsWith("\n    bug in rescaling 1x1 image to 512x1  0 256"));
}

TEST(FitImageSize, SameSizeKeepsTheRecord)
{
  ImagePtr image = pattern_image(8, 8);
  TexImage32 *p = image.get();
  EXPECT_TRUE(fit_image_size(&p, 8, 8, main_allocator));
  EXPECT_EQ(p, image.get());
}

// The driver's path for a 300 x 200 image: each side rounds to the nearer power of two, and the
// upload takes a rescaled copy while the caller's image stays as it was.
TEST(FitImageSize, RoundedSizeGivesARescaledCopyAndLeavesTheImage)
{
  ImagePtr image = pattern_image(300, 200);
  const std::vector<uint8_t> before = pixel_bytes(image.get());
  const int w = nearest_power_of_two(image->width), h = nearest_power_of_two(image->height);
  ASSERT_EQ(w, 256);
  ASSERT_EQ(h, 256);
  // A separate pointer, because fit_image_size overwrites it while image keeps owning the
  // original.
  TexImage32 *p = image.get();
  ASSERT_TRUE(fit_image_size(&p, w, h, main_allocator));
  ImagePtr copy(p);
  ASSERT_NE(copy.get(), image.get());
  EXPECT_EQ(copy->width, 256);
  EXPECT_EQ(copy->height, 256);
  EXPECT_EQ(image->width, 300);
  EXPECT_EQ(image->height, 200);
  EXPECT_EQ(pixel_bytes(image.get()), before);
  std::vector<uint8_t> expected(256 * 256 * 4);
  rescale_image(before.data(), 300, 200, expected.data(), 256, 256);
  EXPECT_EQ(pixel_bytes(copy.get()), expected);
}

TEST(NearestPowerOfTwo, MiddlesRoundDown)
{
  // A tie keeps the lower power: 384 is 128 from both 256 and 512 and gives 256, while 385 is
  // nearer to 512.
  const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {3, 2}, {5, 4}, {6, 4}, {7, 8}, {12, 8}, {24, 16}, {200, 256},
    {300, 256}, {384, 256}, {385, 512}, {4096, 4096}};
  for (auto [v, expected] : cases)
    EXPECT_EQ(nearest_power_of_two(v), expected) << v;
}
