// A thread's own free lists of small chunks of a PoolHeap, one per size class: most allocations and
// frees take no lock. An empty list takes a batch from the depot, or a run from the heap under the
// allocators' lock; a full one hands half to the depot, or back to the heap when the depot is full.
// A chunk freed on another thread simply joins that thread's cache. A cache starts closed: it takes
// and keeps nothing until it is opened, and a flush closes it again.
#pragma once
#include "cacheDepot.h"

class ThreadCache
{
public:
  // A cached chunk for the size; null when the size has no class or its list is empty.
  void *take(size_t size)
  {
    if (size > size_classes::MAX_REQUEST)
      return nullptr;
    Bin &bin = bins[size_classes::of_request(size)];
    void *block = bin.head;
    if (block)
    {
      bin.head = next(block);
      bin.room++;
    }
    return block;
  }

  // False when the chunk is of no class or its list is full.
  bool put(void *block)
  {
    int cls = size_classes::of_chunk(PoolHeap::chunkSize(block));
    if (cls < 0 || bins[cls].room == 0)
      return false;
    push(bins[cls], block);
    return true;
  }

  // As take and put, filling an empty list and spilling half of a full one.
  // Null or false only when the size or chunk has no class; the caller then uses the heap itself.
  void *alloc(size_t size, CacheDepot &depot);
  bool free(void *block, CacheDepot &depot);

  // alloc and free only on an open cache.
  void open();
  // Gives every cached chunk back to the heap itself and closes the cache (a thread ending).
  void flush(PoolHeap &heap);

  int cached(int cls) const;

private:
  struct Bin
  {
    void *head = nullptr;
    uint32_t room = 0; // chunks the list may still take; none while closed
  };

  static void *&next(void *block) { return *static_cast<void **>(block); }
  static void push(Bin &bin, void *block)
  {
    next(block) = bin.head;
    bin.head = block;
    bin.room--;
  }
  static int batch(int cls) { return size_classes::TABLE.keep[cls] / 2; }
  void *refill(int cls, CacheDepot &depot);
  void spill(int cls, CacheDepot &depot);

  Bin bins[size_classes::COUNT] = {};
};
