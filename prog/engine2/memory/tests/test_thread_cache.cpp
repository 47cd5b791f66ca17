#include "../sizeClasses.h"
#include "../threadCache.h"
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <vector>

using size_classes::TABLE;

namespace
{
constexpr size_t HEADER = 8;

// A cache and a heap of its own over real pages, apart from the process heap.
class ThreadCacheTest : public ::testing::Test
{
protected:
  void TearDown() override { cache.flush(heap); }

  MoreCore core{system_page_ops};
  PoolHeap heap{core};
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
      ASSERT_LT(TABLE.chunk[cls - 1] - HEADER, size) << size;
  }
  for (int cls = 0; cls < size_classes::COUNT; cls++)
  {
    EXPECT_EQ(TABLE.chunk[cls] % 16, 0u);
    EXPECT_EQ(size_classes::of_chunk(TABLE.chunk[cls]), cls);
    EXPECT_GE(TABLE.keep[cls], 8);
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
      auto *p = static_cast<unsigned char *>(cache.alloc(size, heap));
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
    EXPECT_TRUE(cache.free(p, heap));
  }
}

TEST_F(ThreadCacheTest, TheLastFreedChunkComesBackFirst)
{
  void *a = cache.alloc(100, heap);
  void *b = cache.alloc(100, heap);
  EXPECT_NE(a, b);
  EXPECT_TRUE(cache.free(a, heap));
  EXPECT_EQ(cache.take(100), a);
  // Another size of the same class shares the list.
  EXPECT_TRUE(cache.free(b, heap));
  EXPECT_EQ(cache.take(97), b);
  EXPECT_TRUE(cache.free(a, heap));
  EXPECT_TRUE(cache.free(b, heap));
}

TEST_F(ThreadCacheTest, ListsFillInRunsAndSpillHalfWhenFull)
{
  int cls = size_classes::of_request(16);
  int keep = TABLE.keep[cls];
  std::vector<void *> blocks;
  blocks.push_back(cache.alloc(16, heap));
  EXPECT_EQ(cache.cached(cls), keep / 2 - 1);
  while (int(blocks.size()) < 3 * keep)
    blocks.push_back(cache.alloc(16, heap));
  EXPECT_LT(cache.cached(cls), keep / 2);
  for (size_t i = 0; i < blocks.size(); i++)
  {
    ASSERT_TRUE(cache.free(blocks[i], heap));
    ASSERT_LE(cache.cached(cls), keep) << i;
  }
  EXPECT_GE(cache.cached(cls), keep / 2);
  // A full list neither takes more nor spills without the heap.
  while (cache.cached(cls) < keep)
    ASSERT_TRUE(cache.free(heap.alloc(16), heap));
  void *extra = heap.alloc(16);
  EXPECT_FALSE(cache.put(extra));
  heap.free(extra);
}

TEST_F(ThreadCacheTest, ChunksOfNoClassStayWithTheHeap)
{
  void *odd = heap.alloc(4088); // a 4096-byte chunk: between two classes
  EXPECT_FALSE(cache.free(odd, heap));
  heap.free(odd);
  EXPECT_EQ(cache.alloc(size_classes::MAX_REQUEST + 1, heap), nullptr);
  void *big = heap.alloc(size_classes::MAX_REQUEST + 1);
  EXPECT_FALSE(cache.free(big, heap));
  heap.free(big);
  // A shrunk chunk of a class size is a class chunk like any other.
  void *shrunk = heap.alloc(1000);
  heap.shrink(shrunk, 100);
  EXPECT_EQ(PoolHeap::chunkSize(shrunk), 112u);
  EXPECT_TRUE(cache.free(shrunk, heap));
  EXPECT_EQ(cache.take(100), shrunk);
  EXPECT_TRUE(cache.free(shrunk, heap));
}

TEST_F(ThreadCacheTest, FlushGivesEveryChunkBack)
{
  std::vector<void *> blocks;
  for (int round = 0; round < 3; round++)
    for (int cls = 0; cls < size_classes::COUNT; cls++)
      for (int i = 0; i < TABLE.keep[cls]; i++)
        blocks.push_back(cache.alloc(TABLE.chunk[cls] - HEADER, heap));
  for (void *p : blocks)
    ASSERT_TRUE(cache.free(p, heap));
  cache.flush(heap);
  for (int cls = 0; cls < size_classes::COUNT; cls++)
    EXPECT_EQ(cache.cached(cls), 0);
  // All merged into one free top again (all but the region's closing fence), and trimmed.
  EXPECT_EQ(heap.topSize() + 16, core.committed());
  EXPECT_LE(core.committed(), 3u << 20);
  // The cache goes on working after a flush.
  void *again = cache.alloc(40, heap);
  EXPECT_NE(again, nullptr);
  cache.free(again, heap);
}
