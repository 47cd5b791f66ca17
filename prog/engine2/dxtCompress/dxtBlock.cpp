// Encoding one block. All colour arithmetic is on 5:6:5 integer working colours.
#include <dxtCompress/mvu_dxtCompress.h>
#include <stdlib.h>

namespace
{
struct WorkColor
{
  int r, g, b, a;
};

WorkColor working(uint32_t px) { return {int(px >> 19 & 31), int(px >> 10 & 63), int(px >> 3 & 31), int(px >> 24)}; }
int packed(const WorkColor &c) { return c.r << 11 | c.g << 5 | c.b; }
int norm2(const WorkColor &c) { return c.r * c.r + c.g * c.g + c.b * c.b; }
int dist2(const WorkColor &x, const WorkColor &y)
{
  int dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b;
  return dr * dr + dg * dg + db * db;
}

// The first farthest pair; a block of one colour gives (0, 1).
void farthest_pair(const WorkColor *c, WorkColor &c0, WorkColor &c1)
{
  int best = -1;
  for (int i = 0; i < 15; i++)
    for (int j = i + 1; j < 16; j++)
      if (int d = dist2(c[i], c[j]); d > best)
      {
        best = d;
        c0 = c[i];
        c1 = c[j];
      }
}

void extremes(const WorkColor *c, WorkColor &c0, WorkColor &c1)
{
  int lo = 0, hi = 0;
  for (int i = 1; i < 16; i++)
  {
    if (norm2(c[i]) < norm2(c[lo]))
      lo = i;
    if (norm2(c[i]) > norm2(c[hi]))
      hi = i;
  }
  c0 = c[lo];
  c1 = c[hi];
}

void average_and_farthest(const WorkColor *c, WorkColor &c0, WorkColor &c1)
{
  WorkColor avg = {0, 0, 0, 0};
  for (int i = 0; i < 16; i++)
  {
    avg.r += c[i].r;
    avg.g += c[i].g;
    avg.b += c[i].b;
  }
  avg.r /= 16;
  avg.g /= 16;
  avg.b /= 16;
  c0 = c1 = avg;
  int best = 0;
  for (int i = 0; i < 16; i++)
    if (int d = dist2(c[i], avg); d > best && norm2(c[i]) > norm2(avg))
    {
      best = d;
      c1 = c[i];
    }
}

void encode_colors(const WorkColor *c, int selection, uint8_t *out)
{
  WorkColor c0 = c[0], c1 = c[1];
  switch (selection)
  {
    case DXT_ENDPOINTS_FARTHEST: farthest_pair(c, c0, c1); break;
    case DXT_ENDPOINTS_EXTREMES: extremes(c, c0, c1); break;
    default: average_and_farthest(c, c0, c1); break;
  }
  if (packed(c0) < packed(c1))
  {
    WorkColor t = c0;
    c0 = c1;
    c1 = t;
  }
  auto third = [](int a, int b) { return (2 * a + b + 1) / 3; };
  const WorkColor palette[4] = {c0, c1, {third(c0.r, c1.r), third(c0.g, c1.g), third(c0.b, c1.b), 0},
    {third(c1.r, c0.r), third(c1.g, c0.g), third(c1.b, c0.b), 0}};
  int p0 = packed(c0), p1 = packed(c1);
  out[0] = uint8_t(p0);
  out[1] = uint8_t(p0 >> 8);
  out[2] = uint8_t(p1);
  out[3] = uint8_t(p1 >> 8);
  for (int row = 0; row < 4; row++)
  {
    uint8_t bits = 0;
    for (int k = 0; k < 4; k++)
    {
      const WorkColor &px = c[row * 4 + k];
      int index = 0, best = dist2(px, palette[0]);
      for (int i = 1; i < 4; i++)
        if (int d = dist2(px, palette[i]); d < best)
        {
          best = d;
          index = i;
        }
      bits |= uint8_t(index << (2 * k));
    }
    out[4 + row] = bits;
  }
}

void encode_explicit_alpha(const WorkColor *c, uint8_t *out)
{
  for (int k = 0; k < 8; k++)
    out[k] = uint8_t((c[2 * k].a >> 4) | (c[2 * k + 1].a >> 4) << 4);
}

void encode_interpolated_alpha(const WorkColor *c, uint8_t *out)
{
  int lo = 255, hi = 0;
  bool someZero = false;
  for (int i = 0; i < 16; i++)
  {
    if (c[i].a == 0)
    {
      someZero = true;
      continue;
    }
    lo = c[i].a < lo ? c[i].a : lo;
    hi = c[i].a > hi ? c[i].a : hi;
  }
  int palette[8];
  if (someZero)
  {
    int six[8] = {lo, hi, (4 * lo + hi + 2) / 5, (3 * lo + 2 * hi + 2) / 5, (2 * lo + 3 * hi + 2) / 5,
      (lo + 4 * hi + 2) / 5, 0, 255};
    for (int i = 0; i < 8; i++)
      palette[i] = six[i];
  }
  else
  {
    palette[0] = hi;
    palette[1] = lo;
    for (int i = 1; i <= 6; i++)
      palette[1 + i] = ((7 - i) * hi + i * lo + 3) / 7;
  }
  out[0] = uint8_t(palette[0]);
  out[1] = uint8_t(palette[1]);
  uint64_t bits = 0;
  for (int k = 0; k < 16; k++)
  {
    int index = 0, best = abs(c[k].a - palette[0]);
    for (int i = 1; i < 8; i++)
      if (int d = abs(c[k].a - palette[i]); d < best)
      {
        best = d;
        index = i;
      }
    bits |= uint64_t(index) << (3 * k);
  }
  for (int i = 0; i < 6; i++)
    out[2 + i] = uint8_t(bits >> (8 * i));
}
} // namespace

void dxt_encode_block(int mode, const uint32_t pixels[16], uint8_t *out, int colorSelection)
{
  WorkColor c[16];
  for (int i = 0; i < 16; i++)
    c[i] = working(pixels[i]);
  if (mode == DXT_MODE_DXT3)
    encode_explicit_alpha(c, out);
  else if (mode == DXT_MODE_DXT5)
    encode_interpolated_alpha(c, out);
  encode_colors(c, colorSelection, mode == DXT_MODE_DXT1 ? out : out + 8);
}
