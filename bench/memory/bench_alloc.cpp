// Allocation and free through default_allocator (our heap, lock off and on) against one peer heap:
// glibc malloc, or jemalloc or mimalloc linked into a program of their own (bench_memory_jemalloc,
// bench_memory_mimalloc), where they answer malloc for the whole process. Our heap takes its pages
// from the pool manager, never from malloc, so its rows are the same in every program, and each
// program interleaves them with its peer's. Both sides are called directly, with no call through a
// pointer the other side does not pay. The single-threaded cases run in a first phase, before any
// thread exists, so the lock-off row is really unlocked; the threaded ones, and frees that cross
// threads, come after, on no more threads than the machine has cores.
#include <memory/mvu_mem.h>
#include <fairRounds.h>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <barrier>
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/single_threaded.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef MVU_PEER_NAME
#define MVU_PEER_NAME "glibc_malloc"
#define MVU_PEER_LIBRARY "libc.so"
#endif

namespace
{
struct Ours
{
  static constexpr bool ours = true;
  static void *alloc(size_t size) { return default_allocator->alloc(size); }
  static void release(void *block) { default_allocator->free(block); }
};

struct Peer
{
  static constexpr bool ours = false;
  static void *alloc(size_t size) { return malloc(size); }
  static void release(void *block) { free(block); }
};

// The program measures the heap it is named for or nothing: the library that answers malloc.
const bool peer_checked = [] {
  Dl_info info{};
  void *answer = dlsym(RTLD_DEFAULT, "malloc");
  if (!answer || !dladdr(answer, &info) || !info.dli_fname || !strstr(info.dli_fname, MVU_PEER_LIBRARY))
  {
    fprintf(stderr, "malloc is not %s's (%s)\n", MVU_PEER_NAME, info.dli_fname ? info.dli_fname : "?");
    exit(1);
  }
  return true;
}();

// At most four threads, and no more than the machine's cores.
const int THREADS = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));

// Our lock is switched by the first thread only.
template <class Heap>
void begin(benchmark::State &state, bool lock)
{
  if (Heap::ours && state.thread_index() == 0)
  {
    set_allocator_thread_safe(lock);
    // Once a second thread has run, the central heap locks anyway.
    state.SetLabel(lock ? "lock on" : __libc_single_threaded ? "lock off" : "lock off (threads ran: locked)");
  }
}

// One block allocated and freed at once: the heap's fast path.
template <class Heap>
void alloc_free(benchmark::State &state, bool lock)
{
  begin<Heap>(state, lock);
  size_t size = size_t(state.range(0));
  for (auto _ : state)
  {
    void *block = Heap::alloc(size);
    benchmark::DoNotOptimize(block);
    Heap::release(block);
  }
}

// 1000 blocks of mixed sizes, then all freed in a shuffled order: bins, splits and merges.
template <class Heap>
void mixed_batch(benchmark::State &state, bool lock)
{
  begin<Heap>(state, lock);
  constexpr int COUNT = 1000;
  std::vector<size_t> sizes(COUNT), order(COUNT);
  uint32_t value = 1 + uint32_t(state.thread_index());
  for (int i = 0; i < COUNT; i++)
  {
    value = value * 1103515245u + 12345u;
    sizes[size_t(i)] = (value >> 16) % 8 == 0 ? 1024 + (value >> 8) % 16384 : 8 + (value >> 16) % 256;
    order[size_t(i)] = size_t(i);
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
}

std::barrier<> &rendezvous(int threads)
{
  static std::barrier<> two(2), most(THREADS);
  return threads == 2 ? two : most;
}

// Every thread allocates a batch, then frees the batch its neighbour allocated: every free crosses
// threads.
template <class Heap>
void cross_thread_free(benchmark::State &state, bool lock)
{
  begin<Heap>(state, lock);
  constexpr int COUNT = 1000;
  static std::vector<void *> batches[4];
  const int self = state.thread_index(), threads = state.threads();
  std::vector<void *> &mine = batches[self], &theirs = batches[(self + 1) % threads];
  mine.assign(COUNT, nullptr);
  std::barrier<> &sync = rendezvous(threads);
  sync.arrive_and_wait();
  for (auto _ : state)
  {
    for (int i = 0; i < COUNT; i++)
      mine[size_t(i)] = Heap::alloc(16 + size_t(i % 16) * 16);
    sync.arrive_and_wait();
    for (void *block : theirs)
      Heap::release(block);
    sync.arrive_and_wait();
  }
  state.SetItemsProcessed(state.iterations() * COUNT);
}

const bool phased = fair_phase("^[^/]*(/[0-9]+)?$") && fair_phase("/threads:");
const bool compared = [] {
  const std::string threads = std::to_string(THREADS);
  for (const char *ours : {"default_allocator", "default_allocator_locked"})
    for (const std::string &test : std::vector<std::string>{"_alloc_free/16", "_alloc_free/4096", "_mixed_batch",
           "_alloc_free/16/real_time/threads:" + threads, "_mixed_batch/real_time/threads:" + threads,
           "_cross_thread_free/real_time/threads:2", "_cross_thread_free/real_time/threads:" + threads})
      fair_compare(ours + test, MVU_PEER_NAME + test);
  return true;
}();

void register_rows(const std::string &name, bool ours, bool lock)
{
  // Chosen once here, so the timed loops call the heap itself.
  const auto row = [&](const char *test, void (*peer)(benchmark::State &, bool), void (*own)(benchmark::State &, bool)) {
    return benchmark::RegisterBenchmark((name + test).c_str(), [lock, run = ours ? own : peer](benchmark::State &state) { run(state, lock); });
  };
  row("_alloc_free", alloc_free<Peer>, alloc_free<Ours>)->Arg(16)->Arg(64)->Arg(256)->Arg(4096)->Arg(65536);
  row("_alloc_free", alloc_free<Peer>, alloc_free<Ours>)->Arg(16)->Threads(THREADS)->UseRealTime();
  row("_mixed_batch", mixed_batch<Peer>, mixed_batch<Ours>);
  row("_mixed_batch", mixed_batch<Peer>, mixed_batch<Ours>)->Threads(THREADS)->UseRealTime();
  auto *cross = row("_cross_thread_free", cross_thread_free<Peer>, cross_thread_free<Ours>)->Threads(2);
  if (THREADS > 2)
    cross->Threads(THREADS);
  cross->UseRealTime();
}

const bool registered = [] {
  register_rows(MVU_PEER_NAME, false, false);
  register_rows("default_allocator", true, false);
  register_rows("default_allocator_locked", true, true);
  return true;
}();
} // namespace
