/*
 * Puts together TGA files byte by byte from the given header fields, without checking that they
 * agree with each other or with the data. Run-length data is made separately by tga_rle_rows and
 * passed in as the file's data, with the matching image type set by the caller.
 */
#include "tgaFixture.h"
#include <stdio.h>
#include <string.h>

std::vector<uint8_t> tga_file(const TgaFields &f, const std::vector<uint8_t> &data)
{
  std::vector<uint8_t> out = {f.idLength, f.colorMapType, f.imageType};
  // TGA stores 16-bit values low byte first.
  auto u16 = [&](uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  u16(f.colorMapFirst);
  u16(f.colorMapLength);
  out.push_back(f.colorMapEntryBits);
  u16(f.x);
  u16(f.y);
  u16(f.width);
  u16(f.height);
  out.push_back(f.bitsPerPixel);
  out.push_back(f.descriptor);
  // Entry bits are rounded up to whole bytes: four entries of 15 bits take 4 * 2 = 8 bytes.
  size_t filler = f.idLength + size_t(f.colorMapLength) * ((f.colorMapEntryBits + 7) / 8);
  for (size_t i = 0; i < filler; i++)
    out.push_back(uint8_t(0xA5 ^ i));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> tga_rle_rows(const std::vector<uint8_t> &stored, int width, int height, int bpp)
{
  std::vector<uint8_t> out;
  for (int y = 0; y < height; y++)
  {
    const uint8_t *row = stored.data() + size_t(y) * width * bpp;
    auto same = [&](int a, int b) { return memcmp(row + a * bpp, row + b * bpp, bpp) == 0; };
    for (int x = 0; x < width;)
    {
      int n = 1;
      while (x + n < width && n < 128 && same(x, x + n))
        n++;
      if (n > 1)
      {
        // The top bit marks a run and the low seven hold the count less one, so 128 pixels give
        // 0xFF.
        out.push_back(uint8_t(0x80 | (n - 1)));
        out.insert(out.end(), row + x * bpp, row + (x + 1) * bpp);
      }
      else
      {
        // Stops at the first equal pair but has already taken its first pixel: A B B B becomes a
        // raw packet A B, then a run of two B.
        while (x + n < width && n < 128 && !same(x + n - 1, x + n))
          n++;
        out.push_back(uint8_t(n - 1));
        out.insert(out.end(), row + x * bpp, row + (x + n) * bpp);
      }
      x += n;
    }
  }
  return out;
}

