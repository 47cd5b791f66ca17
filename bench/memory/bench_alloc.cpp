// Allocation and free through default_allocator (our heap, lock off and on) against glibc malloc,
// jemalloc and mimalloc. The peers are opened privately, so none replaces malloc in this process.
// The single-threaded cases run in a first phase, before any thread exists, so the lock-off row is
// really unlocked; the threaded ones, and frees that cross threads, come after.
#include <memory/mvu_mem.h>
#include <fairRounds.h>
#include <benchmark/benchmark.h>
#include <barrier>
#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/single_threaded.h>
#include <unistd.h>
#include <vector>

// jemalloc keeps its thread data in the static TLS block, where a library opened late finds room only
// when the loader was told to keep some: the program starts itself again once with that setting.
[[gnu::constructor(101)]] static void restart_with_tls_room(int, char **argv, char **)
{
  const char *tunables = getenv("GLIBC_TUNABLES");
  if (tunables && strstr(tunables, "optional_static_tls"))
    return;
  setenv("GLIBC_TUNABLES", "glibc.rtld.optional_static_tls=65536", 1);
  execv("/proc/self/exe", argv);
}

namespace
{
struct Heap
{
  void *(*alloc)(size_t size);
  void (*release)(void *block);
  bool ours;
};

void *ours_alloc(size_t size) { return default_allocator->alloc(size); }
void ours_release(void *block) { default_allocator->free(block); }

const Heap OURS = {ours_alloc, ours_release, true};
const Heap GLIBC = {malloc, free, false};

Heap open_peer(const char *library, const char *allocName, const char *freeName)
{
  void *lib = dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
  if (!lib)
    return {};
  return {reinterpret_cast<void *(*)(size_t)>(dlsym(lib, allocName)), reinterpret_cast<void (*)(void *)>(dlsym(lib, freeName)),
    false};
}
const Heap JEMALLOC = open_peer("libjemalloc.so.2", "malloc", "free");
const Heap MIMALLOC = open_peer("libmimalloc.so.2", "mi_malloc", "mi_free");

// Our lock is switched by the first thread only; false when the peer is missing.
bool begin(benchmark::State &state, const Heap &heap, bool lock)
{
  if (!heap.alloc || !heap.release)
  {
    state.SkipWithError("library not installed");
    return false;
  }
  if (heap.ours && state.thread_index() == 0)
  {
    set_allocator_thread_safe(lock);
    // Once a second thread has run, the central heap locks anyway.
    state.SetLabel(lock ? "lock on" : __libc_single_threaded ? "lock off" : "lock off (threads ran: locked)");
  }
  return true;
}

// One block allocated and freed at once: the heap's fast path.
void alloc_free(benchmark::State &state, const Heap &heap, bool lock)
{
  if (!begin(state, heap, lock))
    return;
  size_t size = size_t(state.range(0));
  for (auto _ : state)
  {
    void *block = heap.alloc(size);
    benchmark::DoNotOptimize(block);
    heap.release(block);
  }
}

// 1000 blocks of mixed sizes, then all freed in a shuffled order: bins, splits and merges.
void mixed_batch(benchmark::State &state, const Heap &heap, bool lock)
{
  if (!begin(state, heap, lock))
    return;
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
      blocks[size_t(i)] = heap.alloc(sizes[size_t(i)]);
    for (size_t i : order)
      heap.release(blocks[i]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * COUNT);
}

std::barrier<> &rendezvous(int threads)
{
  static std::barrier<> two(2), four(4);
  return threads == 2 ? two : four;
}

// Every thread allocates a batch, then frees the batch its neighbour allocated: every free crosses
// threads.
void cross_thread_free(benchmark::State &state, const Heap &heap, bool lock)
{
  if (!begin(state, heap, lock))
    return;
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
      mine[size_t(i)] = heap.alloc(16 + size_t(i % 16) * 16);
    sync.arrive_and_wait();
    for (void *block : theirs)
      heap.release(block);
    sync.arrive_and_wait();
  }
  state.SetItemsProcessed(state.iterations() * COUNT);
}

const bool phased = fair_phase("^[^/]*(/[0-9]+)?$") && fair_phase("/threads:");
const bool compared = [] {
  for (const char *peer : {"glibc_malloc", "jemalloc", "mimalloc"})
    for (const char *ours : {"default_allocator", "default_allocator_locked"})
      for (const char *test : {"_alloc_free/16", "_alloc_free/4096", "_mixed_batch", "_alloc_free/16/real_time/threads:4",
             "_mixed_batch/real_time/threads:4", "_cross_thread_free/real_time/threads:2", "_cross_thread_free/real_time/threads:4"})
        fair_compare(std::string(ours) + test, std::string(peer) + test);
  return true;
}();
} // namespace

#define HEAP_BENCHMARKS(name, heap, lock)                                                                                  \
  void name##_alloc_free(benchmark::State &state) { alloc_free(state, heap, lock); }                                     \
  void name##_mixed_batch(benchmark::State &state) { mixed_batch(state, heap, lock); }                                   \
  void name##_cross_thread_free(benchmark::State &state) { cross_thread_free(state, heap, lock); }                       \
  BENCHMARK(name##_alloc_free)->Arg(16)->Arg(64)->Arg(256)->Arg(4096)->Arg(65536);                                      \
  BENCHMARK(name##_alloc_free)->Arg(16)->Threads(4)->UseRealTime();                                                      \
  BENCHMARK(name##_mixed_batch);                                                                                         \
  BENCHMARK(name##_mixed_batch)->Threads(4)->UseRealTime();                                                              \
  BENCHMARK(name##_cross_thread_free)->Threads(2)->Threads(4)->UseRealTime();

HEAP_BENCHMARKS(glibc_malloc, GLIBC, false)
HEAP_BENCHMARKS(jemalloc, JEMALLOC, false)
HEAP_BENCHMARKS(mimalloc, MIMALLOC, false)
HEAP_BENCHMARKS(default_allocator, OURS, false)
HEAP_BENCHMARKS(default_allocator_locked, OURS, true)
