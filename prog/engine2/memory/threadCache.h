// A thread's own free lists of small chunks of a PoolHeap, one per size class: most allocations and
// frees take no lock. Lists are filled from the heap in runs and spilled back in halves under the
// allocators' lock. A chunk freed on another thread simply joins that thread's cache.
#pragma once
#include "poolHeap.h"
#include "sizeClasses.h"

class ThreadCache
{
public:
  // Null when the size has no class; the caller asks the heap itself.
  void *alloc(size_t size, PoolHeap &heap)
  {
    if (size > size_classes::MAX_REQUEST)
      return nullptr;
    int cls = size_classes::of_request(size);
    Bin &bin = bins[cls];
    void *block = bin.head;
    if (!block)
      return refill(cls, heap);
    bin.head = next(block);
    bin.count--;
    return block;
  }

  // False when the chunk is of no class; the caller frees it to the heap itself.
  bool free(void *block, PoolHeap &heap)
  {
    int cls = size_classes::of_chunk(PoolHeap::chunkSize(block));
    if (cls < 0)
      return false;
    Bin &bin = bins[cls];
    if (bin.count >= size_classes::TABLE.keep[cls])
      spill(bin, heap);
    next(block) = bin.head;
    bin.head = block;
    bin.count++;
    return true;
  }

  // Gives every cached chunk back to the heap (a thread ending).
  void flush(PoolHeap &heap);

  int cached(int cls) const { return int(bins[cls].count); }

private:
  struct Bin
  {
    void *head;
    uint32_t count;
  };

  static void *&next(void *block) { return *static_cast<void **>(block); }
  void *refill(int cls, PoolHeap &heap);
  void spill(Bin &bin, PoolHeap &heap);
  static void release(void *list, PoolHeap &heap);

  Bin bins[size_classes::COUNT] = {};
};
