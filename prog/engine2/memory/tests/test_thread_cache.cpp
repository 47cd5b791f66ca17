#include "../sizeClasses.h"
#include "../threadCache.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <stdint.h>
#include <string.h>
#include <vector>

using size_classes::TABLE;

namespace
{
constexpr size_t HEADER = 8;

// A cached chunk, whose usable bytes as the cache tells them are the chunk's own.
void *take(ThreadCache &cache, size_t size)
{
  size_t usable = 0;
  void *block = cache.take(size, usable);
  if (block)
  {
    EXPECT_EQ(usable, PoolHeap::usableSize(block)) << size;
  }
  return block;
}

// A cache, its depot and a heap of their own over real pages, apart from the process heap.
class ThreadCacheTest : public ::testing::Test
{
protected:
  void SetUp() override { cache.open(); }
  void TearDown() override
  {
    cache.flush(heap);
    depot.drain();
  }

  MoreCore core{system_page_ops};
  PoolHeap heap{core};
  CacheDepot depot{heap};
  ThreadCache cache;
};
} // namespace

TEST(SizeClasses, EachRequestGetsTheSmallestClassThatHoldsIt)
{
  for (size_t size = 0; size <= size_classes::MAX_REQUEST; size++)
  {
    int cls = size_classes::of_request(size);
    ASSERT_GE(TABLE.chunk[cls] - HEADER, size) << size;
    if (cls > 0)
    {
      ASSERT_LT(TABLE.chunk[cls - 1] - HEADER, size) << size;
    }
  }
  for (int cls = 0; cls < size_classes::COUNT; cls++)
  {
    EXPECT_EQ(TABLE.chunk[cls] % 16, 0u);
    EXPECT_EQ(size_classes::of_chunk(TABLE.chunk[cls]), cls);
    EXPECT_GE(TABLE.keep[cls], 16);
  }
  // Chunks between classes, and beyond the largest, belong to none.
  EXPECT_EQ(size_classes::of_chunk(1040), -1);
  EXPECT_EQ(size_classes::of_chunk(4096), -1);
  EXPECT_EQ(size_classes::of_chunk(size_classes::MAX_CHUNK + 16), -1);
}

TEST_F(ThreadCacheTest, EveryClassGivesAlignedDisjointChunksOfItsSize)
{
  std::vector<std::pair<unsigned char *, size_t>> blocks;
  for (int cls = 0; cls < size_classes::COUNT; cls++)
    for (size_t size : {TABLE.chunk[cls] - HEADER, cls ? TABLE.chunk[cls - 1] - HEADER + 1 : 0})
    {
      auto *p = static_cast<unsigned char *>(cache.alloc(size, depot));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << cls;
      EXPECT_EQ(PoolHeap::chunkSize(p), TABLE.chunk[cls]) << cls;
      memset(p, int(blocks.size() & 0xFF), PoolHeap::usableSize(p));
      blocks.emplace_back(p, PoolHeap::usableSize(p));
    }
  for (size_t i = 0; i < blocks.size(); i++)
  {
    auto [p, usable] = blocks[i];
    for (size_t k = 0; k < usable; k++)
      ASSERT_EQ(p[k], static_cast<unsigned char>(i & 0xFF)) << i;
    EXPECT_TRUE(cache.free(p, depot));
  }
}

TEST(ThreadCacheClosed, TakesAndKeepsNothing)
{
  MoreCore core{system_page_ops};
  PoolHeap heap{core};
  ThreadCache cache;
  void *block = heap.alloc(40);
  EXPECT_EQ(take(cache, 40), nullptr);
  EXPECT_FALSE(cache.put(block));
  EXPECT_EQ(cache.cached(size_classes::of_request(40)), 0);
  heap.free(block);
}

TEST_F(ThreadCacheTest, TheLastFreedChunkComesBackFirst)
{
  void *a = cache.alloc(100, depot);
  void *b = cache.alloc(100, depot);
  EXPECT_NE(a, b);
  EXPECT_TRUE(cache.free(a, depot));
  EXPECT_EQ(take(cache, 100), a);
  // Another size of the same class shares the list.
  EXPECT_TRUE(cache.free(b, depot));
  EXPECT_EQ(take(cache, 97), b);
  EXPECT_TRUE(cache.free(a, depot));
  EXPECT_TRUE(cache.free(b, depot));
}

