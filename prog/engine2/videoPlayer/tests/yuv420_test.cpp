// The conversion against a per-pixel reference, over odd sizes, picture offsets, flipped output and
// planes stored bottom-up; the destination is exactly the picture, with guard bytes around it.
#include "videoTestUtil.h"

#include <videoPlayer/mvu_yuv420.h>

#include <random>

namespace
{
struct Planes
{
  int w, h, cw, ch;
  std::vector<uint8_t> y, u, v;
};

Planes random_planes(int w, int h, unsigned seed)
{
  Planes p{w, h, (w + 1) / 2, (h + 1) / 2, {}, {}, {}};
  std::mt19937 rnd(seed);
  auto fill = [&](std::vector<uint8_t> &plane, size_t n) {
    plane.resize(n);
    for (uint8_t &b : plane)
      b = uint8_t(rnd());
  };
  fill(p.y, size_t(w) * h);
  fill(p.u, size_t(p.cw) * p.ch);
  fill(p.v, size_t(p.cw) * p.ch);
  return p;
}

struct Case
{
  int planeW, planeH, picX, picY, width, height;
  bool flip, bottomUp;
};
} // namespace

TEST(Yuv420, EveryPixelMatchesTheReferenceAndNothingOutsideThePictureIsWritten)
{
  const Case cases[] = {
    {16, 16, 0, 0, 16, 16, false, false},
    {48, 32, 0, 0, 33, 17, false, false}, // neither a multiple of 16 nor an even height
    {48, 32, 4, 2, 40, 30, false, false},
    {48, 32, 3, 1, 41, 29, false, false}, // odd offsets share chroma with the pixel to the left
    {48, 32, 2, 2, 33, 17, true, false},
    {48, 32, 2, 2, 33, 17, false, true},
    {32, 32, 0, 0, 1, 1, false, false},
    {32, 32, 31, 31, 1, 1, true, true},
  };
  constexpr size_t GUARD = 64;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.picX << "," << c.picY << " flip "
                                    << c.flip << " bottom-up " << c.bottomUp);
    const Planes p = random_planes(c.planeW, c.planeH, unsigned(c.width * 131 + c.picX));
    const int pitch = c.width * 4;
    std::vector<uint8_t> out(GUARD + size_t(pitch) * c.height + GUARD, 0xA5);
    uint8_t *dst = out.data() + GUARD;
    const uint8_t *y = p.y.data(), *u = p.u.data(), *v = p.v.data();
    int ys = p.w, uvs = p.cw;
    std::vector<uint8_t> ry, ru, rv;
    if (c.bottomUp)
    {
      // Rows stored last first, reached from the top row with negative strides.
      ry.resize(p.y.size()), ru.resize(p.u.size()), rv.resize(p.v.size());
      for (int r = 0; r < p.h; r++)
        memcpy(&ry[size_t(p.h - 1 - r) * p.w], &p.y[size_t(r) * p.w], size_t(p.w));
      for (int r = 0; r < p.ch; r++)
      {
        memcpy(&ru[size_t(p.ch - 1 - r) * p.cw], &p.u[size_t(r) * p.cw], size_t(p.cw));
        memcpy(&rv[size_t(p.ch - 1 - r) * p.cw], &p.v[size_t(r) * p.cw], size_t(p.cw));
      }
      y = &ry[size_t(p.h - 1) * p.w], u = &ru[size_t(p.ch - 1) * p.cw], v = &rv[size_t(p.ch - 1) * p.cw];
      ys = -ys, uvs = -uvs;
    }
    yuv420_to_bgrx(dst, pitch, y, u, v, ys, uvs, c.width, c.height, c.flip, c.picX, c.picY);

    for (size_t i = 0; i < GUARD; i++)
    {
      ASSERT_EQ(out[i], 0xA5) << "before the picture";
      ASSERT_EQ(out[out.size() - 1 - i], 0xA5) << "after the picture";
    }
    int bad = 0;
    for (int r = 0; r < c.height; r++)
      for (int x = 0; x < c.width; x++)
      {
        const int py = c.picY + r, px = c.picX + x;
        const uint32_t want = bgr_of(p.y[size_t(py) * p.w + px], p.u[size_t(py / 2) * p.cw + px / 2], p.v[size_t(py / 2) * p.cw + px / 2]);
        uint32_t got;
        memcpy(&got, dst + size_t(c.flip ? c.height - 1 - r : r) * pitch + x * 4, 4);
        if (got != want && bad++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << r << ": " << std::hex << got << " != " << want;
      }
    EXPECT_EQ(bad, 0);
  }
}

TEST(Yuv420, StudioRangeEndsAndPrimaries)
{
  // Black and white of the studio range, the saturated primaries, and the clamped corners; the fourth byte is 0.
  const struct
  {
    uint8_t y, u, v;
    uint32_t bgrx;
  } cases[] = {
    {16, 128, 128, 0x000000}, {235, 128, 128, 0xFDFDFD}, {81, 90, 240, 0xFD0000}, {145, 54, 34, 0x00FE00},
    {41, 240, 110, 0x0000FE}, {0, 0, 0, 0x008700}, {255, 255, 255, 0xFF7BFF},
  };
  for (const auto &c : cases)
  {
    uint8_t out[8] = {};
    yuv420_to_bgrx(out, 8, &c.y, &c.u, &c.v, 1, 1, 1, 1, false);
    uint32_t got;
    memcpy(&got, out, 4);
    EXPECT_EQ(got, c.bgrx) << std::hex << got << " for " << int(c.y) << "," << int(c.u) << "," << int(c.v);
  }
}
