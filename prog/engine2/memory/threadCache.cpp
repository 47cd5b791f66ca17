#include "threadCache.h"
#include "allocLock.h"

void *ThreadCache::alloc(size_t size, PoolHeap &heap)
{
  if (void *block = take(size))
    return block;
  return size > size_classes::MAX_REQUEST ? nullptr : refill(size_classes::of_request(size), heap);
}

bool ThreadCache::free(void *block, PoolHeap &heap)
{
  int cls = size_classes::of_chunk(PoolHeap::chunkSize(block));
  if (cls < 0)
    return false;
  if (bins[cls].room == 0)
    spill(cls, heap);
  push(bins[cls], block);
  return true;
}

void *ThreadCache::refill(int cls, PoolHeap &heap)
{
  size_t chunk = size_classes::TABLE.chunk[cls];
  int count = size_classes::TABLE.keep[cls] / 2;
  char *run;
  {
    AllocGuard guard;
    run = static_cast<char *>(heap.allocRun(chunk, count));
  }
  if (!run)
    return nullptr;
  // The first chunk is the caller's; the others are linked in address order.
  Bin &bin = bins[cls];
  for (int i = count - 1; i > 0; i--)
  {
    void *block = run + chunk * size_t(i);
    next(block) = bin.head;
    bin.head = block;
  }
  bin.room -= uint32_t(count - 1);
  return run;
}

void ThreadCache::spill(int cls, PoolHeap &heap)
{
  // The most recently freed half stays: it is the warmest.
  Bin &bin = bins[cls];
  uint32_t keep = uint32_t(cached(cls)) / 2;
  void *last = bin.head;
  for (uint32_t i = 1; i < keep; i++)
    last = next(last);
  void *rest = keep ? next(last) : bin.head;
  if (keep)
    next(last) = nullptr;
  else
    bin.head = nullptr;
  bin.room = size_classes::TABLE.keep[cls] - keep;
  release(rest, heap);
}

void ThreadCache::release(void *list, PoolHeap &heap)
{
  AllocGuard guard;
  while (list)
  {
    void *block = list;
    list = next(block);
    heap.free(block);
  }
}

void ThreadCache::flush(PoolHeap &heap)
{
  for (int cls = 0; cls < size_classes::COUNT; cls++)
    if (bins[cls].head)
    {
      release(bins[cls].head, heap);
      bins[cls] = {nullptr, size_classes::TABLE.keep[cls]};
    }
}
