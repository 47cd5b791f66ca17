/*
 * Trades whole batches of chunk pointers between the thread caches' arrays and one stack per size
 * class. put and take copy under that class's spin lock alone, so classes don't wait for each
 * other. drain sends what is left to the heap through release_chunks, which takes the allocators'
 * lock once per batch.
 */
#include "cacheDepot.h"
#include "allocLock.h"
#include <string.h>
#include <sys/mman.h>

void CacheDepot::lock(Stack &stack)
{
  // The inner loop only reads, so waiting threads don't keep pulling the cache line from the
  // holder with writes.
  while (stack.busy.exchange(true, std::memory_order_acquire))
    while (stack.busy.load(std::memory_order_relaxed))
      __builtin_ia32_pause();
}

bool CacheDepot::put(int cls, void *const *batch)
{
  Stack &stack = stacks[cls];
  const size_t size = size_t(batchSize(cls));
  lock(stack);
  if (!stack.slots)
    stack.slots = map_slots(MAX_BATCHES * size);
  // Also false when the mapping failed; the chunks then stay with the caller.
  bool room = stack.slots && stack.count < MAX_BATCHES;
  if (room)
    memcpy(stack.slots + size * stack.count++, batch, size * sizeof(void *));
  unlock(stack);
  return room;
}

bool CacheDepot::take(int cls, void **batch)
{
  Stack &stack = stacks[cls];
  const size_t size = size_t(batchSize(cls));
  lock(stack);
  bool found = stack.count > 0;
  if (found)
    memcpy(batch, stack.slots + size * --stack.count, size * sizeof(void *));
  unlock(stack);
  return found;
}

void CacheDepot::drain()
{
  void *batch[size_classes::MAX_KEEP];
  for (int cls = 0; cls < size_classes::COUNT; cls++)
  {
    while (take(cls, batch))
      release_chunks(batch, batchSize(cls), heap);
    // Unmapped without the class's lock, so no other thread may use the depot during drain.
    if (stacks[cls].slots)
      unmap_slots(stacks[cls].slots, MAX_BATCHES * size_t(batchSize(cls)));
    stacks[cls].slots = nullptr;
  }
}

void release_chunks(void *const *chunks, int count, PoolHeap &heap)
{
  AllocGuard guard;
  for (int i = 0; i < count; i++)
    heap.free(chunks[i]);
}

void **map_slots(size_t count)
{
  void *p = mmap(nullptr, count * sizeof(void *), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<void **>(p);
}

void unmap_slots(void **slots, size_t count) { munmap(slots, count * sizeof(void *)); }
