// Heights: the level a query runs on, edge clamping, requests, cell heights and the heightfield units.
#include "landFixture.h"
#include <console/mvu_console.h>

#include <string>

// An even step is halved once per level until it is odd or the last level is reached. With a last
// level of 2, step 8 becomes 4 on level 1 and 2 on level 2, where it stays although it is still
// even.
TEST(LandHeights, EvenStepsRunOnCoarserLevelsUpToTheLast)
{
  auto land = land_from(ramp_land(64, 64, 8, 2));
  float h[4];
  land->getHeights(0, 16, 8, 4, 1, h, 4); // level 2 with step 2
  for (int i = 0; i < 4; i++)
    EXPECT_NEAR(h[i], ramp_height(8 * i, 16), HEIGHT_TOLERANCE) << i;
  // On level 2 the query covers samples 0, 2, 4 and 6 of row 4, all in chunk 0. The finer levels
  // must stay unread, which is the point of using a coarse one.
  EXPECT_NE(land->level(2).chunks[0], nullptr);
  for (int l = 0; l < 2; l++)
    for (int i = 0; i < land->level(l).chunksX * land->level(l).chunksZ; i++)
      EXPECT_EQ(land->level(l).chunks[i], nullptr) << l << " " << i;
  land->getHeights(3, 16, 3, 2, 1, h, 4); // odd step: level 0
  EXPECT_NEAR(h[1], ramp_height(6, 16), HEIGHT_TOLERANCE);
  // Row 16 is in chunk row 2, and the land has 64 / 8 = 8 chunks per row, so the chunk's index is
  // 2 * 8 + 0.
  EXPECT_NE(land->level(0).chunks[2 * 8], nullptr);
}

TEST(LandHeights, QueriesOutsideTheLandGiveTheNearestEdgeSample)
{
  auto land = land_from(ramp_land(16, 16, 8, 0));
  EXPECT_EQ(cell_height(*land, -5, 3), cell_height(*land, 0, 3));
  EXPECT_EQ(cell_height(*land, 4, -100), cell_height(*land, 4, 0));
  // Beyond the last chunk: its last sample.
  EXPECT_EQ(cell_height(*land, 40, 3), cell_height(*land, 15, 3));
  // Each axis is clamped on its own: 40 and 99 both become 15.
  EXPECT_EQ(cell_height(*land, 40, 99), cell_height(*land, 15, 15));
}

TEST(LandHeights, GetHeightsWritesRowsWithTheStride)
{
  auto land = land_from(ramp_land(32, 32, 8, 0));
  float out[3 * 2 * 2];
  std::fill(out, out + 12, -1000.0f);
  // The last argument is the distance between values in bytes: 8 is two floats. Rows follow each
  // other without a gap, so column 1 of row 1 is at out[2 * (1 + 3)] = out[8] and holds the height
  // at (5, 6).
  land->getHeights(4, 5, 1, 3, 2, out, 8);
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 3; i++)
    {
      EXPECT_NEAR(out[2 * (i + 3 * j)], ramp_height(4 + i, 5 + j), HEIGHT_TOLERANCE);
      EXPECT_EQ(out[2 * (i + 3 * j) + 1], -1000.0f); // untouched between values
    }
}

TEST(LandHeights, RequestsQueueEachMissingChunkOnce)
{
  auto land = land_from(ramp_land(32, 32, 8, 1));
  land->requestHeights(-20, 2, 1, 60, 2); // clamped to the chunks 0..3 of row 0
  EXPECT_EQ(land->level(0).pending.size(), 4);
  // Samples 0..8 touch chunks 0 and 1, which are already waiting, so the queue must not grow.
  land->requestHeights(0, 0, 1, 9, 1);
  EXPECT_EQ(land->level(0).pending.size(), 4);
  land->requestHeights(0, 0, 2, 2, 2); // level 1
  EXPECT_EQ(land->level(1).pending.size(), 1);
  EXPECT_FALSE(land->isIdle());
  cell_height(*land, 0, 20); // a chunk read at once is not queued again
  land->requestHeights(0, 20, 1, 1, 1);
  EXPECT_EQ(land->level(0).pending.size(), 4);
  land->finishLoading();
  EXPECT_TRUE(land->isIdle());
  EXPECT_EQ(land->level(0).pending.size(), 0);
  EXPECT_NE(land->level(0).chunks[3], nullptr);
}

