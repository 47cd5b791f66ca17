// Gradient noise with the start-up tables (0x42C5FFB1), checked against values worked out independently from
// the table-filling and interpolation rules.
#include <math/mvu_noise.h>

#include <gtest/gtest.h>

#include <math.h>

namespace
{
class Noise : public testing::Test
{
protected:
  // The noise functions read tables shared by the whole program, so they are refilled before each
  // test and a changed start value cannot leak into the next.
  void SetUp() override { init_noise(0x42C5FFB1); }
};

TEST_F(Noise, PermutationOfTheStartUpTables)
{
  const int first[8] = {243, 244, 135, 66, 25, 14, 202, 246};
  for (int n = 0; n < 8; n++)
  {
    EXPECT_EQ(noise_perm(n), first[n]);
    EXPECT_EQ(noise_perm(n + 256), first[n]);
  }
  // If 256 lookups hit all 256 slots, no value repeats, which proves a permutation.
  bool seen[256] = {};
  for (int n = 0; n < 256; n++)
    seen[noise_perm(n)] = true;
  for (bool s : seen)
    EXPECT_TRUE(s);
}

TEST_F(Noise, Values)
{
  EXPECT_NEAR(noise1(0.5f), -0.0322266f, 1e-6f);
  EXPECT_NEAR(noise1(12.3f), -0.0263800f, 1e-6f);
  // Negative input exposes a cell index truncated toward zero: -7.75 lies in the cell starting at
  // -8, offset 0.25, not at -7.
  EXPECT_NEAR(noise1(-7.75f), 0.1413574f, 1e-6f);
  EXPECT_NEAR(noise1(100.125f), 0.0596409f, 1e-6f);
  EXPECT_NEAR(noise3({0.5f, 1.25f, 2.75f}), -0.0845692f, 1e-6f);
  EXPECT_NEAR(noise3({-3.3f, 0.1f, 7.9f}), -0.2652664f, 1e-6f);
  EXPECT_NEAR(noise3({10.5f, 20.25f, -30.125f}), 0.0325214f, 1e-6f);
}

TEST_F(Noise, ZeroAtLatticePointsAndBounded)
{
  for (int x = -20; x <= 20; x++)
  {
    EXPECT_EQ(noise1(float(x)), 0.0f);
    EXPECT_EQ(noise3({float(x), 3, -7}), 0.0f);
  }
  for (int k = 0; k < 1000; k++)
    EXPECT_LE(fabsf(noise1(k * 0.0137f)), 1.0f);
}

TEST_F(Noise, AnotherStartValueChangesEveryone)
{
  float before = noise3({0.5f, 1.25f, 2.75f});
  init_noise(0x123456);
  EXPECT_NE(noise3({0.5f, 1.25f, 2.75f}), before);
  init_noise(0x42C5FFB1);
  EXPECT_EQ(noise3({0.5f, 1.25f, 2.75f}), before);
}

float octave_sum(Point3 p, float H, float lacunarity, int whole, float rest)
{
  float value = 0, frequency = 1;
  for (int i = 0; i < whole; i++, frequency *= lacunarity)
  {
    value += noise3(p) * powf(frequency, -H);
    p = p * lacunarity;
  }
  return value + rest * noise3(p) * powf(frequency, -H);
}

TEST_F(Noise, TurbulenceSumsWholeOctavesAndAFraction)
{
  Point3 start(0.3f, 0.7f, 1.9f);
  Point3 p = start;
  // Two whole octaves weigh 1 and 2^-0.5; the third weighs 4^-0.5 = 0.5, halved again by the
  // fraction 0.5.
  EXPECT_NEAR(noise_turbulence(p, 0.5f, 2.0f, 2.5f), octave_sum(start, 0.5f, 2.0f, 2, 0.5f), 1e-5f);
  EXPECT_EQ(p, start * 4.0f); // scaled once per whole octave
  p = start;
  // Asking for 80 octaves must give the sum of 50. Lacunarity 1.2 keeps the frequency near 9100
  // there; with 2 it would reach 2^50, where floats hold no fraction.
  EXPECT_NEAR(noise_turbulence(p, 0.6f, 1.2f, 80), octave_sum(start, 0.6f, 1.2f, 50, 0), 1e-5f);
}

// The weights are kept by H; a later call with more octaves must not meet weights never computed.
TEST_F(Noise, CachedWeightsServeMoreOctavesLater)
{
  Point3 start(0.3f, 0.7f, 1.9f);
  Point3 p = start;
  // No other test here uses H = 0.8, so this one-octave call is the first to need its weights.
  noise_turbulence(p, 0.8f, 2.0f, 1);
  p = start;
  EXPECT_NEAR(noise_turbulence(p, 0.8f, 2.0f, 6), octave_sum(start, 0.8f, 2.0f, 6, 0), 1e-5f);
}
} // namespace
