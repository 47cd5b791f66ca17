// What the thread caches share above one PoolHeap: per size class, a short stack of batches of chunks
// that caches spilled and other caches take whole. Moving a batch is a pointer swap under that class's
// spin lock, so busy threads trade chunks without queueing on the heap's lock.
#pragma once
#include "poolHeap.h"
#include "sizeClasses.h"
#include <atomic>

class CacheDepot
{
public:
  static constexpr uint32_t MAX_BATCHES = 8;

  constexpr explicit CacheDepot(PoolHeap &heap) : heap(heap) {}

  // A batch is a list of chunks linked through their first word.
  bool put(int cls, void *batch); // false when the class has its fill already
  void *take(int cls); // null when none is waiting
  // Gives every waiting chunk back to the heap.
  void drain();

  PoolHeap &heap;

private:
  struct Stack
  {
    std::atomic<bool> busy{false};
    void *top = nullptr;
    uint32_t count = 0;
  };

  static void *&below(void *batch) { return static_cast<void **>(batch)[1]; }
  static void lock(Stack &stack);
  static void unlock(Stack &stack) { stack.busy.store(false, std::memory_order_release); }

  Stack stacks[size_classes::COUNT];
};

// Frees a list of chunks linked through their first word to the heap, under the allocators' lock.
void release_chunks(void *list, PoolHeap &heap);
