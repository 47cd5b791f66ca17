/*
 * Writes JPEG files from 32-bit pixels and reads them back through libjpeg to compare size and
 * colours. The source bytes are blue, green, red, alpha, while the decoded rows are red, green,
 * blue. Compression is lossy, so colours are sampled inside flat areas and compared within a
 * tolerance.
 */
#include "imageTestUtil.h"
#include <image/mvu_image.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <jpeglib.h>

namespace
{
// Stays at zero size when the file cannot be opened, which the size checks in the tests then
// report.
struct Decoded
{
  int width = 0, height = 0, components = 0;
  std::vector<uint8_t> rgb;
};

// Read back with libjpeg itself: what any viewer would see.
Decoded decode(const char *path)
{
  Decoded out;
  FILE *file = fopen(path, "rb");
  if (!file)
    return out;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  // The standard handler exits the process on a decoding error, so a broken file ends the test
  // program here.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  // The output fields are valid only after jpeg_start_decompress has run.
  out.width = int(cinfo.output_width);
  out.height = int(cinfo.output_height);
  out.components = cinfo.output_components;
  out.rgb.resize(size_t(out.width) * out.height * out.components);
  while (cinfo.output_scanline < cinfo.output_height)
  {
    // jpeg_read_scanlines advances output_scanline, which both places the next row and ends the
    // loop.
    JSAMPROW row = out.rgb.data() + size_t(cinfo.output_scanline) * out.width * out.components;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  fclose(file);
  return out;
}

// Left half red, right half blue over a top half of green: large flat areas survive compression.
ImagePtr shot(int width, int height)
{
  ImagePtr image = make_image(width, height);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
    {
      uint8_t *p = image->pixels() + (y * width + x) * 4;
      bool top = y < height / 2, left = x < width / 2;
      p[0] = top ? 0 : left ? 0 : 255; // blue
      p[1] = top ? 255 : 0; // green
      p[2] = top ? 0 : left ? 255 : 0; // red
      p[3] = 77;
    }
  return image;
}
} // namespace

TEST(JpegWrite, ScreenShotReadsBackWithItsColours)
{
  ImagePtr image = shot(96, 64);
  ASSERT_TRUE(save_jpeg32(image->pixels(), 96, 64, 96 * 4, 90, "shot.jpg"));
  Decoded d = decode("shot.jpg");
  ASSERT_EQ(d.width, 96);
  ASSERT_EQ(d.height, 64);
  ASSERT_EQ(d.components, 3);
  auto near = [&](int x, int y, int r, int g, int b) {
    const uint8_t *p = &d.rgb[(size_t(y) * 96 + x) * 3];
    EXPECT_NEAR(p[0], r, 12) << x << "," << y;
    EXPECT_NEAR(p[1], g, 12) << x << "," << y;
    EXPECT_NEAR(p[2], b, 12) << x << "," << y;
  };
  near(48, 12, 0, 255, 0);
  near(20, 48, 255, 0, 0);
  near(76, 48, 0, 0, 255);
}

TEST(JpegWrite, RowsAreStrideApart)
{
  ImagePtr image = shot(32, 16);
  // Saves the left 16 columns of a 32-pixel-wide image. With a stride of 16 * 4, output row 12
  // would start at image row 6, which is green, and its red would be near 0.
  ASSERT_TRUE(save_jpeg32(image->pixels(), 16, 16, 32 * 4, 90, "left.jpg"));
  Decoded d = decode("left.jpg");
  ASSERT_EQ(d.width, 16);
  EXPECT_NEAR(d.rgb[(12 * 16 + 8) * 3], 255, 12); // the left half is red below
}

TEST(JpegWrite, FailuresAreReported)
{
  ImagePtr image = shot(64, 64);
  EXPECT_FALSE(save_jpeg32(image->pixels(), 64, 64, 256, 90, "no/such/folder/x.jpg"));
  // On Linux this device opens normally but fails writes for lack of space, so an error that shows
  // only when buffered data is flushed must count too.
  EXPECT_FALSE(save_jpeg32(image->pixels(), 64, 64, 256, 90, "/dev/full"));
  EXPECT_FALSE(save_jpeg32(nullptr, 64, 64, 256, 90, "null.jpg"));
  // The library refuses an empty image: its error comes back as false, not as an exit.
  EXPECT_FALSE(save_jpeg32(image->pixels(), 0, 64, 256, 90, "empty.jpg"));
}
