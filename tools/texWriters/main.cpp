// texWriters splash <file.dds>: the demo's loading-screen picture, an uncompressed 256 x 256 texture
// (a dusk sky over a dark street with a row of lit windows).
#include "texWriters.h"
#include <cstdio>
#include <cstring>
#include <fstream>

namespace
{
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
} // namespace

int main(int argc, char **argv)
{
  if (argc != 3 || strcmp(argv[1], "splash") != 0)
  {
    fprintf(stderr, "usage: texWriters splash <file.dds>\n");
    return 2;
  }
  const int size = 256;
  const std::vector<uint8_t> dds = dds_argb_bytes(splash_pixels(size, size).data(), size, size, 1);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char *>(dds.data()), std::streamsize(dds.size()));
  return out.good() ? 0 : 1;
}
