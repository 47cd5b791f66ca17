// The loader fiber over a land file with overlapped reads: slices, finishing, stopping, and reads made
// on the game's fiber while the loader is paused inside a read.
#include "landFixture.h"
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_strCase.h>
#include <osApiWrappers/mvu_timer.h>

namespace
{
// 384 x 384 samples in 8 x 8 chunks: 300 KB, more than the stream's buffer, so chunk reads wait.
constexpr int SIZE = 384;
constexpr int CHUNKS = SIZE / 8;

class LandLoader : public testing::Test
{
protected:
  void SetUp() override
  {
    init_cpu_timer();
    init_case_tables();
    add_base_path("");
    ASSERT_TRUE(lnd1_save("land.lnd", ramp_land(SIZE, SIZE, 8, 0)));
    ASSERT_TRUE(land.loadFile("land.lnd", 0));
  }

  // Chunks spread over the file from its end backwards, so that every read waits.
  static int diagonalZ(int i) { return (CHUNKS - 1 - i) * 8; }
  void requestDiagonal(int count)
  {
    for (int i = 0; i < count; i++)
      land.requestHeights(i * 8, diagonalZ(i), 1, 1, 1);
  }
  int loadedDiagonal(int count)
  {
    int n = 0;
    for (int i = 0; i < count; i++)
      n += land.level(0).chunks[i + (CHUNKS - 1 - i) * CHUNKS] != nullptr;
    return n;
  }
  void expectDiagonalHeights(int count)
  {
    for (int i = 0; i < count; i++)
    {
      const int cell[2] = {i * 8 + 3, diagonalZ(i) + 5};
      float h[5];
      ASSERT_TRUE(land.getCellHeights(cell, h[0], h[1], h[2], h[3], h[4])) << i;
      EXPECT_NEAR(h[0], ramp_height(cell[0], cell[1]), HEIGHT_TOLERANCE) << i;
      EXPECT_NEAR(h[3], ramp_height(cell[0] + 1, cell[1] + 1), HEIGHT_TOLERANCE) << i;
    }
  }
  // Slices until the loader has paused in the middle of its pass.
  void runIntoPass()
  {
    land.budgetUs = 0;
    for (int i = 0; i < 3; i++)
      land.continueLoading();
    ASSERT_TRUE(land.lastSliceEnd() == HeightmapLand::SLICE_MARK || land.lastSliceEnd() == HeightmapLand::SLICE_IDLE);
    ASSERT_FALSE(land.isIdle());
  }

  HeightmapLand land;
};
} // namespace

TEST_F(LandLoader, WithNothingQueuedASliceRunsOnePassAndReturns)
{
  land.continueLoading();
  EXPECT_EQ(land.lastSliceEnd(), HeightmapLand::SLICE_PASS_DONE);
  EXPECT_TRUE(land.isIdle());
}

TEST_F(LandLoader, SlicesServeTheQueueAndResumeInsideAReadThatEndedASlice)
{
  requestDiagonal(20);
  land.budgetUs = 0;
  int slices = 0, idleEnds = 0;
  while (!land.isIdle() && slices < 100000)
  {
    const int before = loadedDiagonal(20);
    land.continueLoading();
    slices++;
    if (land.lastSliceEnd() == HeightmapLand::SLICE_IDLE)
    {
      idleEnds++;
      EXPECT_TRUE(land.isLoaderBusy());
      EXPECT_EQ(loadedDiagonal(20), before); // the chunk under way is not there yet
    }
  }
  EXPECT_TRUE(land.isIdle());
  EXPECT_GT(idleEnds, 0);
  EXPECT_GT(slices, 20);
  EXPECT_EQ(loadedDiagonal(20), 20);
  expectDiagonalHeights(20);
}

TEST_F(LandLoader, FinishingBeforeAnySliceServesEverythingOnTheGamesFiber)
{
  requestDiagonal(30);
  land.finishLoading();
  EXPECT_EQ(land.lastSliceEnd(), HeightmapLand::SLICE_NONE); // the loader never ran
  EXPECT_TRUE(land.isIdle());
  expectDiagonalHeights(30);
}

