// The procedural texture painter: each layer's texels from its description, the tiling of noise and
// of shapes over the edge, and the description's errors.
#include <texPainter.h>

#include <dataBlock/mvu_dataBlock.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
PaintedTexture paint(const std::string &layers, int size = 16)
{
  const std::string text = "name:t=\"t\"; size:i=" + std::to_string(size) + "\n" + layers;
  DataBlock b;
  EXPECT_TRUE(b.loadTextCopy(text.data(), int(text.size()), "tex.blk"));
  return paint_texture(b);
}

// 0xRRGGBB of texel (x, y).
uint32_t rgb(const PaintedTexture &t, int x, int y)
{
  const uint8_t *p = &t.pixels[(size_t(y) * size_t(t.size) + size_t(x)) * 4];
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

std::string error_of(const std::string &layers, int size = 16)
{
  try
  {
    paint(layers, size);
    return "";
  }
  catch (const std::invalid_argument &e)
  {
    return e.what();
  }
}
} // namespace

TEST(TexPainter, FillGradientAndRectanglesPaintTheirTexels)
{
  const PaintedTexture fill = paint("fill{ color:c=10, 20, 30, 255; }\n");
  ASSERT_EQ(fill.pixels.size(), 16u * 16u * 4u);
  EXPECT_EQ(rgb(fill, 0, 0), 0x0A141Eu);
  EXPECT_EQ(rgb(fill, 15, 15), 0x0A141Eu);
  EXPECT_EQ(fill.pixels[3], 255);

  // From color at the first row to color2 at the last; along u with axis 0.
  const PaintedTexture v = paint("gradient{ color:c=0, 0, 0, 255; color2:c=150, 0, 255, 255; }\n");
  EXPECT_EQ(rgb(v, 7, 0), 0u);
  EXPECT_EQ(rgb(v, 7, 15), 0x9600FFu);
  EXPECT_EQ(rgb(v, 7, 5), 0x320055u); // a third of the way
  const PaintedTexture u = paint("gradient{ color:c=0, 0, 0, 255; color2:c=0, 150, 0, 255; axis:i=0; }\n");
  EXPECT_EQ(rgb(u, 15, 3), 0x009600u);
  // Over rows 5..10 only (v = 1/3 .. 2/3 of 15 rows).
  const PaintedTexture band = paint("fill{ color:c=9, 9, 9, 255; }\n"
                                    "gradient{ color:c=0, 0, 0, 255; color2:c=0, 0, 250, 255; from:r=0.3333; to:r=0.6667; }\n");
  EXPECT_EQ(rgb(band, 0, 4), 0x090909u);
  EXPECT_EQ(rgb(band, 0, 5), 0u);
  EXPECT_EQ(rgb(band, 0, 10), 0xFAu);
  EXPECT_EQ(rgb(band, 0, 11), 0x090909u);

  // A quarter-wide stripe from u 0.5 repeated every half, and a half-alpha square over the edge.
  const PaintedTexture r = paint("fill{ color:c=0, 0, 0, 255; }\n"
                                 "rect{ from:p2=0.5, 0; to:p2=0.75, 0.25; repeat:p2=0, 0.5; color:c=255, 255, 255, 255; }\n"
                                 "rect{ from:p2=0.875, 0.5; to:p2=1.125, 0.75; color:c=200, 0, 0, 128; }\n");
  EXPECT_EQ(rgb(r, 8, 0), 0xFFFFFFu);
  EXPECT_EQ(rgb(r, 11, 3), 0xFFFFFFu);
  EXPECT_EQ(rgb(r, 12, 3), 0u);  // past u 0.75
  EXPECT_EQ(rgb(r, 8, 4), 0u);   // past v 0.25
  EXPECT_EQ(rgb(r, 9, 9), 0xFFFFFFu); // the copy half a texture down
  EXPECT_EQ(rgb(r, 15, 10), 0x640000u); // 200 x 128 / 255, rounded
  EXPECT_EQ(rgb(r, 1, 10), 0x640000u);  // wrapped over the right edge
  EXPECT_EQ(rgb(r, 2, 10), 0u);
}

