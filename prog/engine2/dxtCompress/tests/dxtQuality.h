// Synthetic test images and the colour error of DXT1 blocks as a graphics card decodes them (end points
// expanded with their high bits replicated, thirds rounded), for the quality test and the benchmark.
#pragma once
#include <math.h>
#include <stdint.h>
#include <vector>

namespace dxtq
{
const int SIDE = 256;

enum Image
{
  GRADIENT,
  NOISE,
  PHOTO, // smooth shading, hard edges, a little grain
};

inline uint32_t bgra(int r, int g, int b)
{
  auto c = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
  return c(b) | c(g) << 8 | c(r) << 16 | 0xFF000000u;
}

// SIDE x SIDE pixels, rows top first.
inline std::vector<uint32_t> make_image(Image kind)
{
  std::vector<uint32_t> px(SIDE * SIDE);
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
  for (int y = 0; y < SIDE; y++)
    for (int x = 0; x < SIDE; x++)
    {
      uint32_t &p = px[y * SIDE + x];
      if (kind == GRADIENT)
        p = bgra(x, y, (x + y) / 2);
      else if (kind == NOISE)
        p = bgra(int(next()), int(next()), int(next()));
      else
      {
        double s = 0.5 + 0.5 * sin(x * 0.031 + y * 0.017), t = 0.5 + 0.5 * cos(x * 0.011 - y * 0.027);
        int r = int(40 + 180 * s), g = int(30 + 150 * t), b = int(60 + 120 * s * t);
        if ((x - 90) * (x - 90) + (y - 110) * (y - 110) < 50 * 50)
          r = 230, g = 200 - y / 4, b = 40;
        if (x > 150 && x < 230 && y > 30 && y < 200 && (x / 16 + y / 16) % 2)
          r = 20, g = 30 + x / 8, b = 200;
        int grain = int(next() % 9) - 4;
        p = bgra(r + grain, g + grain, b + grain);
      }
    }
  return px;
}

// The 16 pixels of block (bx, by), row order.
inline void block_of(const std::vector<uint32_t> &px, int bx, int by, uint32_t out[16])
{
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      out[r * 4 + c] = px[(by * 4 + r) * SIDE + bx * 4 + c];
}

// Sum of squared channel differences between a DXT1 block and its 16 source pixels.
inline double block_squared_error(const uint8_t *block, const uint32_t src[16])
{
  const int c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
  int pal[4][3];
  for (int i = 0; i < 2; i++)
  {
    const int c = i ? c1 : c0;
    pal[i][0] = (c >> 11) << 3 | (c >> 13);
    pal[i][1] = (c >> 5 & 63) << 2 | (c >> 9 & 3);
    pal[i][2] = (c & 31) << 3 | (c >> 2 & 7);
  }
  for (int ch = 0; ch < 3; ch++)
    if (c0 > c1)
    {
      pal[2][ch] = (2 * pal[0][ch] + pal[1][ch] + 1) / 3;
      pal[3][ch] = (pal[0][ch] + 2 * pal[1][ch] + 1) / 3;
    }
    else
    {
      pal[2][ch] = (pal[0][ch] + pal[1][ch]) / 2;
      pal[3][ch] = 0;
    }
  double sum = 0;
  for (int k = 0; k < 16; k++)
  {
    const int *p = pal[block[4 + k / 4] >> (2 * (k % 4)) & 3];
    const int rgb[3] = {int(src[k] >> 16 & 255), int(src[k] >> 8 & 255), int(src[k] & 255)};
    for (int ch = 0; ch < 3; ch++)
      sum += double(p[ch] - rgb[ch]) * (p[ch] - rgb[ch]);
  }
  return sum;
}

inline double rmse(double squaredSum, int pixels) { return sqrt(squaredSum / (3.0 * pixels)); }
} // namespace dxtq