// Unlike getHeights, this call neither reads a missing chunk nor clamps: it returns false in both
// situations, so a caller must check the result before using the heights.
TEST(LandHeights, CellHeightsComeFromLoadedChunksOnly)
{
  auto land = land_from(ramp_land(32, 32, 8, 0));
  const int cell[2] = {9, 4};
  float h00, h10, h01, h11, average;
  EXPECT_FALSE(land->getCellHeights(cell, h00, h10, h01, h11, average));
  land->requestHeights(0, 0, 1, 32, 32);
  land->finishLoading();
  ASSERT_TRUE(land->getCellHeights(cell, h00, h10, h01, h11, average));
  EXPECT_NEAR(h00, ramp_height(9, 4), HEIGHT_TOLERANCE);
  EXPECT_NEAR(h10, ramp_height(10, 4), HEIGHT_TOLERANCE);
  EXPECT_NEAR(h01, ramp_height(9, 5), HEIGHT_TOLERANCE);
  EXPECT_NEAR(h11, ramp_height(10, 5), HEIGHT_TOLERANCE);
  EXPECT_FLOAT_EQ(average, (h00 + h10 + h01 + h11) * 0.25f);
  // Cell 31 starts on the land's last column, but its right corners would be at 32, outside the
  // land.
  const int outside[][2] = {{-1, 3}, {31, 3}, {3, 40}};
  for (const int *c : outside)
    EXPECT_FALSE(land->getCellHeights(c, h00, h10, h01, h11, average)) << c[0] << " " << c[1];
}

TEST(LandHeights, CellHeightsNowReadWhatIsMissing)
{
  auto land = land_from(ramp_land(32, 32, 8, 0));
  float a[5], b[5];
  // The corners are at x 15 and 16 and z 7 and 8, on both sides of a chunk border in each
  // direction. The second call succeeds only if all four chunks were kept after the first.
  const int cell[2] = {15, 7}; // corners in four chunks
  ASSERT_TRUE(land->getCellHeightsNow(cell, a[0], a[1], a[2], a[3], a[4]));
  ASSERT_TRUE(land->getCellHeights(cell, b[0], b[1], b[2], b[3], b[4]));
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(a[i], b[i]);
  EXPECT_NEAR(a[3], ramp_height(16, 8), HEIGHT_TOLERANCE);
}

namespace
{
// Keeps each line put on the console so that the test can count the reports; the other calls do
// nothing.
class CapturedConsole final : public ConsoleDriver
{
public:
  std::vector<std::string> lines;
  void init(const char *) override {}
  void shutdown() override {}
  void puts(const char *text) override { lines.push_back(text); }
  void show() override {}
  void hide() override {}
  bool isVisible() override { return false; }
  float getHeight() override { return 0; }
  void setHeight(float) override {}
  void saveToFile(const char *) override {}
  void getLines(ConsoleStrList &) override {}
  void setLines(const ConsoleStrList &) override {}
};
} // namespace

// 16-bit units of 0.05 m would wrap beyond +-1638.35 m; they are clamped and reported once.
TEST(LandHeights, HeightfieldUnitsTruncateAndClampReportingOnce)
{
  CapturedConsole console;
  console::set_driver(&console, nullptr);
  HeightmapLand land;
  // Units are cut towards zero: 1.27 / 0.05 = 25.4 gives 25, and -1.27 gives -25, not -26. The
  // limits are symmetric, so -5000 ends at -32767 rather than -32768. NaN gives 0.
  struct Case
  {
    float height;
    int16_t units;
  } cases[] = {
    {1.27f, 25}, {-1.27f, -25}, {0.0f, 0}, {1638.3f, 32766}, {-1638.3f, -32766},
    {1700.0f, 32767}, {-5000.0f, -32767}, {1e30f, 32767}, {NAN, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(land.heightfieldUnits(c.height), c.units) << c.height;
  // The driver is a local object, so it is detached before the assertion below can return from the
  // test and leave the console pointing at it.
  console::set_driver(nullptr, nullptr);
  // 1700, -5000 and 1e30 are all clamped by the same land, yet only the first may print a line.
  ASSERT_EQ(console.lines.size(), 1u);
  EXPECT_NE(console.lines[0].find("clamped"), std::string::npos);
}
