/*
 * Checks PoolHeap from outside: tests call it, write into the blocks it answers with, and read
 * back addresses, usable sizes and contents. Reuse, merging and trimming are seen through block
 * addresses and through the free top and committed bytes, which the heap and its MoreCore report.
 * Later tests replace hand-picked calls with a long pseudo-random run and with byte scripts, run
 * on a plain heap and then through a CachedHeap. Those scripts are also written out as fuzzer
 * input.
 */
#include "heapScript.h"
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <vector>

namespace
{
constexpr size_t MB = size_t(1) << 20;

// Each test has a heap of its own over real pages, apart from the process heap.
class PoolHeapTest : public ::testing::Test
{
protected:
  // The heap is built from core, so core must stay declared first: members are constructed in this
  // order and destroyed in reverse.
  MoreCore core{system_page_ops};
  PoolHeap heap{core};
};

// A live block with the byte it was filled with. Blocks carrying different marks show an overlap,
// as the later fill changes bytes of the earlier block.
struct Block
{
  unsigned char *p;
  size_t size;
  unsigned char mark;
};

void fill(const Block &b) { memset(b.p, b.mark, b.size); }
bool intact(const Block &b)
{
  // A block of size 0 counts as intact.
  for (size_t i = 0; i < b.size; i++)
    if (b.p[i] != b.mark)
      return false;
  return true;
}
} // namespace

TEST_F(PoolHeapTest, FirstByteCommitsOneStep)
{
  void *p = heap.alloc(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(core.committed(), 65536u);
  EXPECT_GE(PoolHeap::usableSize(p), 1u);
}

TEST_F(PoolHeapTest, BlocksAreAlignedAndDisjoint)
{
  std::vector<Block> blocks;
  // 24 and 25 straddle a chunk boundary: with the 8-byte header they need 32 and 33 bytes, and
  // chunks come in multiples of 16, so the second takes 48.
  for (size_t size : {1, 15, 16, 24, 25, 100, 1000, 5000, 70000, 3})
  {
    Block b = {static_cast<unsigned char *>(heap.alloc(size)), size, static_cast<unsigned char>(blocks.size() + 1)};
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.p) % 16, 0u);
    EXPECT_GE(PoolHeap::usableSize(b.p), size);
    fill(b);
    blocks.push_back(b);
  }
  // Checked after the last fill, so damage done by a later block to an earlier one shows too.
  for (const Block &b : blocks)
    EXPECT_TRUE(intact(b));
}

TEST_F(PoolHeapTest, FreedBlockIsReused)
{
  void *a = heap.alloc(200);
  // Keeps a from bordering the free top, so freeing it leaves a separate free block to be found
  // again.
  void *guard = heap.alloc(16);
  heap.free(a);
  EXPECT_EQ(heap.alloc(200), a);
  heap.free(guard);
  heap.free(nullptr);
}

TEST_F(PoolHeapTest, NeighboursMergeWhenFreed)
{
  char *a = static_cast<char *>(heap.alloc(100));
  char *b = static_cast<char *>(heap.alloc(100));
  char *c = static_cast<char *>(heap.alloc(100));
  void *guard = heap.alloc(16);
  heap.free(a);
  heap.free(c);
  heap.free(b); // joins both sides
  // A chunk for 100 bytes takes 112 with its header, and 300 bytes need 320. Two joined neighbours
  // give 224, all three give 336, so this address comes back only after a full merge.
  EXPECT_EQ(heap.alloc(300), a);
  heap.free(guard);
}

TEST_F(PoolHeapTest, FreeNextToTopReturnsToTop)
{
  heap.alloc(16);
  size_t top = heap.topSize();
  void *p = heap.alloc(4000);
  EXPECT_LT(heap.topSize(), top);
  heap.free(p);
  // Equality shows that the whole chunk went back, header included.
  EXPECT_EQ(heap.topSize(), top);
}

