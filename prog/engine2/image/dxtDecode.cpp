// Software decoding of DXT1 and DXT5 levels, for textures that must become lockable as 32-bit.
// Endpoints expand without replicating their high bits, as the driver has always done.
#include <d3d9types.h>
#include <image/mvu_pixelConvert.h>
#include <stddef.h>

namespace
{
// Channels are ints so that the weighted sums in mix() do not wrap at 8 bits.
struct Bgra
{
  int b, g, r, a;
};

// The low bits stay zero: 0xFFFF gives blue 248, green 252 and red 248, not 255.
Bgra expand(unsigned c) { return Bgra{int(c & 31) << 3, int((c >> 5) & 63) << 2, int(c >> 11) << 3, 255}; }

// Weighted mean in integers, with `round` added before the division: 248 and 0 at weights 2 and 1
// give (496 + 1) / 3 = 165. Alpha is set by the caller, not mixed.
Bgra mix(const Bgra &e0, int w0, const Bgra &e1, int w1, int round, int div, int alpha)
{
  return Bgra{(w0 * e0.b + w1 * e1.b + round) / div, (w0 * e0.g + w1 * e1.g + round) / div,
    (w0 * e0.r + w1 * e1.r + round) / div, alpha};
}

unsigned le16(const uint8_t *p) { return p[0] | p[1] << 8; }
uint32_t le32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The four colours of a colour block; DXT1 blocks with c0 <= c1 have the three-colour form.
void block_colours(const uint8_t *block, bool threeColourForm, Bgra out[4])
{
  const unsigned c0 = le16(block), c1 = le16(block + 2);
  out[0] = expand(c0);
  out[1] = expand(c1);
  // The order of the raw 16-bit endpoints selects the form, so they are compared before expansion.
  // DXT5 passes false and has four opaque colours whatever the order.
  if (!threeColourForm || c0 > c1)
  {
    out[2] = mix(out[0], 2, out[1], 1, 1, 3, 255);
    out[3] = mix(out[0], 1, out[1], 2, 1, 3, 255);
  }
  else
  {
    out[2] = mix(out[0], 1, out[1], 1, 0, 2, 255);
    out[3] = mix(out[0], 1, out[1], 2, 1, 3, 0);
  }
}

// The sixteen alphas of a DXT5 alpha block, texel order.
void block_alphas(const uint8_t *block, int out[16])
{
  const int a0 = block[0], a1 = block[1];
  int table[8] = {a0, a1};
  // With a0 above a1 there are six steps between them: for 255 and 0, entry 2 is (6 * 255 + 3) / 7
  // = 219. Otherwise there are four steps, and the last two entries are fixed at 0 and 255.
  if (a0 > a1)
    for (int i = 1; i <= 6; i++)
      table[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  else
  {
    for (int i = 1; i <= 4; i++)
      table[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    table[6] = 0;
    table[7] = 255;
  }
  // The 48 index bits are taken as two 24-bit words, each holding eight 3-bit indexes, lowest bits
  // first.
  for (int half = 0; half < 2; half++)
  {
    const uint8_t *bits = block + 2 + half * 3;
    const uint32_t word = bits[0] | bits[1] << 8 | bits[2] << 16;
    for (int t = 0; t < 8; t++)
      out[half * 8 + t] = table[(word >> (3 * t)) & 7];
  }
}

void put_block(const Bgra colours[4], uint32_t indices, const int *alphas, int x0, int y0, int width, int height,
  uint8_t *dst, int dstPitch)
{
  // Blocks at the right and bottom edges may reach past the level; texels outside are skipped so
  // that nothing is written beyond dst.
  for (int y = 0; y < 4 && y0 + y < height; y++)
    for (int x = 0; x < 4 && x0 + x < width; x++)
    {
      const int t = 4 * y + x;
      const Bgra &c = colours[(indices >> (2 * t)) & 3];
      uint8_t *o = dst + ptrdiff_t(y0 + y) * dstPitch + (x0 + x) * 4;
      o[0] = uint8_t(c.b);
      o[1] = uint8_t(c.g);
      o[2] = uint8_t(c.r);
      o[3] = uint8_t(alphas ? alphas[t] : c.a);
    }
}
} // namespace

bool decode_dxt_level(uint32_t format, const uint8_t *blocks, int width, int height, uint8_t *dst, int dstPitch)
{
  const bool dxt5 = format == D3DFMT_DXT5;
  if (!dxt5 && format != D3DFMT_DXT1)
    return false;
  const uint8_t *block = blocks;
  // Blocks are read without row padding, and a partial block counts as whole: a level 5 wide takes
  // two blocks per row.
  for (int by = 0; by < height; by += 4)
    for (int bx = 0; bx < width; bx += 4)
    {
      int alphas[16];
      if (dxt5)
      {
        // In DXT5 the 8 alpha bytes come before the 8 colour bytes, so the pointer moves on before
        // the colours are read.
        block_alphas(block, alphas);
        block += 8;
      }
      Bgra colours[4];
      block_colours(block, !dxt5, colours);
      put_block(colours, le32(block + 4), dxt5 ? alphas : nullptr, bx, by, width, height, dst, dstPitch);
      block += 8;
    }
  return true;
}
