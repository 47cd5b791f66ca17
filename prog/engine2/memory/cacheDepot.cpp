#include "cacheDepot.h"
#include "allocLock.h"

void CacheDepot::lock(Stack &stack)
{
  while (stack.busy.exchange(true, std::memory_order_acquire))
    while (stack.busy.load(std::memory_order_relaxed))
      __builtin_ia32_pause();
}

bool CacheDepot::put(int cls, void *batch)
{
  Stack &stack = stacks[cls];
  lock(stack);
  bool room = stack.count < MAX_BATCHES;
  if (room)
  {
    below(batch) = stack.top;
    stack.top = batch;
    stack.count++;
  }
  unlock(stack);
  return room;
}

void *CacheDepot::take(int cls)
{
  Stack &stack = stacks[cls];
  lock(stack);
  void *batch = stack.top;
  if (batch)
  {
    stack.top = below(batch);
    stack.count--;
  }
  unlock(stack);
  return batch;
}

void CacheDepot::drain()
{
  for (int cls = 0; cls < size_classes::COUNT; cls++)
    while (void *batch = take(cls))
      release_chunks(batch, heap);
}

void release_chunks(void *list, PoolHeap &heap)
{
  AllocGuard guard;
  while (list)
  {
    void *block = list;
    list = *static_cast<void **>(block);
    heap.free(block);
  }
}