TEST_F(PoolHeapTest, ReallocGrowsInPlaceIntoTopAndKeepsContents)
{
  char *p = static_cast<char *>(heap.alloc(100));
  memcpy(p, "payload", 8);
  // Nothing was allocated after p, so the free top follows it, and 50000 bytes still fit in the
  // first 65536 committed.
  EXPECT_EQ(heap.realloc(p, 50000), p);
  EXPECT_STREQ(p, "payload");
  EXPECT_GE(PoolHeap::usableSize(p), 50000u);
}

TEST_F(PoolHeapTest, ReallocMovesWhenBlocked)
{
  char *p = static_cast<char *>(heap.alloc(100));
  heap.alloc(16); // blocks growth in place
  memset(p, 'k', 100);
  char *q = static_cast<char *>(heap.realloc(p, 1000));
  ASSERT_NE(q, p);
  for (int i = 0; i < 100; i++)
    ASSERT_EQ(q[i], 'k');
  EXPECT_EQ(heap.alloc(100), p); // the old block was freed
}

TEST_F(PoolHeapTest, ReallocGrowsIntoAFreeNeighbour)
{
  char *p = static_cast<char *>(heap.alloc(100));
  char *n = static_cast<char *>(heap.alloc(400));
  // Separates n from the top, so the growth below has to come out of the freed n.
  heap.alloc(16);
  heap.free(n);
  strcpy(p, "stay");
  EXPECT_EQ(heap.realloc(p, 300), p);
  EXPECT_STREQ(p, "stay");
}

TEST_F(PoolHeapTest, ShrinkStaysInPlaceAndFreesTheRest)
{
  char *p = static_cast<char *>(heap.alloc(1000));
  heap.alloc(16);
  memset(p, 'w', 1000);
  heap.shrink(p, 100);
  EXPECT_LT(PoolHeap::usableSize(p), 200u);
  EXPECT_GE(PoolHeap::usableSize(p), 100u);
  for (int i = 0; i < 100; i++)
    ASSERT_EQ(p[i], 'w');
  // The shrink cuts a 1008-byte chunk to 112 and frees 896 behind it. 500 bytes need 512, so they
  // fit there, and the address must fall inside the old block.
  char *rest = static_cast<char *>(heap.alloc(500));
  EXPECT_GT(rest, p);
  EXPECT_LT(rest, p + 1000);
  EXPECT_EQ(heap.realloc(p, 50), p);
}

TEST_F(PoolHeapTest, AlignedBlocks)
{
  for (size_t alignment : {0, 32, 64, 4096, 65536, 100})
  {
    // An alignment of 0 means a page, 4096, and one that is no power of two is rounded up, so 100
    // becomes 128.
    size_t expected = alignment == 0 ? 4096 : alignment == 100 ? 128 : alignment;
    void *pad = heap.alloc(24); // vary the starting point
    void *p = heap.allocAligned(777, alignment);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % expected, 0u) << alignment;
    EXPECT_GE(PoolHeap::usableSize(p), 777u);
    memset(p, 3, 777);
    heap.free(pad);
  }
}

TEST_F(PoolHeapTest, FreeTopBeyondTwoMegabytesIsGivenBack)
{
  void *keep = heap.alloc(64);
  void *big = heap.alloc(8 * MB);
  EXPECT_GE(core.committed(), 8 * MB);
  heap.free(big);
  // Freeing big leaves a top of more than 8 MB, which is cut back to at most 2 MB. The peak in
  // maxCommitted must not fall with it.
  EXPECT_LE(core.committed(), 2 * MB);
  EXPECT_LE(heap.topSize(), 2 * MB);
  EXPECT_EQ(core.maxCommitted() >= 8 * MB, true);
  // The heap goes on working over the shortened region.
  void *again = heap.alloc(3 * MB);
  memset(again, 1, 3 * MB);
  heap.free(keep);
  heap.free(again);
}

TEST_F(PoolHeapTest, NewPoolsAreUsedAsSeparateRegions)
{
  char *small = static_cast<char *>(heap.alloc(100));
  char *huge = static_cast<char *>(heap.alloc(600 * MB)); // more than the first pool holds
  EXPECT_EQ(core.poolCount(), 2);
  huge[0] = 1;
  // Touching the last byte as well as the first shows that the range is committed up to its end.
  huge[600 * MB - 1] = 2;
  char *after = static_cast<char *>(heap.alloc(100)); // the first region's old top still serves
  EXPECT_LT(after - small, intptr_t(MB));
  heap.free(huge);
  EXPECT_LE(core.committed(), 4 * MB);
  heap.free(small);
  heap.free(after);
}

