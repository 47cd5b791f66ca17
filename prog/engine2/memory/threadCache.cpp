#include "threadCache.h"
#include "allocLock.h"

void *ThreadCache::alloc(size_t size, CacheDepot &depot)
{
  if (void *block = take(size))
    return block;
  return size > size_classes::MAX_REQUEST ? nullptr : refill(size_classes::of_request(size), depot);
}

bool ThreadCache::free(void *block, CacheDepot &depot)
{
  int cls = size_classes::of_chunk(PoolHeap::chunkSize(block));
  if (cls < 0)
    return false;
  if (bins[cls].room == 0)
    spill(cls, depot);
  push(bins[cls], block);
  return true;
}

// Called with the list empty; the first chunk of the batch is the caller's.
void *ThreadCache::refill(int cls, CacheDepot &depot)
{
  int count = batch(cls);
  void *first = depot.take(cls);
  if (!first)
  {
    size_t chunk = size_classes::TABLE.chunk[cls];
    char *run;
    {
      AllocGuard guard;
      run = static_cast<char *>(depot.heap.allocRun(chunk, count));
    }
    if (!run)
      return nullptr;
    // Linked in address order.
    for (int i = 0; i < count; i++)
      next(run + chunk * size_t(i)) = i + 1 < count ? run + chunk * size_t(i + 1) : nullptr;
    first = run;
  }
  Bin &bin = bins[cls];
  bin.head = next(first);
  bin.room -= uint32_t(count - 1);
  return first;
}

// Called with the list full. The most recently freed chunks stay: they are the warmest.
void ThreadCache::spill(int cls, CacheDepot &depot)
{
  Bin &bin = bins[cls];
  int count = batch(cls);
  int stay = size_classes::TABLE.keep[cls] - count;
  void *last = bin.head;
  for (int i = 1; i < stay; i++)
    last = next(last);
  void *spilled = next(last);
  next(last) = nullptr;
  bin.room += uint32_t(count);
  if (!depot.put(cls, spilled))
    release_chunks(spilled, depot.heap);
}

void ThreadCache::open()
{
  for (int cls = 0; cls < size_classes::COUNT; cls++)
    bins[cls].room = size_classes::TABLE.keep[cls] - uint32_t(cached(cls));
}

void ThreadCache::flush(PoolHeap &heap)
{
  for (Bin &bin : bins)
  {
    if (bin.head)
      release_chunks(bin.head, heap);
    bin = {};
  }
}

int ThreadCache::cached(int cls) const
{
  int count = 0;
  for (void *block = bins[cls].head; block; block = next(block))
    count++;
  return count;
}
