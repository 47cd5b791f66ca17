/*
 * Fills a zeroed 128-byte header at fixed offsets and appends the surface bytes unchecked, so a
 * mismatch between fields and data reaches the file.
 */
#include "ddsFixture.h"

#include <stddef.h>

namespace
{
void put32(std::vector<uint8_t> &out, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; i++)
    out[at + i] = uint8_t(v >> (8 * i));
}
} // namespace

std::vector<uint8_t> dds_file(const DdsFields &f, const std::vector<uint8_t> &data)
{
  std::vector<uint8_t> out;
  out.reserve(128 + data.size());
  out.resize(128, 0);
  put32(out, 0, dds_fourcc('D', 'D', 'S', ' '));
  put32(out, 4, 124);
  put32(out, 8, 0x1007 | (f.mips ? 0x20000 : 0)); // caps, height, width, pixel format
  put32(out, 12, f.height);
  put32(out, 16, f.width);
  put32(out, 28, f.mips);
  put32(out, 76, 32);
  // A fourCC excludes the RGB and alpha flags; without one, the two combine independently.
  put32(out, 80, f.fourCC ? 0x4 : (f.rgb ? 0x40 : 0) | (f.aMask ? 0x1 : 0));
  put32(out, 84, f.fourCC);
  put32(out, 88, f.bits);
  put32(out, 92, f.rMask);
  put32(out, 96, f.gMask);
  put32(out, 100, f.bMask);
  put32(out, 104, f.aMask);
  // A count of 1 sets the mip flag above but not these chain bits.
  put32(out, 108, 0x1000 | (f.mips > 1 ? 0x400008 : 0));
  put32(out, 112, f.caps2);
  for (uint8_t b : data)
    out.push_back(b);
  return out;
}

int dxt1_chain_bytes(int w, int h, int levels)
{
  int bytes = 0;
  for (int i = 0; i < levels; i++)
  {
    // Sides round up to whole 8-byte blocks: 8 x 8 with 3 levels gives 32 + 8 + 8 = 48.
    bytes += ((w + 3) / 4) * ((h + 3) / 4) * 8;
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  return bytes;
}