TEST_F(LandLoader, FinishingWhileSuspendedMidPassParksTheLoaderFirst)
{
  requestDiagonal(30);
  runIntoPass();
  land.finishLoading();
  EXPECT_EQ(land.lastSliceEnd(), HeightmapLand::SLICE_PARKED);
  EXPECT_TRUE(land.isIdle());
  expectDiagonalHeights(30);
  // The loader leaves its parking point again with the next slice.
  land.requestHeights(200, 8, 1, 1, 1);
  land.budgetUs = 15000;
  for (int i = 0; i < 1000 && !land.isIdle(); i++)
    land.continueLoading();
  EXPECT_TRUE(land.isIdle());
}

TEST_F(LandLoader, StoppingDrainsTheQueueBeforeTheFiberEnds)
{
  requestDiagonal(25);
  runIntoPass();
  land.stopLoading();
  EXPECT_FALSE(land.hasLoaderFiber());
  EXPECT_TRUE(land.isIdle());
  expectDiagonalHeights(25);
  land.continueLoading(); // no fiber: nothing happens
}

// The heightfield builder reads chunks on the game's fiber while the loader may be in a read: the
// loader's read completes first, and both give the file's heights.
TEST_F(LandLoader, SynchronousReadsWhileTheLoaderWaitsForARead)
{
  requestDiagonal(10);
  land.budgetUs = 0;
  for (int i = 0; i < 10000 && land.lastSliceEnd() != HeightmapLand::SLICE_IDLE; i++)
    land.continueLoading();
  ASSERT_EQ(land.lastSliceEnd(), HeightmapLand::SLICE_IDLE);
  ASSERT_TRUE(land.isLoaderBusy());
  float now[5], sliced[5];
  const int far[2] = {SIZE - 10, 10}; // near the file's start, away from the loader's read
  ASSERT_TRUE(land.getCellHeightsNow(far, now[0], now[1], now[2], now[3], now[4]));
  EXPECT_FALSE(land.isLoaderBusy());
  EXPECT_NEAR(now[0], ramp_height(far[0], far[1]), HEIGHT_TOLERANCE);
  while (!land.isIdle())
    land.continueLoading();
  expectDiagonalHeights(10);

  // Every cell read at once equals the same cell served by the loader.
  HeightmapLand other;
  ASSERT_TRUE(other.loadFile("land.lnd", 0));
  for (int z = 0; z < 40; z += 3)
    for (int x = 0; x < 40; x += 5)
    {
      const int cell[2] = {x, z};
      land.requestHeights(x, z, 1, 2, 2);
      while (!land.isIdle())
        land.continueLoading();
      ASSERT_TRUE(land.getCellHeights(cell, sliced[0], sliced[1], sliced[2], sliced[3], sliced[4]));
      ASSERT_TRUE(other.getCellHeightsNow(cell, now[0], now[1], now[2], now[3], now[4]));
      for (int i = 0; i < 5; i++)
        EXPECT_EQ(now[i], sliced[i]) << x << " " << z;
    }
}

// A land loaded again while its loader is paused in a pass, between reads and inside one.
TEST_F(LandLoader, AReloadedLandAndASecondLandShareTheConvertedThread)
{
  for (bool insideRead : {false, true})
  {
    requestDiagonal(5);
    land.budgetUs = 0;
    for (int i = 0; i < 10000 && !(land.lastSliceEnd() == HeightmapLand::SLICE_MARK && land.isLoaderBusy() == insideRead);
         i++)
      land.continueLoading();
    ASSERT_FALSE(land.isIdle());
    ASSERT_TRUE(land.loadFile("land.lnd", 0));
    EXPECT_TRUE(land.isIdle()); // the old queue went with the old file
    land.requestHeights(8, 16, 1, 1, 1);
    while (!land.isIdle())
      land.continueLoading();
    EXPECT_NEAR(cell_height(land, 9, 17), ramp_height(9, 17), HEIGHT_TOLERANCE);
  }
  HeightmapLand second;
  ASSERT_TRUE(second.loadFile("land.lnd", 0));
  second.requestHeights(100, 100, 1, 1, 1);
  for (int i = 0; i < 1000 && !second.isIdle(); i++)
    second.continueLoading();
  EXPECT_TRUE(second.isIdle());
  EXPECT_NEAR(cell_height(second, 101, 102), ramp_height(101, 102), HEIGHT_TOLERANCE);
}