TEST_F(PoolHeapTest, TooLargeRequestsAnswerNull)
{
  // Adding a header to a size this close to the limit would wrap around to a tiny request, so it
  // has to be refused before the sum is used.
  EXPECT_EQ(heap.alloc(SIZE_MAX), nullptr);
  EXPECT_EQ(heap.allocAligned(SIZE_MAX / 2, 64), nullptr);
  void *p = heap.alloc(10);
  EXPECT_EQ(heap.realloc(p, SIZE_MAX - 4), nullptr);
  // A failed realloc leaves the old block alive and still the caller's.
  EXPECT_GE(PoolHeap::usableSize(p), 10u);
}

TEST_F(PoolHeapTest, RandomWorkKeepsEveryBlockIntact)
{
  // A fixed seed repeats the same sequence on every run, so the step printed by a failure can be
  // reached again.
  uint32_t state = 12345;
  // The low bits of such a generator repeat after short periods, so the lowest eight are dropped
  // before the remainders are taken.
  auto next = [&] { return state = state * 1103515245u + 12345u, state >> 8; };
  std::vector<Block> live;
  for (int step = 0; step < 30000; step++)
  {
    uint32_t r = next();
    // Beyond 50 live blocks about two steps in three allocate, one in six reallocates and one in
    // six frees, so the set keeps growing over the run.
    if (live.size() < 50 || r % 3 != 0)
    {
      size_t size = (next() % 8 == 0) ? next() % 300000 : next() % 600;
      Block b = {nullptr, size, static_cast<unsigned char>(step)};
      // About one block in ten is aligned, to between 16 and 512 bytes.
      b.p = static_cast<unsigned char *>(next() % 10 == 0 ? heap.allocAligned(size, size_t(16) << (next() % 6)) : heap.alloc(size));
      fill(b);
      live.push_back(b);
    }
    else
    {
      size_t i = next() % live.size();
      ASSERT_TRUE(intact(live[i])) << step;
      if (r % 2)
      {
        size_t size = next() % 5000;
        // A realloc preserves just the smaller of the old and new sizes, so no byte past that may
        // be compared.
        size_t kept = size < live[i].size ? size : live[i].size;
        live[i].p = static_cast<unsigned char *>(heap.realloc(live[i].p, size));
        for (size_t k = 0; k < kept; k++)
          ASSERT_EQ(live[i].p[k], live[i].mark);
        live[i].size = size;
        // Marks the grown tail too, since later checks cover the full new size.
        fill(live[i]);
      }
      else
      {
        heap.free(live[i].p);
        // The last entry fills the gap, as the order of live blocks does not matter.
        live[i] = live.back();
        live.pop_back();
      }
    }
  }
  for (const Block &b : live)
  {
    ASSERT_TRUE(intact(b));
    heap.free(b.p);
  }
  EXPECT_LE(core.committed(), 3 * MB);
}

