/*
 * Checks that the memory statistics follow each operation exactly, and that the printed report
 * shows the same numbers. Most tests take a snapshot with mark(), do one step, and compare the
 * difference with expect_delta, so what the process allocated earlier does not matter. Nothing
 * else may allocate between the snapshot and the comparison, since operator new is counted too.
 * The report tests print into plain arrays for the same reason and build the expected text from a
 * snapshot taken right after.
 */
#include <memory/mvu_mem.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace
{
// Signed throughout, because a free moves memory and pointers below the snapshot.
struct Delta
{
  int64_t malloc, realloc, free, memory, pointers;
};

class MemStatsTest : public ::testing::Test
{
protected:
  void mark() { before = get_mem_stats(); }
  Delta delta() const
  {
    MemStats now = get_mem_stats();
    return {int64_t(now.mallocCalls - before.mallocCalls), int64_t(now.reallocCalls) - int64_t(before.reallocCalls),
      int64_t(now.freeCalls - before.freeCalls), now.memoryNow - before.memoryNow, now.pointersNow - before.pointersNow};
  }
  MemStats before = {};
};

void expect_delta(const Delta &d, int64_t malloc, int64_t realloc, int64_t free, int64_t memory, int64_t pointers)
{
  EXPECT_EQ(d.malloc, malloc);
  EXPECT_EQ(d.realloc, realloc);
  EXPECT_EQ(d.free, free);
  EXPECT_EQ(d.memory, memory);
  EXPECT_EQ(d.pointers, pointers);
}
} // namespace

TEST_F(MemStatsTest, AllocAndFreeCountBlocksAndUsableBytes)
{
  mark();
  void *block = data_allocator->alloc(100);
  int64_t usable = int64_t(data_allocator->getSize(block));
  expect_delta(delta(), 1, 0, 0, usable, 1);
  mark();
  // Freed through another allocator than the one that made it: the counts are shared, so the block
  // still leaves them by the same number of bytes.
  string_allocator->free(block);
  expect_delta(delta(), 0, 0, 1, -usable, -1);
}

// Memory now moves by the block's usable bytes whether the block is a fresh one or one the thread's
// cache gives again, in every class and past them.
TEST_F(MemStatsTest, CachedBlocksCountTheirUsableBytes)
{
  // 1017 is just past the 16-byte steps: with its header it needs 1025 bytes, and the next class
  // in the table is 1296. 32760 still falls in the largest class, while 40000 is beyond it. Later
  // rounds can be served with chunks freed by earlier ones.
  for (size_t size : {size_t(1), size_t(24), size_t(100), size_t(1000), size_t(1017), size_t(5000), size_t(17000),
         size_t(32760), size_t(40000)})
    for (int round = 0; round < 3; round++)
    {
      SCOPED_TRACE(size);
      std::vector<void *> blocks;
      blocks.reserve(40); // the test's own blocks are not counted
      for (int i = 0; i < 40; i++)
      {
        // A fresh snapshot for every block, so an error in one cannot be cancelled out by another.
        mark();
        blocks.push_back(default_allocator->alloc(size));
        expect_delta(delta(), 1, 0, 0, int64_t(default_allocator->getSize(blocks.back())), 1);
      }
      for (void *block : blocks)
        default_allocator->free(block);
    }
}

TEST_F(MemStatsTest, FreeOfNullCountsOnlyTheCall)
{
  mark();
  main_allocator->free(nullptr);
  operator delete(nullptr);
  free_anywhere(nullptr);
  // Each of the three ways to free counts its call even for null, while memory and pointers stay
  // put.
  expect_delta(delta(), 0, 0, 3, 0, 0);
}

TEST_F(MemStatsTest, FailedTryAllocCountsTheCallOnly)
{
  mark();
  EXPECT_EQ(main_allocator->tryAlloc(SIZE_MAX / 2), nullptr);
  // The call is counted before its outcome matters: one malloc, but no block and no bytes.
  expect_delta(delta(), 1, 0, 0, 0, 0);
}

TEST_F(MemStatsTest, ReallocMovesTheCounts)
{
  void *block = main_allocator->alloc(16);
  int64_t oldUsable = int64_t(main_allocator->getSize(block));
  mark();
  block = main_allocator->realloc(block, 5000);
  // Memory moves by the difference of the usable sizes and the number of pointers stays the same,
  // even if the block had to move.
  expect_delta(delta(), 0, 1, 0, int64_t(main_allocator->getSize(block)) - oldUsable, 0);
  mark();
  void *fresh = main_allocator->realloc(nullptr, 64);
  // A realloc of null makes a new block, yet is counted under realloc and not under malloc; only
  // the pointer count shows the extra block.
  expect_delta(delta(), 0, 1, 0, int64_t(main_allocator->getSize(fresh)), 1);
  int64_t usable = int64_t(main_allocator->getSize(block));
  mark();
  // A failed resize keeps the block, and the statistics keep counting it.
  EXPECT_EQ(main_allocator->realloc(block, SIZE_MAX / 2), nullptr);
  expect_delta(delta(), 0, 1, 0, 0, 0);
  EXPECT_EQ(int64_t(main_allocator->getSize(block)), usable);
  main_allocator->free(block);
  main_allocator->free(fresh);
}

