#include "../dxtBlock_local.h"
#include "dxtQuality.h"

#include <dxtCompress/mvu_dxtCompress.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <vector>

namespace
{
uint32_t bgra(int r, int g, int b, int a) { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24; }
int u16(const uint8_t *p) { return p[0] | p[1] << 8; }
int color_index(const uint8_t *colors, int k) { return colors[4 + k / 4] >> (2 * (k % 4)) & 3; }
int alpha_index(const uint8_t *alpha, int k)
{
  uint64_t bits = 0;
  for (int i = 0; i < 6; i++)
    bits |= uint64_t(alpha[2 + i]) << (8 * i);
  return int(bits >> (3 * k) & 7);
}
} // namespace

// A colour that 5:6:5 holds exactly keeps c0 = c1 = that colour and index 0; one it does not hold is matched
// by a mix of two neighbouring codes, every pixel on the same index, within one step of each channel.
TEST(DxtBlock, OneColourBlocks)
{
  struct Case
  {
    int r, g, b;
    bool exact;
  } cases[] = {{255, 130, 66, true}, {0, 0, 0, true}, {200, 100, 50, false}, {3, 250, 129, false}};
  for (const Case &c : cases)
    for (int selection = 0; selection < 3; selection++)
    {
      uint32_t px[16];
      for (uint32_t &p : px)
        p = bgra(c.r, c.g, c.b, 255);
      uint8_t out[8];
      dxt_encode_block(DXT_MODE_DXT1, px, out, selection);
      if (c.exact)
      {
        EXPECT_EQ(u16(out), u16(out + 2)) << c.r << " " << selection;
        EXPECT_EQ(u16(out), c.r >> 3 << 11 | c.g >> 2 << 5 | c.b >> 3) << c.r << " " << selection;
      }
      EXPECT_GE(u16(out), u16(out + 2)) << c.r << " " << selection;
      for (int k = 1; k < 16; k++)
        EXPECT_EQ(color_index(out, k), color_index(out, 0)) << c.r << " " << selection << " " << k;
      EXPECT_EQ(color_index(out, 0) == 0, c.exact) << c.r << " " << selection;
      EXPECT_LE(dxtq::block_squared_error(out, px), 16 * 3) << c.r << " " << selection;
    }
}

// Every 8-bit value becomes the code whose expansion is nearest, the lower code on a tie; a block's working
// colours are its pixels' one by one.
TEST(DxtBlock, WorkingColoursAreTheNearestCodes)
{
  auto nearest = [](int v, int bits) {
    int best = 0;
    for (int code = 1; code < 1 << bits; code++)
    {
      const int e = bits == 6 ? expand6(code) : expand5(code), eb = bits == 6 ? expand6(best) : expand5(best);
      if (abs(e - v) < abs(eb - v))
        best = code;
    }
    return best;
  };
  for (int v = 0; v < 256; v++)
  {
    const WorkColor c = working_color(bgra(v, v, 255 - v, v));
    EXPECT_EQ(c.r, nearest(v, 5)) << v;
    EXPECT_EQ(c.g, nearest(v, 6)) << v;
    EXPECT_EQ(c.b, nearest(255 - v, 5)) << v;
    EXPECT_EQ(c.a, v);
  }
  uint32_t px[16];
  for (int k = 0; k < 16; k++)
    px[k] = bgra(k * 17, 255 - k * 13, k * 5, 255 - k);
  WorkColor c[16];
  working_colors(px, c);
  for (int k = 0; k < 16; k++)
  {
    const WorkColor one = working_color(px[k]);
    EXPECT_EQ(c[k].r, one.r) << k;
    EXPECT_EQ(c[k].g, one.g) << k;
    EXPECT_EQ(c[k].b, one.b) << k;
    EXPECT_EQ(c[k].a, one.a) << k;
  }
}

// End points by each selection, always with c0 >= c1 in packed form.
TEST(DxtBlock, EndPointSelections)
{
  uint32_t px[16];
  for (int i = 0; i < 16; i++)
    px[i] = bgra(64, 64, 64, 255);
  px[3] = bgra(255, 255, 255, 255); // brightest
  px[5] = bgra(0, 0, 0, 255); // darkest
  px[9] = bgra(255, 0, 0, 255);
  WorkColor c[16], c0, c1;
  for (int i = 0; i < 16; i++)
    c[i] = working_color(px[i]);
  EXPECT_EQ(c[0].r, 8); // 64 is nearest to the 5-bit code 8 (66) and the 6-bit code 16 (65)
  EXPECT_EQ(c[0].g, 16);

  select_end_points(c, DXT_ENDPOINTS_FARTHEST, c0, c1);
  EXPECT_EQ(packed565(c0), 0xFFFF);
  EXPECT_EQ(packed565(c1), 0);

  select_end_points(c, DXT_ENDPOINTS_EXTREMES, c0, c1);
  EXPECT_EQ(packed565(c0), 0xFFFF);
  EXPECT_EQ(packed565(c1), 0);

  // Average of the working colours: red (13*8 + 31 + 31) / 16 = 10, green (13*16 + 63) / 16 = 16,
  // blue (13*8 + 31) / 16 = 8; the farthest brighter colour is the white one.
  select_end_points(c, DXT_ENDPOINTS_AVERAGE, c0, c1);
  EXPECT_EQ(packed565(c0), 0xFFFF);
  EXPECT_EQ(packed565(c1), 10 << 11 | 16 << 5 | 8);

  // The encoder refits from there and does better than the pair with its best indices: white 0, black 1,
  // everything else nearest to the third 85.
  uint8_t out[8];
  dxt_encode_block(DXT_MODE_DXT1, px, out, DXT_ENDPOINTS_FARTHEST);
  const uint8_t pairOnly[8] = {0xFF, 0xFF, 0, 0, 0x3F, 0xF7, 0xFF, 0xFF};
  EXPECT_LT(dxtq::block_squared_error(out, px), dxtq::block_squared_error(pairOnly, px) * 0.95);
}

