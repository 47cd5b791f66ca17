/*
 * Checks two pure value helpers of the texture manager without a device: the gamma ramp at its
 * ends, at one middle entry and for gammas of 0 and below, and the NaN test against infinities,
 * ordinary numbers and NaN bit patterns of both signs.
 */
#include <3d/mvu_texMgr.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>

TEST(GammaRamp, OneIsAStraightLine)
{
  uint16_t ramp[256];
  make_gamma_ramp(1.0f, ramp);
  EXPECT_EQ(ramp[0], 0);
  EXPECT_EQ(ramp[255], 65535);
  // 65535 / 255 is 257, so entry i is exactly i * 257.
  for (int i = 0; i < 256; i++)
    EXPECT_EQ(ramp[i], uint16_t(std::lround(i * 65535.0 / 255))) << i;
}

TEST(GammaRamp, ZeroAndNegativeBehaveAsOne)
{
  uint16_t one[256], zero[256], negative[256];
  make_gamma_ramp(1.0f, one);
  make_gamma_ramp(0.0f, zero);
  make_gamma_ramp(-2.0f, negative);
  EXPECT_EQ(memcmp(one, zero, sizeof(one)), 0);
  EXPECT_EQ(memcmp(one, negative, sizeof(one)), 0);
}

TEST(GammaRamp, BrighterGammaLiftsTheMiddle)
{
  uint16_t ramp[256];
  make_gamma_ramp(2.0f, ramp);
  EXPECT_EQ(ramp[0], 0);
  EXPECT_EQ(ramp[255], 65535);
  // The exponent is 1 / gamma: 64 / 255 is about 0.251, its root about 0.501, giving 32832 where
  // the straight line has 16448.
  EXPECT_EQ(ramp[64], uint16_t(std::lround(std::pow(64 / 255.0, 0.5) * 65535)));
}

TEST(IsNanFloat, EveryNanAndNoInfinity)
{
  auto from_bits = [](uint32_t b) {
    float f;
    memcpy(&f, &b, 4);
    return f;
  };
  EXPECT_FALSE(is_nan_float(std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(is_nan_float(-std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(is_nan_float(0.0f));
  EXPECT_FALSE(is_nan_float(-1.5f));
  EXPECT_FALSE(is_nan_float(std::numeric_limits<float>::max()));
  // 0x7F800000 is infinity, so 0x7F800001 is the smallest positive NaN pattern, and 0x7FFFFFFF the
  // largest.
  for (uint32_t b : {0x7F800001u, 0x7FC00000u, 0x7FFFFFFFu, 0xFF800001u, 0xFFC00000u, 0xFFFFFFFFu})
    EXPECT_TRUE(is_nan_float(from_bits(b))) << std::hex << b;
}