TEST_F(MemStatsTest, ShrinkCountsOnlyWhenItShrinks)
{
  void *block = main_allocator->alloc(2000);
  size_t usable = main_allocator->getSize(block);
  mark();
  main_allocator->shrink(block, usable);
  // Asking for more than the block holds is no error and does not grow it; like the exact size
  // above, it goes uncounted.
  main_allocator->shrink(block, usable + 100);
  expect_delta(delta(), 0, 0, 0, 0, 0);
  mark();
  main_allocator->shrink(block, 100);
  // A shrink that takes effect is counted as a realloc, and the memory difference is negative.
  expect_delta(delta(), 0, 1, 0, int64_t(main_allocator->getSize(block)) - int64_t(usable), 0);
  main_allocator->free(block);
}

TEST_F(MemStatsTest, OperatorNewAndDeleteCount)
{
  mark();
  int *p = new int[10];
  int64_t usable = int64_t(default_allocator->getSize(p));
  expect_delta(delta(), 1, 0, 0, usable, 1);
  mark();
  delete[] p;
  expect_delta(delta(), 0, 0, 1, -usable, -1);
}

TEST_F(MemStatsTest, CloneStringOfNullAllocatesNothingOfEmptyOneByte)
{
  mark();
  EXPECT_EQ(clone_string(nullptr, string_allocator), nullptr);
  expect_delta(delta(), 0, 0, 0, 0, 0);
  mark();
  char *empty = clone_string("", string_allocator);
  int64_t usable = int64_t(string_allocator->getSize(empty));
  // The empty string still needs a byte for its terminator, so unlike null it gets a real block
  // that must be freed.
  expect_delta(delta(), 1, 0, 0, usable, 1);
  EXPECT_GE(usable, 1);
  EXPECT_STREQ(empty, "");
  string_allocator->free(empty);
}

TEST_F(MemStatsTest, MaximaStayAfterFree)
{
  void *block = main_allocator->alloc(1 << 20);
  MemStats peak = get_mem_stats();
  main_allocator->free(block);
  MemStats after = get_mem_stats();
  // At least, not equal: an earlier test may already have driven the maximum higher than this
  // block does.
  EXPECT_GE(after.memoryMax, peak.memoryNow);
  EXPECT_GE(after.pointersMax, peak.pointersNow);
  EXPECT_LT(after.memoryNow, peak.memoryNow);
}

TEST_F(MemStatsTest, CountersHoldMoreThanTwoGigabytes)
{
  constexpr size_t GIGABYTE = size_t(1) << 30;
  void *blocks[3];
  mark();
  for (void *&b : blocks)
    b = main_allocator->alloc(GIGABYTE);
  Delta d = delta();
  // 3 GB is 3221225472 bytes, above the 2147483647 a signed 32-bit counter can hold.
  EXPECT_GE(d.memory, int64_t(3 * GIGABYTE));
  char text[512];
  print_mem_stats(text, sizeof(text));
  // Taken right after printing, with no allocation in between, so both show the same state. The
  // std::string used for the search comes later because it may allocate.
  MemStats s = get_mem_stats();
  char line[128];
  // The widths are minimums: 3 GB is 3145728 K, seven digits in a field of six, and is printed in
  // full.
  snprintf(line, sizeof(line), "  memory(max/now):             %9lld/%9lld  (%6lld/%6lld K)\n", (long long)s.memoryMax,
    (long long)s.memoryNow, (long long)(s.memoryMax >> 10), (long long)(s.memoryNow >> 10));
  EXPECT_NE(std::string(text).find(line), std::string::npos) << text;
  EXPECT_GE(s.memoryNow, int64_t(3 * GIGABYTE));
  for (void *b : blocks)
    main_allocator->free(b);
}

TEST(MemStatsReport, LinesInOrder)
{
  char text[1024];
  print_mem_stats(text, sizeof(text));
  MemStats s = get_mem_stats();
  char expected[1024];
  snprintf(expected, sizeof(expected),
    "--- Mem stats ---\n"
    "  calls(malloc/realloc/free):  %9llu/%9u/%9llu\n"
    "  memory(max/now):             %9lld/%9lld  (%6lld/%6lld K)\n"
    "  pointers(max/now):           %9lld/%9lld\n"
    "  commited(max/now):           %6zu/%6zu K\n",
    (unsigned long long)s.mallocCalls, s.reallocCalls, (unsigned long long)s.freeCalls, (long long)s.memoryMax,
    (long long)s.memoryNow, (long long)(s.memoryMax >> 10), (long long)(s.memoryNow >> 10), (long long)s.pointersMax,
    (long long)s.pointersNow, get_max_committed_size() / 1024, get_committed_size() / 1024);
  EXPECT_STREQ(text, expected);
}

TEST(MemStatsReport, CutToTheBuffer)
{
  char text[24];
  print_mem_stats(text, sizeof(text));
  // 23 characters and the terminator fill the 24 bytes: 18 for the first line with its newline,
  // then five of the second.
  EXPECT_STREQ(text, "--- Mem stats ---\n  cal");
  char none[1] = {'x'};
  // A buffer of one byte has room for the terminator alone; the 'x' put there first shows that it
  // is really written.
  print_mem_stats(none, 1);
  EXPECT_EQ(none[0], '\0');
}
