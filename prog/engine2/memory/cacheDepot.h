// What the thread caches share above one PoolHeap: per size class, a short stack of batches of chunks
// that caches spilled and other caches take whole. A batch is an array of chunk pointers copied in and
// out under that class's spin lock: busy threads trade chunks without queueing on the heap's lock, and
// without writing into chunks another thread may have in its cache lines.
#pragma once
#include "poolHeap.h"
#include "sizeClasses.h"
#include <atomic>

class CacheDepot
{
public:
  static constexpr uint32_t MAX_BATCHES = 8;

  constexpr explicit CacheDepot(PoolHeap &heap) : heap(heap) {}

  // The chunks of a class a batch holds.
  static int batchSize(int cls) { return size_classes::TABLE.keep[cls] / 2; }
  // A batch is batchSize chunks, the one a cache gives out first at its start.
  bool put(int cls, void *const *batch); // false when the class has its fill already
  bool take(int cls, void **batch); // false when none is waiting
  // Gives every waiting chunk back to the heap.
  void drain();

  PoolHeap &heap;

private:
  struct Stack
  {
    std::atomic<bool> busy{false};
    uint32_t count = 0;
    void **slots = nullptr; // MAX_BATCHES batches, mapped at the first put
  };

  static void lock(Stack &stack);
  static void unlock(Stack &stack) { stack.busy.store(false, std::memory_order_release); }

  Stack stacks[size_classes::COUNT];
};

// Frees count chunks to the heap in their order, under the allocators' lock.
void release_chunks(void *const *chunks, int count, PoolHeap &heap);
// Pointer arrays of the caches, straight from the system: never from the heap they serve.
void **map_slots(size_t count); // null on failure
void unmap_slots(void **slots, size_t count);
