// The standard allocators on many threads: blocks freed on other threads, threads ending with full
// caches, and statistics that stay exact. Threads are plain POSIX ones, which allocate nothing through
// the allocators themselves, so every count below is the test's own.
#include "../sizeClasses.h"
#include <memory/mvu_mem.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdint.h>
#include <string.h>
#include <algorithm>
#include <vector>

namespace
{
// Runs work(index) on each of count threads and waits for them; allocates nothing itself.
template <class Work>
void run_threads(int count, const Work &work)
{
  // The arrays have a fixed size and live on the stack because a vector would allocate through
  // operator new and disturb the counts the callers compare.
  constexpr int MAX_THREADS = 32;
  // What one thread needs to begin. The records stay in this function's frame, which outlives the
  // threads' use of them because the joins come before the return.
  struct Start
  {
    const Work *work;
    int index;
  };
  pthread_t threads[MAX_THREADS];
  Start starts[MAX_THREADS];
  ASSERT_LE(count, MAX_THREADS);
  for (int i = 0; i < count; i++)
  {
    starts[i] = {&work, i};
    // A lambda without captures converts to the plain function pointer pthread_create takes, so
    // the work and the index travel through the argument instead.
    auto body = [](void *arg) -> void * {
      auto *start = static_cast<Start *>(arg);
      (*start->work)(start->index);
      return nullptr;
    };
    ASSERT_EQ(pthread_create(&threads[i], nullptr, body, &starts[i]), 0);
  }
  for (int i = 0; i < count; i++)
    pthread_join(threads[i], nullptr);
}

// Returns only after the thread has been joined, so callers can read what it wrote without locking
// and see the statistics with its end-of-thread work done.
template <class Work>
void run_thread(const Work &work)
{
  run_threads(1, work);
}

// A linear congruential step that wraps at 32 bits. The low eight bits are dropped because they
// repeat after short periods; the same seed gives the same run every time.
uint32_t next(uint32_t &state) { return (state = state * 1103515245u + 12345u) >> 8; }

// Sizes over every class, and now and then beyond the largest.
size_t some_size(uint32_t &state)
{
  // One draw picks both the range and the size, and the order of the tests matters, since
  // multiples of 16 are multiples of 8 too. For example 16 gives 32776 + 16 = 32792, 1000 stays
  // 1000, and 1001 gives 401. A size of 0 can occur, as with 33000.
  uint32_t r = next(state);
  return r % 16 == 0 ? size_classes::MAX_REQUEST + r % 100000 : r % 8 == 0 ? r % 33000 : r % 600;
}

// size is the number of bytes requested, not the usable size, and the mark fills exactly that
// many.
struct Block
{
  unsigned char *p;
  size_t size;
  unsigned char mark;
};

bool intact(const Block &b)
{
  for (size_t i = 0; i < b.size; i++)
    if (b.p[i] != b.mark)
      return false;
  return true;
}

// Tests take the maker at index i % 4 and often the freer one place further on, so blocks
// regularly leave through another allocator than they came from.
IAllocator *const ALLOCATORS[] = {main_allocator, data_allocator, string_allocator, global_allocator};

// Turns the lock switch on around each test and off again afterwards. Statistics cover the whole
// process, so tests call mark() and compare differences instead of absolute values.
class CacheThreads : public ::testing::Test
{
protected:
  void SetUp() override { set_allocator_thread_safe(true); }
  void TearDown() override { set_allocator_thread_safe(false); }
  void mark() { before = get_mem_stats(); }

  MemStats before = {};
};
} // namespace

TEST_F(CacheThreads, BlocksFreedOnAnotherThreadStayIntactAndCounted)
{
  constexpr int COUNT = 3000;
  // Sized before mark(), so the vector's own allocation stays out of the counts; it is released
  // after the last comparison.
  std::vector<Block> blocks(COUNT);
  int64_t usable = 0;
  mark();
  run_thread([&](int) {
    uint32_t state = 7;
    for (int i = 0; i < COUNT; i++)
    {
      Block &b = blocks[size_t(i)];
      b.size = some_size(state);
      b.mark = static_cast<unsigned char>(i);
      b.p = static_cast<unsigned char *>(ALLOCATORS[i % 4]->alloc(b.size));
      // Sums usable bytes, because memoryNow counts those and not the requested size.
      usable += int64_t(main_allocator->getSize(b.p));
      memset(b.p, b.mark, b.size);
    }
  });
  MemStats made = get_mem_stats();
  EXPECT_EQ(made.mallocCalls - before.mallocCalls, uint64_t(COUNT));
  EXPECT_EQ(made.pointersNow - before.pointersNow, COUNT);
  EXPECT_EQ(made.memoryNow - before.memoryNow, usable);
  // Freed by another thread, in another order, through other allocators; it caches what it frees.
  bool allIntact = true;
  run_thread([&](int) {
    // Two passes cover every index once: 2999 down to 1 through a neighbouring allocator, then
    // 2998 down to 0 through operator delete. The comma makes each block's check come before its
    // free, after which its bytes may not be read.
    for (int i = COUNT - 1; i >= 0; i -= 2)
      allIntact &= intact(blocks[size_t(i)]), ALLOCATORS[(i + 1) % 4]->free(blocks[size_t(i)].p);
    for (int i = COUNT - 2; i >= 0; i -= 2)
      allIntact &= intact(blocks[size_t(i)]), operator delete(blocks[size_t(i)].p);
  });
  EXPECT_TRUE(allIntact);
  MemStats after = get_mem_stats();
  EXPECT_EQ(after.freeCalls - before.freeCalls, uint64_t(COUNT));
  EXPECT_EQ(after.pointersNow, before.pointersNow);
  EXPECT_EQ(after.memoryNow, before.memoryNow);
  // The maximum is either an older peak of the process or the moment all 3000 blocks were alive.
  // It can be stated exactly because no block is freed before the last one is made.
  EXPECT_EQ(after.memoryMax, std::max(before.memoryMax, before.memoryNow + usable));
  EXPECT_EQ(after.pointersMax, std::max(before.pointersMax, before.pointersNow + COUNT));
}

