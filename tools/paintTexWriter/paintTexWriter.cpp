#include "paintTexWriter.h"

#include <cstddef>

namespace
{
void put32(std::vector<uint8_t> &out, int32_t v)
{
  for (int s = 0; s < 32; s += 8)
    out.push_back(uint8_t(uint32_t(v) >> s));
}
void put16(std::vector<uint8_t> &out, int v)
{
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
} // namespace

std::vector<uint8_t> paintable_texture_bytes(const PaintableTextureRecord &r)
{
  std::vector<uint8_t> out(r.description, r.description + 32);
  put16(out, r.width);
  put16(out, r.height);
  for (uint32_t t : r.texels)
    put32(out, int32_t(t));
  put32(out, int32_t(r.mask.size()));
  if (!r.mask.empty())
  {
    put32(out, r.maskWidth < 0 ? r.width : r.maskWidth);
    put32(out, r.maskHeight < 0 ? r.height : r.maskHeight);
    out.insert(out.end(), r.mask.begin(), r.mask.end());
  }
  put32(out, int32_t(r.bits.size()));
  out.insert(out.end(), r.bits.begin(), r.bits.end());
  return out;
}

std::vector<uint8_t> paint_mask_bytes(const std::vector<PaintMaskRun> &runs)
{
  std::vector<uint8_t> out;
  for (const PaintMaskRun &run : runs)
  {
    put16(out, run.length << 2 | run.mode);
    out.insert(out.end(), run.values.begin(), run.values.end());
  }
  return out;
}

std::vector<uint8_t> encode_paint_mask(const std::vector<uint8_t> &weights)
{
  constexpr std::size_t MAX_RUN = 0x3FFF;
  std::vector<PaintMaskRun> runs;
  for (std::size_t i = 0; i < weights.size();)
  {
    const uint8_t w = weights[i];
    std::size_t n = 1;
    if (w == 0 || w == 255)
    {
      while (i + n < weights.size() && weights[i + n] == w && n < MAX_RUN)
        n++;
      runs.push_back({w ? 1 : 0, int(n), {}});
    }
    else
    {
      while (i + n < weights.size() && weights[i + n] != 0 && weights[i + n] != 255 && n < MAX_RUN)
        n++;
      if (n == 1)
        runs.push_back({3, 0, {w}});
      else
        runs.push_back({2, int(n), std::vector<uint8_t>(weights.begin() + long(i), weights.begin() + long(i + n))});
    }
    i += n;
  }
  return paint_mask_bytes(runs);
}
