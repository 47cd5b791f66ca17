// The block averages of createReducedTexture's image reduction.
#include <reducedTexture.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <gtest/gtest.h>

namespace
{
// The images come from main_allocator and must go back to it; the default delete of unique_ptr
// would use the wrong heap.
struct ImageDeleter
{
  void operator()(TexImage32 *p) const { main_allocator->free(p); }
};
using Image = std::unique_ptr<TexImage32, ImageDeleter>;

// Pixel (x, y) = b x, g y, r 10 (x + y), a 100 + 10 x (5 x 5).
Image gradient()
{
  Image img(alloc_image32(5, 5, main_allocator));
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 5; x++)
    {
      uint8_t *p = img->pixels() + (y * 5 + x) * 4;
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(10 * (x + y)), p[3] = uint8_t(100 + 10 * x);
    }
  return img;
}

// Points into the image, so it is valid only while the image lives.
const uint8_t *pixel(const TexImage32 &img, int x, int y) { return img.pixels() + (y * img.width + x) * 4; }
} // namespace

TEST(ReducedTexture, FactorTwoOnFiveByFiveAveragesTheTopLeftBlocks)
{
  Image src = gradient();
  // 5 / 2 = 2 blocks each way; the fifth column and row fill no block and are left out.
  Image out(reduce_image(*src, 2, false, main_allocator));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->width, 2);
  EXPECT_EQ(out->height, 2);
  // Block (1, 0): x 2..3, y 0..1: b 2.5 -> 2, g 0.5 -> 0, r 10 x 3 = 30, a 100 + 25 = 125.
  const uint8_t expected[4][4] = {{0, 0, 10, 105}, {2, 0, 30, 125}, {0, 2, 30, 105}, {2, 2, 50, 125}};
  // The expected pixels go row by row: i = 3 is block (1, 1), x and y 2..3, with g 2.5 -> 2 and r
  // 10 x 5 = 50.
  for (int i = 0; i < 4; i++)
    for (int c = 0; c < 4; c++)
      EXPECT_EQ(pixel(*out, i % 2, i / 2)[c], expected[i][c]) << "pixel " << i << " channel " << c;
}

TEST(ReducedTexture, FactorOneCopiesAndPremultiplies)
{
  Image src = gradient();
  Image copy(reduce_image(*src, 1, false, main_allocator));
  ASSERT_TRUE(copy);
  EXPECT_EQ(memcmp(copy->pixels(), src->pixels(), 5 * 5 * 4), 0);
  Image pre(reduce_image(*src, 1, true, main_allocator));
  // Pixel (4, 4): r 80 x a 140 / 255 = 43.9 -> 43, b 4 x 140 / 255 = 2.2 -> 2; alpha stays.
  EXPECT_EQ(pixel(*pre, 4, 4)[2], 43);
  // The fraction is cut off, not rounded: red 43.9 above gives 43.
  EXPECT_EQ(pixel(*pre, 4, 4)[0], 2);
  EXPECT_EQ(pixel(*pre, 4, 4)[3], 140);
}

TEST(ReducedTexture, FactorsThatDoNotFitMakeNoImage)
{
  Image src = gradient();
  // Zero and negative factors are refused, and 6 is larger than the image, so not one block fits.
  for (int factor : {0, -3, 6})
    EXPECT_EQ(reduce_image(*src, factor, false, main_allocator), nullptr) << factor;
  // A factor equal to the size is the largest that fits: 5 / 5 = 1 pixel.
  Image whole(reduce_image(*src, 5, false, main_allocator));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->width, 1);
}