TEST(TexPainter, WindowsAreFramedPanesLitByTheirShare)
{
  // Two columns of 16 texels over a 32-texel square, one row; panes half the cell, framed.
  const std::string grid = "fill{ color:c=100, 100, 100, 255; }\n"
                           "windows{ columns:i=2; rows:i=1; pane:p2=0.5, 0.5; lit:c=255, 200, 100, 255; dark:c=10, 10, 40, 255; "
                           "frame:c=50, 50, 50, 255; litShare:r=";
  const PaintedTexture lit = paint(grid + "1; }\n", 32), dark = paint(grid + "0; }\n", 32);
  for (int x : {8, 11, 24, 27})
  {
    EXPECT_EQ(rgb(lit, x, 12), 0xFFC864u) << x; // the panes: texels 4..11 and 20..27, rows 8..23
    EXPECT_EQ(rgb(dark, x, 12), 0x0A0A28u) << x;
  }
  EXPECT_EQ(rgb(lit, 3, 12), 0x323232u);  // the frame left of the first pane
  EXPECT_EQ(rgb(lit, 12, 12), 0x323232u); // and right of it
  EXPECT_EQ(rgb(lit, 8, 7), 0x323232u);   // above it
  EXPECT_EQ(rgb(lit, 2, 12), 0x646464u);  // the wall between
  EXPECT_EQ(rgb(lit, 8, 28), 0x646464u);
}

TEST(TexPainter, NoiseVariesAndTilesOverTheEdge)
{
  const PaintedTexture n = paint("fill{ color:c=0, 0, 0, 255; }\nnoise{ color:c=255, 255, 255, 255; amount:r=1; cells:i=4; seed:i=3; }\n", 64);
  int lo = 255, hi = 0, seam = 0, step = 0;
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++)
    {
      const int g = int(rgb(n, x, y) & 0xFF);
      lo = std::min(lo, g), hi = std::max(hi, g);
      const int right = int(rgb(n, (x + 1) % 64, y) & 0xFF);
      (x == 63 ? seam : step) = std::max(x == 63 ? seam : step, std::abs(right - g));
    }
  EXPECT_GT(hi - lo, 60); // lattice values of four cells a side differ
  // A neighbour across the edge is no farther off than neighbours inside: no seam.
  EXPECT_LE(seam, step);
  EXPECT_EQ(paint("noise{ color:c=255, 255, 255, 255; amount:r=1; cells:i=4; seed:i=3; }\n", 64).pixels, n.pixels);
}

TEST(TexPainter, DescriptionErrorsAreNamed)
{
  const std::pair<std::string, const char *> cases[] = {{"fill{}\n", ""},
    {"blur{}\n", "texture 't': unknown layer 'blur'"},
    {"noise{ cells:i=0; }\n", "noise cells out of 1..16"},
    {"noise{ cells:i=17; }\n", "noise cells out of 1..16"},
    {"noise{ octaves:i=9; }\n", "noise octaves out of 1..8"},
    {"gradient{ axis:i=2; }\n", "gradient axis out of 0..1"},
    {"gradient{ from:r=0.5; to:r=0.5; }\n", "gradient from and to out of order or beyond 0..1"},
    {"rect{ from:p2=0.5, 0; to:p2=0.25, 1; }\n", "rect from and to out of order or beyond -1..2"},
    {"rect{ from:p2=0, 0; to:p2=1e9, 1; }\n", "rect from and to out of order or beyond -1..2"},
    {"rect{ to:p2=0.001, 1; repeat:p2=0.001, 0; }\n", "rect repeat below a texel"},
    {"rect{ to:p2=0.5, 0.5; repeat:p2=0.25, 0; }\n", "rect larger than its repeat step"},
    {"rect{ to:p2=0.5, 0.5; repeat:p2=0.5, 0.0625; }\n", "rect larger than its repeat step"},
    {"windows{ columns:i=0; }\n", "windows columns out of 1..16"},
    {"windows{ pane:p2=0, 0.5; }\n", "windows pane outside 0..1 or an empty rectangle"}};
  for (const auto &[layers, error] : cases)
    EXPECT_EQ(error_of(layers), error) << layers;
  for (int size : {0, 12, 2048, -4})
    EXPECT_EQ(error_of("", size), "texture 't': size not a power of two in 1..1024") << size;
}