TEST_F(ThreadCacheTest, ListsFillInRunsAndSpillHalfWhenFull)
{
  int cls = size_classes::of_request(16);
  int keep = TABLE.keep[cls];
  std::vector<void *> blocks;
  blocks.push_back(cache.alloc(16, depot));
  EXPECT_EQ(cache.cached(cls), keep / 2 - 1);
  while (int(blocks.size()) < 3 * keep)
    blocks.push_back(cache.alloc(16, depot));
  EXPECT_LT(cache.cached(cls), keep / 2);
  for (size_t i = 0; i < blocks.size(); i++)
  {
    ASSERT_TRUE(cache.free(blocks[i], depot));
    ASSERT_LE(cache.cached(cls), keep) << i;
  }
  EXPECT_GE(cache.cached(cls), keep / 2);
  // A full list neither takes more nor spills without the heap.
  while (cache.cached(cls) < keep)
    ASSERT_TRUE(cache.free(heap.alloc(16), depot));
  void *extra = heap.alloc(16);
  EXPECT_FALSE(cache.put(extra));
  heap.free(extra);
}

TEST_F(ThreadCacheTest, ChunksOfNoClassStayWithTheHeap)
{
  void *odd = heap.alloc(4088); // a 4096-byte chunk: between two classes
  EXPECT_FALSE(cache.free(odd, depot));
  heap.free(odd);
  EXPECT_EQ(cache.alloc(size_classes::MAX_REQUEST + 1, depot), nullptr);
  void *big = heap.alloc(size_classes::MAX_REQUEST + 1);
  EXPECT_FALSE(cache.free(big, depot));
  heap.free(big);
  // A shrunk chunk of a class size is a class chunk like any other.
  void *shrunk = heap.alloc(1000);
  heap.shrink(shrunk, 100);
  EXPECT_EQ(PoolHeap::chunkSize(shrunk), 112u);
  EXPECT_TRUE(cache.free(shrunk, depot));
  EXPECT_EQ(take(cache, 100), shrunk);
  EXPECT_TRUE(cache.free(shrunk, depot));
}

TEST_F(ThreadCacheTest, FlushAndDrainGiveEveryChunkBack)
{
  std::vector<void *> blocks;
  for (int round = 0; round < 3; round++)
    for (int cls = 0; cls < size_classes::COUNT; cls++)
      for (int i = 0; i < TABLE.keep[cls]; i++)
        blocks.push_back(cache.alloc(TABLE.chunk[cls] - HEADER, depot));
  for (void *p : blocks)
    ASSERT_TRUE(cache.free(p, depot));
  cache.flush(heap);
  depot.drain();
  for (int cls = 0; cls < size_classes::COUNT; cls++)
    EXPECT_EQ(cache.cached(cls), 0);
  // All merged into one free top again (all but the region's closing fence), and trimmed.
  EXPECT_EQ(heap.topSize() + 16, core.committed());
  EXPECT_LE(core.committed(), 3u << 20);
  // A flushed cache keeps nothing until it is opened again.
  void *block = heap.alloc(40);
  EXPECT_EQ(take(cache, 40), nullptr);
  EXPECT_FALSE(cache.put(block));
  cache.open();
  EXPECT_TRUE(cache.put(block));
  void *again = cache.alloc(40, depot);
  EXPECT_NE(again, nullptr);
  cache.free(again, depot);
}

TEST_F(ThreadCacheTest, SpilledBatchesGoWholeToAnotherCache)
{
  int cls = size_classes::of_request(40);
  int keep = TABLE.keep[cls];
  std::vector<void *> blocks;
  for (int i = 0; i < keep + keep / 2; i++)
    blocks.push_back(cache.alloc(40, depot));
  for (void *p : blocks)
    ASSERT_TRUE(cache.free(p, depot)); // the list fills and spills one batch
  // Another thread's cache takes that batch instead of a fresh run of the heap.
  ThreadCache other;
  other.open();
  void *p = other.alloc(40, depot);
  EXPECT_NE(std::find(blocks.begin(), blocks.end(), p), blocks.end());
  EXPECT_EQ(other.cached(cls), keep / 2 - 1);
  for (int i = 0; i < keep / 2 - 1; i++)
    EXPECT_NE(std::find(blocks.begin(), blocks.end(), take(other, 40)), blocks.end());
  ASSERT_TRUE(other.free(p, depot));
  other.flush(heap);
}

TEST_F(ThreadCacheTest, AFullDepotSendsBatchesBackToTheHeap)
{
  int cls = size_classes::of_request(500);
  int batch = TABLE.keep[cls] / 2;
  // Batches of a class beyond the depot's fill go to the heap, which merges them into its top again.
  std::vector<void *> blocks;
  for (int i = 0; i < int(CacheDepot::MAX_BATCHES + 3) * batch + TABLE.keep[cls]; i++)
    blocks.push_back(heap.alloc(500));
  for (void *p : blocks)
    ASSERT_TRUE(cache.free(p, depot));
  int waiting = 0;
  void *b[size_classes::MAX_KEEP];
  while (depot.take(cls, b))
  {
    waiting++;
    release_chunks(b, batch, heap);
  }
  EXPECT_EQ(waiting, int(CacheDepot::MAX_BATCHES));
  cache.flush(heap);
  EXPECT_EQ(heap.topSize() + 16, core.committed());
}
