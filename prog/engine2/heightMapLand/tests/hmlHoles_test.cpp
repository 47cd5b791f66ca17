// Holes: unit bits per cell, the coarse answer for large steps, and samples outside the hole grid.
#include "landFixture.h"

namespace
{
// 32 x 32 samples, holeShift 1 and chunkSize 4: 16 x 16 hole units in 4 x 4 cells.
Lnd1Land holed_land()
{
  Lnd1Land land = ramp_land(32, 32, 4, 1);
  land.holeShift = 1;
  land.holeUnits.assign(16 * 16, 0);
  land.holeUnits[1 + 1 * 16] = 1;  // samples 2..3 x 2..3
  land.holeUnits[9 + 14 * 16] = 1; // samples 18..19 x 28..29
  return land;
}
} // namespace

TEST(LandHoles, HoleUnitsCoverTheirSamples)
{
  auto land = land_from(holed_land());
  struct Case
  {
    int x, z;
    bool hole;
  } cases[] = {
    {2, 2, true}, {3, 3, true}, {1, 2, false}, {4, 2, false}, {18, 29, true}, {19, 28, true}, {20, 28, false},
    {-1, 0, true}, {0, -1, true}, {32, 0, true}, {0, 40, true}, // outside the hole grid
  };
  for (const Case &c : cases)
    EXPECT_EQ(land->isHole(c.x, c.z), c.hole) << c.x << " " << c.z;

  land->requestHeights(0, 0, 1, 32, 32);
  land->finishLoading();
  float h[5];
  const int hole[2] = {3, 2}, solid[2] = {4, 2};
  EXPECT_FALSE(land->getCellHeights(hole, h[0], h[1], h[2], h[3], h[4]));
  EXPECT_TRUE(land->getCellHeights(solid, h[0], h[1], h[2], h[3], h[4]));
}

TEST(LandHoles, FineStepsReadTheBits)
{
  auto land = land_from(holed_land());
  uint8_t out[16];
  EXPECT_EQ(land->getHoles(0, 0, 1, 4, out), 4);
  const uint8_t expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1};
  EXPECT_TRUE(std::equal(out, out + 16, expected));
  // Step 2 (= 2^holeShift) still reads the bits; the grid ends at sample 31.
  EXPECT_EQ(land->getHoles(26, 26, 2, 4, out), 7);
}

// A step larger than a hole unit does not look at the bits: rows outside are 255, single samples 1.
TEST(LandHoles, CoarseStepsMarkOnlyWhatLiesOutsideTheLand)
{
  auto land = land_from(holed_land());
  uint8_t out[9];
  EXPECT_EQ(land->getHoles(-4, -4, 4, 3, out), 3 + 2);
  const uint8_t expected[9] = {255, 255, 255, 1, 0, 0, 1, 0, 0};
  EXPECT_TRUE(std::equal(out, out + 9, expected));
  EXPECT_EQ(land->getHoles(24, 0, 4, 3, out), 3); // x = 32 is beyond the width
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(out[0], 0);
}

TEST(LandHoles, ACellWithOffsetZeroHasNoHolesWhateverBitsFollow)
{
  Lnd1Layout layout;
  std::vector<uint8_t> bytes = lnd1_bytes(holed_land(), 0, &layout);
  patch_int(bytes, layout.holes + 12, 0); // cell (0, 0)
  auto land = land_from_bytes(bytes);
  EXPECT_FALSE(land->isHole(2, 2));
  EXPECT_TRUE(land->isHole(18, 29));
}
