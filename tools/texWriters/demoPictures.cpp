// The demo's pictures drawn in code.
#include "demoPictures.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

std::vector<uint8_t> splash_pixels(int w, int h)
{
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
    {
      uint8_t *p = &px[(size_t(y) * w + x) * 4];
      const float t = float(y) / float(h - 1);
      const bool street = y > h * 3 / 4;
      const bool window = y > h / 2 && y < h * 5 / 8 && (x / 8) % 3 == 1 && ((x + y) / 4) % 2 == 0;
      const uint8_t r = window ? 240 : street ? 24 : uint8_t(40 + 150 * t);
      const uint8_t g = window ? 200 : street ? 24 : uint8_t(30 + 60 * t);
      const uint8_t b = window ? 90 : street ? 32 : uint8_t(90 - 40 * t);
      p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
    }
  return px;
}

namespace
{
// The arrow's outline from the tip, in texels: down the left edge, out to the tail and back.
const float arrow_outline[][2] = {{8, 8}, {8, 26}, {12, 22}, {15.5f, 29}, {18.5f, 27.5f}, {15, 20.5f}, {20.5f, 20.5f}};
const int arrow_corners = sizeof(arrow_outline) / sizeof(arrow_outline[0]);

// Even-odd rule over the outline.
bool in_arrow(float x, float y)
{
  bool inside = false;
  for (int i = 0, j = arrow_corners - 1; i < arrow_corners; j = i++)
  {
    const float xi = arrow_outline[i][0], yi = arrow_outline[i][1], xj = arrow_outline[j][0], yj = arrow_outline[j][1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
      inside = !inside;
  }
  return inside;
}
} // namespace

std::vector<uint8_t> arrow_cursor_pixels()
{
  const int n = ARROW_SIZE;
  std::vector<uint8_t> px(size_t(n) * n * 4, 0);
  // The tip's texel is the arrow's although the outline's point only touches it.
  auto inside = [](int x, int y) {
    return (x == ARROW_HOT_SPOT && y == ARROW_HOT_SPOT) || in_arrow(float(x) + 0.5f, float(y) + 0.5f);
  };
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++)
    {
      const bool fill = inside(x, y);
      bool edge = false;
      for (int dy = -1; dy <= 1 && !fill; dy++)
        for (int dx = -1; dx <= 1; dx++)
          edge = edge || inside(x + dx, y + dy);
      if (!fill && !edge)
        continue;
      uint8_t *p = &px[(size_t(y) * n + x) * 4];
      const uint8_t v = fill ? 255 : 0;
      p[0] = p[1] = p[2] = v, p[3] = 255;
    }
  return px;
}

std::vector<uint8_t> tire_mark_pixels()
{
  const int n = TIRE_MARK_SIZE;
  std::vector<uint8_t> px(size_t(n) * n * 4);
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++)
    {
      uint8_t *p = &px[(size_t(y) * n + x) * 4];
      const float u = (float(x) + 0.5f) / float(n) * 2 - 1; // -1 .. 1 across the tyre
      const float edge = std::min(1.f, (1 - std::fabs(u)) * 4);
      // Blocks in two rows across the tyre, the rows half a block apart along it.
      const bool groove = std::abs(x - n / 2) < 2 || (y + (x < n / 2 ? 0 : n / 4)) % (n / 2) < 3;
      const float density = groove ? 0.55f : 0.9f;
      p[0] = 22, p[1] = 20, p[2] = 20, p[3] = uint8_t(std::lround(255 * density * edge));
    }
  return px;
}
