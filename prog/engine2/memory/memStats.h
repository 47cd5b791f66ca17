// The statistics record kept per thread: each thread counts its own calls and blocks without a lock,
// and a reader sums the threads (and those that ended) under the registry's mutex. Highest values are
// exact while one thread at a time changes the counts between two reads; otherwise each thread's own
// highest value is taken against the others' current ones.
#pragma once
#include <memory/mvu_mem.h>
#include <atomic>

// What one call is; it also adds usable bytes and blocks (negative for a free).
enum class CallKind : uint8_t
{
  ALLOC,
  REALLOC,
  FREE,
};

struct ThreadStats
{
  enum State : uint8_t
  {
    UNUSED,
    LIVE,
    GONE,
  };

  // Only the owning thread writes; readers on other threads load.
  template <class T>
  static T add(std::atomic<T> &field, T delta)
  {
    T value = field.load(std::memory_order_relaxed) + delta;
    field.store(value, std::memory_order_relaxed);
    return value;
  }
  static void raise(std::atomic<int64_t> &peak, int64_t value)
  {
    if (value > peak.load(std::memory_order_relaxed))
      peak.store(value, std::memory_order_relaxed);
  }

  void allocated(int64_t bytes, int64_t blocks)
  {
    add(mallocCalls, uint64_t(1));
    grow(bytes, blocks);
  }
  void freed(int64_t bytes, int64_t blocks)
  {
    add(freeCalls, uint64_t(1));
    add(memoryNow, -bytes);
    add(pointersNow, -blocks);
  }
  void resized(int64_t bytes, int64_t blocks)
  {
    add(reallocCalls, uint32_t(1));
    grow(bytes, blocks);
  }
  void apply(CallKind kind, int64_t memory, int64_t pointers)
  {
    if (kind == CallKind::ALLOC)
      allocated(memory, pointers);
    else if (kind == CallKind::FREE)
      freed(-memory, -pointers);
    else
      resized(memory, pointers);
  }
  void grow(int64_t bytes, int64_t blocks)
  {
    raise(memoryPeak, add(memoryNow, bytes));
    raise(pointersPeak, add(pointersNow, blocks));
  }

  std::atomic<uint64_t> mallocCalls{0}, freeCalls{0};
  std::atomic<uint32_t> reallocCalls{0};
  // Changes made by this thread: negative when it frees blocks other threads made.
  std::atomic<int64_t> memoryNow{0}, memoryPeak{0}, pointersNow{0}, pointersPeak{0};
  ThreadStats *prev = nullptr, *next = nullptr;
  State state = UNUSED;
};

// A change on a thread whose record is not live: the record joins the registry, or (a thread that
// is ending) the change goes to the record of ended threads.
void count_outside(ThreadStats &own, CallKind kind, int64_t memory, int64_t pointers);
MemStats read_mem_stats();
