#include <dxtCompress/mvu_dxtCompress.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{
uint32_t bgra(int r, int g, int b, int a) { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24; }
int packed565(uint32_t px) { return int((px >> 19 & 31) << 11 | (px >> 10 & 63) << 5 | (px >> 3 & 31)); }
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

TEST(DxtBlock, OneColourGivesEqualEndPointsAndIndexZero)
{
  uint32_t px[16];
  for (uint32_t &p : px)
    p = bgra(200, 100, 50, 255);
  for (int selection = 0; selection < 3; selection++)
  {
    uint8_t out[8];
    dxt_encode_block(DXT_MODE_DXT1, px, out, selection);
    if (selection != DXT_ENDPOINTS_AVERAGE)
    {
      EXPECT_EQ(u16(out), packed565(px[0])) << selection;
      EXPECT_EQ(u16(out + 2), packed565(px[0])) << selection;
    }
    for (int k = 0; k < 16; k++)
      EXPECT_EQ(color_index(out, k), 0) << selection << " " << k;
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
  uint8_t out[8];

  dxt_encode_block(DXT_MODE_DXT1, px, out, DXT_ENDPOINTS_FARTHEST);
  EXPECT_EQ(u16(out), 0xFFFF);
  EXPECT_EQ(u16(out + 2), 0);
  EXPECT_EQ(color_index(out, 3), 0);
  EXPECT_EQ(color_index(out, 5), 1);

  dxt_encode_block(DXT_MODE_DXT1, px, out, DXT_ENDPOINTS_EXTREMES);
  EXPECT_EQ(u16(out), 0xFFFF);
  EXPECT_EQ(u16(out + 2), 0);

  // Average of the working colours: red (13*8 + 31 + 31) / 16 = 10, green (13*16 + 63) / 16 = 16,
  // blue (13*8 + 31) / 16 = 8; the farthest brighter colour is the white one.
  dxt_encode_block(DXT_MODE_DXT1, px, out, DXT_ENDPOINTS_AVERAGE);
  EXPECT_EQ(u16(out), 0xFFFF);
  EXPECT_EQ(u16(out + 2), 10 << 11 | 16 << 5 | 8);
}

TEST(DxtBlock, FirstFarthestPairWins)
{
  uint32_t px[16] = {};
  for (int i = 0; i < 16; i++)
    px[i] = bgra(128, 128, 128, 255);
  px[1] = bgra(0, 0, 248, 255); // blue 31
  px[2] = bgra(248, 0, 0, 255); // red 31: blue-red and red-blue pairs are equally far from each other
  px[6] = bgra(0, 0, 248, 255);
  uint8_t out[8];
  dxt_encode_block(DXT_MODE_DXT1, px, out, DXT_ENDPOINTS_FARTHEST);
  EXPECT_EQ(u16(out), 31 << 11); // red packs higher
  EXPECT_EQ(u16(out + 2), 31);
  EXPECT_EQ(color_index(out, 1), 1);
  EXPECT_EQ(color_index(out, 2), 0);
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
