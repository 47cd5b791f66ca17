// Allocation and free through default_allocator (our heap, lock off and on) against glibc malloc.
#include <memory/mvu_mem.h>
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/single_threaded.h>
#include <vector>

namespace
{
struct MallocHeap
{
  static void *alloc(size_t size) { return malloc(size); }
  static void release(void *block) { free(block); }
};

struct DefaultAllocator
{
  static void *alloc(size_t size) { return default_allocator->alloc(size); }
  static void release(void *block) { default_allocator->free(block); }
};

void set_lock(benchmark::State &state, bool on)
{
  set_allocator_thread_safe(on);
  // Once a second thread has run, the allocators lock anyway.
  state.SetLabel(on ? "lock on" : __libc_single_threaded ? "lock off" : "lock off (threads ran: locked)");
}

// One block allocated and freed at once: the heap's fast path.
template <class Heap>
void alloc_free(benchmark::State &state, bool lock)
{
  set_lock(state, lock);
  size_t size = size_t(state.range(0));
  for (auto _ : state)
  {
    void *block = Heap::alloc(size);
    benchmark::DoNotOptimize(block);
    Heap::release(block);
  }
  set_allocator_thread_safe(false);
}

// 1000 blocks of mixed sizes, then all freed in a shuffled order: bins, splits and merges.
template <class Heap>
void mixed_batch(benchmark::State &state, bool lock)
{
  set_lock(state, lock);
  constexpr int COUNT = 1000;
  std::vector<size_t> sizes(COUNT), order(COUNT);
  uint32_t value = 1;
  for (int i = 0; i < COUNT; i++)
  {
    value = value * 1103515245u + 12345u;
    sizes[i] = (value >> 16) % 8 == 0 ? 1024 + (value >> 8) % 16384 : 8 + (value >> 16) % 256;
    order[i] = size_t(i);
  }
  for (int i = COUNT - 1; i > 0; i--)
  {
    value = value * 1103515245u + 12345u;
    std::swap(order[size_t(i)], order[(value >> 16) % uint32_t(i + 1)]);
  }
  std::vector<void *> blocks(COUNT);
  for (auto _ : state)
  {
    for (int i = 0; i < COUNT; i++)
      blocks[size_t(i)] = Heap::alloc(sizes[size_t(i)]);
    for (size_t i : order)
      Heap::release(blocks[i]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * COUNT);
  set_allocator_thread_safe(false);
}
} // namespace

void glibc_malloc_alloc_free(benchmark::State &state) { alloc_free<MallocHeap>(state, false); }
void default_allocator_alloc_free(benchmark::State &state) { alloc_free<DefaultAllocator>(state, false); }
void default_allocator_locked_alloc_free(benchmark::State &state) { alloc_free<DefaultAllocator>(state, true); }
void glibc_malloc_mixed_batch(benchmark::State &state) { mixed_batch<MallocHeap>(state, false); }
void default_allocator_mixed_batch(benchmark::State &state) { mixed_batch<DefaultAllocator>(state, false); }
void default_allocator_locked_mixed_batch(benchmark::State &state) { mixed_batch<DefaultAllocator>(state, true); }

BENCHMARK(glibc_malloc_alloc_free)->Arg(16)->Arg(256)->Arg(4096)->Arg(65536);
BENCHMARK(default_allocator_alloc_free)->Arg(16)->Arg(256)->Arg(4096)->Arg(65536);
BENCHMARK(default_allocator_locked_alloc_free)->Arg(16)->Arg(256)->Arg(4096)->Arg(65536);
BENCHMARK(glibc_malloc_mixed_batch);
BENCHMARK(default_allocator_mixed_batch);
BENCHMARK(default_allocator_locked_mixed_batch);