// Equally far pairs: (1, 2) comes first, before (1, 6) and (2, 6).
TEST(DxtBlock, FirstFarthestPairWins)
{
  uint32_t px[16];
  for (int i = 0; i < 16; i++)
    px[i] = bgra(128, 128, 128, 255);
  px[1] = bgra(0, 0, 255, 255); // blue 31
  px[2] = bgra(255, 0, 0, 255); // red 31
  px[6] = bgra(0, 125, 0, 255); // green 31: as far from red and from blue as they are from each other
  WorkColor c[16], c0, c1;
  for (int i = 0; i < 16; i++)
    c[i] = working_color(px[i]);
  select_end_points(c, DXT_ENDPOINTS_FARTHEST, c0, c1);
  EXPECT_EQ(packed565(c0), 31 << 11); // red packs higher
  EXPECT_EQ(packed565(c1), 31);
}

// Whatever the pixels, c0 packs at or above c1, and equal end points use index 0 only: a DXT1 block never
// takes the three-colour form.
TEST(DxtBlock, BlocksKeepTheFourColourForm)
{
  uint32_t seed = 7;
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
  for (int n = 0; n < 3000; n++)
  {
    uint32_t px[16];
    const int spread = n % 3 == 0 ? 256 : n % 3 == 1 ? 12 : 3; // noise, nearly flat, almost one colour
    const int r = int(next()), g = int(next()), b = int(next());
    for (uint32_t &p : px)
    {
      auto jitter = [&](int v) { return v + int(next()) % spread - spread / 2; };
      auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
      p = bgra(clamp(jitter(r)), clamp(jitter(g)), clamp(jitter(b)), 255);
    }
    for (int selection = 0; selection < 3; selection++)
    {
      uint8_t out[8];
      dxt_encode_block(DXT_MODE_DXT1, px, out, selection);
      ASSERT_GE(u16(out), u16(out + 2)) << n << " " << selection;
      if (u16(out) == u16(out + 2))
      {
        for (int k = 0; k < 16; k++)
          ASSERT_EQ(color_index(out, k), 0) << n << " " << selection << " " << k;
      }
    }
  }
}

TEST(DxtBlock, Dxt5AlphaPalettes)
{
  struct Case
  {
    int alphaA, alphaB, first, second, indexA, indexB;
  } cases[] = {
    {0, 128, 128, 128, 6, 0}, // some alpha 0: lo, hi, six values, 0, 255
    {10, 200, 200, 10, 1, 0}, // none 0: hi, lo, eight values
    {255, 0, 255, 255, 0, 6},
  };
  for (const Case &c : cases)
  {
    uint32_t px[16];
    for (int i = 0; i < 16; i++)
      px[i] = bgra(10, 20, 30, i % 2 ? c.alphaB : c.alphaA);
    uint8_t out[16];
    dxt_encode_block(DXT_MODE_DXT5, px, out, 0);
    EXPECT_EQ(out[0], c.first) << c.alphaA << " " << c.alphaB;
    EXPECT_EQ(out[1], c.second) << c.alphaA << " " << c.alphaB;
    EXPECT_EQ(alpha_index(out, 0), c.indexA) << c.alphaA << " " << c.alphaB;
    EXPECT_EQ(alpha_index(out, 1), c.indexB) << c.alphaA << " " << c.alphaB;
  }

  // Between end points: 10 and 200 give hi 200, lo 10, then (6 * 200 + 10 + 3) / 7 = 173 at index 2.
  uint32_t px[16];
  for (int i = 0; i < 16; i++)
    px[i] = bgra(0, 0, 0, i == 0 ? 10 : i == 1 ? 200 : 172);
  uint8_t out[16];
  dxt_encode_block(DXT_MODE_DXT5, px, out, 0);
  EXPECT_EQ(alpha_index(out, 2), 2);
}

TEST(DxtBlock, Dxt3ExplicitAlphaNibbles)
{
  uint32_t px[16] = {};
  px[0] = bgra(0, 0, 0, 0xF7);
  px[1] = bgra(0, 0, 0, 0x18);
  px[15] = bgra(0, 0, 0, 0xA0);
  uint8_t out[16];
  dxt_encode_block(DXT_MODE_DXT3, px, out, 0);
  EXPECT_EQ(out[0], 0x1F);
  EXPECT_EQ(out[7], 0xA0);
  EXPECT_EQ(out[3], 0);
}