namespace
{
// A named program for HeapScript. In big_blocks_trim the bytes 0, 0, 160, 255 allocate 160 * 256 =
// 40960 bytes times 64, that is 2621440.
struct ScriptCase
{
  const char *name;
  std::vector<uint8_t> bytes;
};

// Op bytes: 0 alloc (size lo, hi, 255 for 64 times the size), 1 free (index), 2 realloc (index, lo, hi),
// 3 aligned (shift, lo, hi), 4 shrink (index, lo, hi).
const ScriptCase SCRIPTS[] = {
  {"alloc_free", {0, 100, 0, 1, 0, 200, 0, 1, 1, 0, 1, 0}},
  {"merge_both_sides", {0, 50, 0, 1, 0, 60, 0, 1, 0, 70, 0, 1, 0, 16, 0, 1, 1, 0, 1, 1, 1, 0, 0, 170, 0, 1}},
  {"big_blocks_trim", {0, 0, 160, 255, 0, 0, 240, 255, 1, 0, 1, 0, 0, 10, 0, 1}},
  {"realloc_chain", {0, 10, 0, 1, 2, 0, 0, 4, 2, 0, 0, 1, 2, 0, 5, 0, 2, 0, 0, 100}},
  {"aligned_mix", {3, 0, 100, 0, 3, 5, 10, 0, 3, 9, 255, 1, 0, 20, 0, 1, 1, 1, 3, 8, 1, 0}},
  {"shrink_then_grow", {0, 0, 8, 1, 4, 0, 10, 0, 0, 200, 0, 1, 2, 0, 0, 16, 4, 1, 0, 0}},
  // With the high bit the op runs on the second thread; 0x7F and 0xFF end a thread's cache.
  {"cross_thread_free", {0, 100, 0, 1, 0, 24, 0, 1, 0, 0, 16, 1, 0x83, 0, 0x83, 0, 0xFF, 200, 0, 1, 0x7F, 0, 50, 0, 1, 0}},
  {"class_edges", {0, 16, 0, 1, 0, 17, 0, 1, 0, 0xF8, 3, 1, 0, 0x08, 0x80, 1, 0, 0x09, 0x80, 1, 0, 0, 2, 255, 0x83, 0,
                    0x83, 1, 0x83, 0, 0x83, 0, 0x83, 0, 0x83, 0, 0x7F, 0, 0, 0}},
};

class HeapScripts : public ::testing::TestWithParam<ScriptCase>
{
};

// The scripts are also the heap fuzzer's starting corpus.
void add_to_fuzz_corpus(const ScriptCase &script)
{
  // Results are ignored: the folder may exist already, and a corpus that cannot be written does
  // not fail the test.
  mkdir(MVU_FUZZ_CORPUS, 0755);
  std::string folder = MVU_FUZZ_CORPUS "/fuzz_pool_heap";
  mkdir(folder.c_str(), 0755);
  std::string path = folder + "/" + script.name;
  if (FILE *file = fopen(path.c_str(), "wb"))
  {
    fwrite(script.bytes.data(), 1, script.bytes.size(), file);
    fclose(file);
  }
}
} // namespace

TEST_P(HeapScripts, KeepEveryBlockIntact)
{
  MoreCore core{system_page_ops};
  PoolHeap heap{core};
  EXPECT_TRUE(HeapScript(GetParam().bytes.data(), GetParam().bytes.size()).run(heap));
  EXPECT_LE(core.committed(), 3 * MB);
  // With every block freed the whole region is one free top again (all but its closing fence).
  EXPECT_EQ(heap.topSize() + 16, core.committed());
  MoreCore cachedCore{system_page_ops};
  PoolHeap cachedBase{cachedCore};
  {
    // The scope ends cached before the check below, which holds only when no chunk is still kept
    // outside the base heap.
    CachedHeap cached{cachedBase};
    EXPECT_TRUE(HeapScript(GetParam().bytes.data(), GetParam().bytes.size()).run(cached));
  }
  EXPECT_EQ(cachedBase.topSize() + 16, cachedCore.committed());
  add_to_fuzz_corpus(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Scripts, HeapScripts, ::testing::ValuesIn(SCRIPTS),
  [](const ::testing::TestParamInfo<ScriptCase> &info) { return std::string(info.param.name); });

TEST_F(PoolHeapTest, ShrinkToMoreThanTheBlockChangesNothing)
{
  char *p = static_cast<char *>(heap.alloc(0));
  char *next = static_cast<char *>(heap.alloc(100));
  size_t usable = PoolHeap::usableSize(p);
  memset(next, 'n', 100);
  // Taking 5000 as the new size would place the block's end far inside or beyond next, so both the
  // usable size and the neighbour's bytes are checked.
  heap.shrink(p, 5000);
  EXPECT_EQ(PoolHeap::usableSize(p), usable);
  for (int i = 0; i < 100; i++)
    ASSERT_EQ(next[i], 'n');
}
