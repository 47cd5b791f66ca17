// A thread's own arrays of small chunks of a PoolHeap, one per size class: most allocations and frees
// take no lock. An empty array takes a batch from the depot, or a run from the heap under the
// allocators' lock; a full one hands its older half to the depot, or back to the heap when the depot is
// full. A chunk freed on another thread simply joins that thread's cache, and only that thread's array
// is written: never the chunk, whose cache line the allocating thread may still hold. A cache starts
// closed: it takes and keeps nothing until it is opened, and a flush closes it again.
#pragma once
#include "cacheDepot.h"

class ThreadCache
{
public:
  // A cached chunk for the size, and its usable bytes, known from its class: the chunk itself is
  // not read, its lines may be another core's. Null when the size has no class or its array is empty.
  void *take(size_t size, size_t &usable)
  {
    if (size > size_classes::MAX_REQUEST)
      return nullptr;
    const int cls = size_classes::of_request(size);
    Bin &bin = bins[cls];
    if (!bin.count)
      return nullptr;
    bin.room++;
    usable = size_classes::TABLE.chunk[cls] - sizeof(size_t);
    return bin.slots[--bin.count];
  }

  // False when the chunk is of no class or its array is full.
  bool put(void *block)
  {
    int cls = size_classes::of_chunk(PoolHeap::chunkSize(block));
    if (cls < 0 || bins[cls].room == 0)
      return false;
    push(bins[cls], block);
    return true;
  }

  // As take and put, filling an empty array and spilling half of a full one.
  // Null or false only when the size or chunk has no class; the caller then uses the heap itself.
  void *alloc(size_t size, CacheDepot &depot);
  bool free(void *block, CacheDepot &depot);

  // alloc and free only on an open cache.
  void open();
  // Gives every cached chunk back to the heap itself and closes the cache (a thread ending).
  void flush(PoolHeap &heap);

  int cached(int cls) const { return int(bins[cls].count); }

private:
  // The last chunk of the array is the next one out: the most recently freed, the warmest.
  struct Bin
  {
    void **slots = nullptr; // keep of the class, in the cache's storage
    uint32_t count = 0;
    uint32_t room = 0; // chunks the array may still take; none while closed
  };

  static void push(Bin &bin, void *block)
  {
    bin.slots[bin.count++] = block;
    bin.room--;
  }
  void *refill(int cls, CacheDepot &depot);
  void spill(int cls, CacheDepot &depot);

  Bin bins[size_classes::COUNT] = {};
  void **storage = nullptr; // every bin's slots, mapped while the cache is open
};