TEST_F(CacheThreads, ThreadsEndingWithFullCachesGiveTheirChunksBack)
{
  // Each thread leaves every list of its cache full; kept, they would add up to hundreds of MB.
  mark();
  size_t committed = get_committed_size();
  for (int t = 0; t < 60; t++)
    run_thread([&](int) {
      std::vector<void *> blocks;
      // Two rounds make twice as many blocks of each class as its list may hold, so the frees
      // below overfill every list. The largest class alone may keep 16 chunks of 32784 bytes,
      // about half a megabyte per thread.
      for (int round = 0; round < 2; round++)
        for (int cls = 0; cls < size_classes::COUNT; cls++)
          for (int i = 0; i < size_classes::TABLE.keep[cls]; i++)
            blocks.push_back(data_allocator->alloc(size_classes::TABLE.chunk[cls] - 8));
      for (void *p : blocks)
        data_allocator->free(p);
    });
  // Allows 32 MB of growth in total over the 60 threads, which run one after another.
  EXPECT_LT(get_committed_size(), committed + (32u << 20));
  MemStats after = get_mem_stats();
  EXPECT_EQ(after.pointersNow, before.pointersNow);
  EXPECT_EQ(after.memoryNow, before.memoryNow);
  // Compares the two call counts with each other and not with a fixed number, because the growing
  // vector inside each thread also allocates through operator new.
  EXPECT_EQ(after.mallocCalls - before.mallocCalls, after.freeCalls - before.freeCalls);
}

TEST_F(CacheThreads, StatisticsStayExactOverManyThreads)
{
  constexpr int THREADS = 16, STEPS = 4000, MAX_LIVE = 200;
  // Made before counting starts: the threads' own bookkeeping allocates nothing.
  struct Result
  {
    uint64_t mallocs = 0, reallocs = 0, frees = 0;
    Block live[MAX_LIVE];
    int liveCount = 0; // left for the main thread to free
    bool intact = true;
  };
  // One record per thread, written by that thread alone and read here only after the join, so the
  // test needs no lock of its own.
  std::vector<Result> results(THREADS);
  mark();
  run_threads(THREADS, [&](int t) {
    Result &r = results[size_t(t)];
    uint32_t state = uint32_t(t) + 1;
    Block *live = r.live;
    int &count = r.liveCount;
    for (int step = 0; step < STEPS; step++)
    {
      uint32_t pick = next(state) % 10;
      // Below 20 live blocks a step always allocates, so the random index further down never meets
      // an empty array. At 200 it never allocates: picks 0 to 8 free a block and 9 resizes one. In
      // between, 0 to 4 allocate, with 0 taking the aligned path.
      if (count < 20 || (pick < 5 && count < MAX_LIVE))
      {
        Block b = {nullptr, some_size(state), static_cast<unsigned char>(step)};
        void *out;
        b.p = static_cast<unsigned char *>(pick == 0 ? main_allocator->allocAligned(b.size, 64, &out)
                                                     : ALLOCATORS[step % 4]->alloc(b.size));
        r.mallocs++;
        memset(b.p, b.mark, b.size);
        live[count++] = b;
        continue;
      }
      int i = int(next(state) % uint32_t(count));
      r.intact &= intact(live[i]);
      if (pick == 9)
      {
        live[i].size = some_size(state);
        // Counts as one realloc, neither a malloc nor a free. The block is filled again right
        // after, since its size and perhaps its address have changed.
        live[i].p = static_cast<unsigned char *>(main_allocator->realloc(live[i].p, live[i].size));
        memset(live[i].p, live[i].mark, live[i].size);
        r.reallocs++;
      }
      else
      {
        ALLOCATORS[(step + 1) % 4]->free(live[i].p);
        r.frees++;
        // The last block fills the gap, which keeps the live ones contiguous; order does not
        // matter here.
        live[i] = live[--count];
      }
    }
    for (int i = 0; i < count; i++)
      r.intact &= intact(live[i]);
  });
  uint64_t mallocs = 0, reallocs = 0, frees = 0, left = 0;
  int64_t leftBytes = 0;
  for (const Result &r : results)
  {
    EXPECT_TRUE(r.intact);
    mallocs += r.mallocs, reallocs += r.reallocs, frees += r.frees, left += uint64_t(r.liveCount);
    for (int i = 0; i < r.liveCount; i++)
      leftBytes += int64_t(main_allocator->getSize(r.live[i].p));
  }
  MemStats mid = get_mem_stats();
  EXPECT_EQ(mid.mallocCalls - before.mallocCalls, mallocs);
  EXPECT_EQ(mid.reallocCalls - before.reallocCalls, reallocs);
  EXPECT_EQ(mid.freeCalls - before.freeCalls, frees);
  EXPECT_EQ(mid.pointersNow - before.pointersNow, int64_t(left));
  EXPECT_EQ(mid.memoryNow - before.memoryNow, leftBytes);
  // Only a lower bound: with 16 threads interleaving, the test cannot know how high the true peak
  // was.
  EXPECT_GE(mid.pointersMax, mid.pointersNow);
  EXPECT_GE(mid.memoryMax, mid.memoryNow);
  for (const Result &r : results)
    for (int i = 0; i < r.liveCount; i++)
      default_allocator->free(r.live[i].p);
  MemStats after = get_mem_stats();
  EXPECT_EQ(after.freeCalls - before.freeCalls, frees + left);
  EXPECT_EQ(after.pointersNow, before.pointersNow);
  EXPECT_EQ(after.memoryNow, before.memoryNow);
}

