#include "threadCache.h"
#include "allocLock.h"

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
  bin.count += uint32_t(count - 1);
  return run;
}

void ThreadCache::spill(Bin &bin, PoolHeap &heap)
{
  // The most recently freed half stays: it is the warmest.
  uint32_t keep = bin.count / 2;
  void *last = bin.head;
  for (uint32_t i = 1; i < keep; i++)
    last = next(last);
  void *rest = keep ? next(last) : bin.head;
  if (keep)
    next(last) = nullptr;
  else
    bin.head = nullptr;
  bin.count = keep;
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
  for (Bin &bin : bins)
    if (bin.head)
    {
      release(bin.head, heap);
      bin = {};
    }
}
