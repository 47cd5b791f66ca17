#include <memory/mvu_mem.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <thread>
#include <vector>

namespace
{
// Each worker keeps some blocks alive, fills them with its own mark and checks them before freeing.
bool worker(uint32_t mark)
{
  uint32_t value = mark;
  std::vector<std::pair<unsigned char *, size_t>> live;
  bool intact = true;
  for (int step = 0; step < 20000; step++)
  {
    value = value * 1103515245u + 12345u;
    if (live.size() < 64 && (value >> 16) % 3 != 0)
    {
      size_t size = 1 + (value >> 8) % 3000;
      auto *p = static_cast<unsigned char *>((value >> 20) % 2 ? default_allocator->alloc(size) : ::operator new(size));
      memset(p, int(mark), size);
      live.emplace_back(p, size);
    }
    else if (!live.empty())
    {
      auto [p, size] = live.back();
      live.pop_back();
      for (size_t i = 0; i < size; i++)
        intact &= p[i] == static_cast<unsigned char>(mark);
      data_allocator->free(p);
    }
  }
  for (auto [p, size] : live)
    ::operator delete(p);
  return intact;
}

void run_workers()
{
  int64_t pointers = get_mem_stats().pointersNow;
  constexpr int THREADS = 4;
  bool intact[THREADS] = {};
  {
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++)
      threads.emplace_back([&, t] { intact[t] = worker(uint32_t(0x41 + t)); });
    for (std::thread &t : threads)
      t.join();
  }
  for (bool ok : intact)
    EXPECT_TRUE(ok);
  // Every block is gone again, the threads' own records included.
  EXPECT_EQ(get_mem_stats().pointersNow, pointers);
}
} // namespace

TEST(AllocatorThreads, ConcurrentWorkWithTheLockOn)
{
  set_allocator_thread_safe(true);
  run_workers();
  set_allocator_thread_safe(false);
}

// std::thread frees its start record on the new thread, so the allocators lock once threads exist
// even while the switch is off.
TEST(AllocatorThreads, ConcurrentWorkWithTheSwitchOff) { run_workers(); }