TEST_F(CacheThreads, HighestValueOfOneThreadAtATimeIsExact)
{
  int64_t held = 0;
  mark();
  run_thread([&](int) {
    // 8 MB is far above the cached classes and 40 bytes is within them, so the peak is made of
    // both kinds. Both are gone before the thread ends, yet the maximum must still show them.
    void *big = main_allocator->alloc(8 << 20);
    void *small = main_allocator->alloc(40);
    held = int64_t(main_allocator->getSize(big) + main_allocator->getSize(small));
    main_allocator->free(small);
    main_allocator->free(big);
  });
  MemStats after = get_mem_stats();
  EXPECT_EQ(after.memoryMax, std::max(before.memoryMax, before.memoryNow + held));
  EXPECT_EQ(after.pointersMax, std::max(before.pointersMax, before.pointersNow + 2));
  EXPECT_EQ(after.memoryNow, before.memoryNow);
}

namespace
{
// Runs after the allocators' own end-of-thread work, since its key is made later.
void *late_block = nullptr;
// Frees the thread's last block, makes and frees another, then leaves one behind in late_block for
// the main thread to free.
void free_late(void *block)
{
  default_allocator->free(block);
  void *again = default_allocator->alloc(100);
  memset(again, 1, 100);
  default_allocator->free(again);
  late_block = default_allocator->alloc(24);
}
} // namespace

TEST_F(CacheThreads, AllocationsAfterTheThreadsCacheEndedStillWork)
{
  pthread_key_t key;
  ASSERT_EQ(pthread_key_create(&key, free_late), 0);
  mark();
  run_thread([&](int) {
    default_allocator->free(default_allocator->alloc(64)); // the allocators' own hooks come first
    // A key's destructor runs only when the thread leaves a non-null value in it, so this block is
    // both the trigger and the argument of free_late.
    pthread_setspecific(key, default_allocator->alloc(48));
  });
  pthread_key_delete(key);
  ASSERT_NE(late_block, nullptr);
  default_allocator->free(late_block);
  MemStats after = get_mem_stats();
  // The four are the 64 and 48 byte blocks made in the thread body and the 100 and 24 byte ones
  // made in free_late. The fourth free is the main thread's.
  EXPECT_EQ(after.mallocCalls - before.mallocCalls, 4u);
  EXPECT_EQ(after.freeCalls - before.freeCalls, 4u);
  EXPECT_EQ(after.pointersNow, before.pointersNow);
  EXPECT_EQ(after.memoryNow, before.memoryNow);
}

TEST(CacheClasses, EverySizeClassIsAlignedThroughTheAllocators)
{
  for (int cls = 0; cls < size_classes::COUNT; cls++)
  {
    // The range of requests a class serves, with 8 bytes going to the header: class 0 takes 0 to
    // 24 and class 1 takes 25 to 40.
    size_t largest = size_classes::TABLE.chunk[cls] - 8;
    size_t smallest = cls ? size_classes::TABLE.chunk[cls - 1] - 8 + 1 : 0;
    for (size_t size : {smallest, largest})
    {
      // Several blocks are alive at once, so alignment is checked on neighbours as well and not on
      // one lucky address.
      void *blocks[3];
      for (void *&p : blocks)
      {
        p = main_allocator->alloc(size);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
        ASSERT_GE(main_allocator->getSize(p), size);
        // Writes every byte getSize claims; were the claim too large, this would run into the next
        // chunk.
        memset(p, 0x5A, main_allocator->getSize(p));
      }
      void *out;
      void *aligned = main_allocator->allocAligned(size, 16, &out);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 16, 0u) << size;
      for (void *p : blocks)
        main_allocator->free(p);
      main_allocator->free(aligned);
    }
  }
}
