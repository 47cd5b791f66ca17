#include "memStats.h"
#include "threadExitHook.h"
#include <pthread.h>

namespace
{
pthread_mutex_t registry_mutex = PTHREAD_MUTEX_INITIALIZER;
ThreadStats *live_threads = nullptr;
// The counts of ended threads, and the highest values seen so far.
constinit MemStats settled = {};

class RegistryLock
{
public:
  RegistryLock() { pthread_mutex_lock(&registry_mutex); }
  ~RegistryLock() { pthread_mutex_unlock(&registry_mutex); }
  RegistryLock(const RegistryLock &) = delete;
  RegistryLock &operator=(const RegistryLock &) = delete;
};

int64_t load(const std::atomic<int64_t> &field) { return field.load(std::memory_order_relaxed); }

// A thread's highest value counts against the others' current values; taken into the record, it
// restarts from the thread's current value. A thread that raised it meanwhile keeps its own.
int64_t take_peak(std::atomic<int64_t> &peak, int64_t now)
{
  int64_t value = load(peak);
  peak.compare_exchange_strong(value, now, std::memory_order_relaxed);
  return value > now ? value : now;
}

// Sums every thread into the current values and raises the highest ones. Registry lock held.
MemStats fold()
{
  MemStats s = settled;
  int64_t bestMemory = 0, bestPointers = 0; // highest gain of one thread over its current value
  for (ThreadStats *t = live_threads; t; t = t->next)
  {
    int64_t memory = load(t->memoryNow), pointers = load(t->pointersNow);
    s.mallocCalls += t->mallocCalls.load(std::memory_order_relaxed);
    s.reallocCalls += t->reallocCalls.load(std::memory_order_relaxed);
    s.freeCalls += t->freeCalls.load(std::memory_order_relaxed);
    s.memoryNow += memory;
    s.pointersNow += pointers;
    int64_t gain = take_peak(t->memoryPeak, memory) - memory;
    bestMemory = gain > bestMemory ? gain : bestMemory;
    gain = take_peak(t->pointersPeak, pointers) - pointers;
    bestPointers = gain > bestPointers ? gain : bestPointers;
  }
  if (s.memoryNow + bestMemory > settled.memoryMax)
    settled.memoryMax = s.memoryNow + bestMemory;
  if (s.pointersNow + bestPointers > settled.pointersMax)
    settled.pointersMax = s.pointersNow + bestPointers;
  s.memoryMax = settled.memoryMax;
  s.pointersMax = settled.pointersMax;
  return s;
}

void settle(uint64_t mallocCalls, uint32_t reallocCalls, uint64_t freeCalls, int64_t memory, int64_t pointers)
{
  settled.mallocCalls += mallocCalls;
  settled.reallocCalls += reallocCalls;
  settled.freeCalls += freeCalls;
  settled.memoryNow += memory;
  settled.pointersNow += pointers;
}

void retire(void *record)
{
  auto *t = static_cast<ThreadStats *>(record);
  RegistryLock lock;
  fold();
  settle(t->mallocCalls.load(std::memory_order_relaxed), t->reallocCalls.load(std::memory_order_relaxed),
    t->freeCalls.load(std::memory_order_relaxed), load(t->memoryNow), load(t->pointersNow));
  (t->prev ? t->prev->next : live_threads) = t->next;
  if (t->next)
    t->next->prev = t->prev;
  t->state = ThreadStats::GONE;
}
constinit ThreadExitHook exit_hook{retire};
} // namespace

void count_outside(ThreadStats &own, CallKind kind, int64_t memory, int64_t pointers)
{
  if (own.state == ThreadStats::UNUSED)
  {
    {
      RegistryLock lock;
      own.next = live_threads;
      if (live_threads)
        live_threads->prev = &own;
      live_threads = &own;
      own.state = ThreadStats::LIVE;
    }
    exit_hook.arm(&own);
    own.apply(kind, memory, pointers);
    return;
  }
  RegistryLock lock;
  settle(kind == CallKind::ALLOC, kind == CallKind::REALLOC, kind == CallKind::FREE, memory, pointers);
  fold();
}

MemStats read_mem_stats()
{
  RegistryLock lock;
  return fold();
}
