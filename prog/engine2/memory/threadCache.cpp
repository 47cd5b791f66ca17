#include "threadCache.h"
#include "allocLock.h"
#include <algorithm>
#include <string.h>

namespace
{
constexpr size_t total_keep()
{
  size_t n = 0;
  for (int cls = 0; cls < size_classes::COUNT; cls++)
    n += size_classes::TABLE.keep[cls];
  return n;
}
constexpr size_t SLOTS = total_keep();
} // namespace

void *ThreadCache::alloc(size_t size, CacheDepot &depot)
{
  size_t usable;
  if (void *block = take(size, usable))
    return block;
  return size > size_classes::MAX_REQUEST || !storage ? nullptr : refill(size_classes::of_request(size), depot);
}

bool ThreadCache::free(void *block, CacheDepot &depot)
{
  int cls = size_classes::of_chunk(PoolHeap::chunkSize(block));
  if (cls < 0 || !storage)
    return false;
  if (bins[cls].room == 0)
    spill(cls, depot);
  push(bins[cls], block);
  return true;
}

// Called with the array empty; the first chunk of the batch is the caller's, the rest go out in order.
// Every chunk the array holds is of exactly its class, as take tells without reading the chunk: the
// last chunk of a fresh run, which takes what the run's free space had to spare, goes back at once
// when it is larger.
void *ThreadCache::refill(int cls, CacheDepot &depot)
{
  int count = CacheDepot::batchSize(cls);
  Bin &bin = bins[cls];
  void *batch[size_classes::MAX_KEEP];
  if (!depot.take(cls, batch))
  {
    size_t chunk = size_classes::TABLE.chunk[cls];
    char *run;
    {
      AllocGuard guard;
      run = static_cast<char *>(depot.heap.allocRun(chunk, count));
      char *last = run ? run + chunk * size_t(count - 1) : nullptr;
      if (last && PoolHeap::chunkSize(last) != chunk)
        depot.heap.free(last), count--;
    }
    if (!run)
      return nullptr;
    // Given out in address order.
    for (int i = 0; i < count; i++)
      batch[i] = run + chunk * size_t(i);
  }
  for (int i = 1; i < count; i++)
    bin.slots[count - 1 - i] = batch[i];
  bin.count = uint32_t(count - 1);
  bin.room -= uint32_t(count - 1);
  return batch[0];
}

// Called with the array full. The most recently freed chunks stay: they are the warmest.
void ThreadCache::spill(int cls, CacheDepot &depot)
{
  Bin &bin = bins[cls];
  const int count = CacheDepot::batchSize(cls);
  void *batch[size_classes::MAX_KEEP];
  // Newest first, as the array gives them out.
  std::reverse_copy(bin.slots, bin.slots + count, batch);
  memmove(bin.slots, bin.slots + count, (bin.count - uint32_t(count)) * sizeof(void *));
  bin.count -= uint32_t(count);
  bin.room += uint32_t(count);
  if (!depot.put(cls, batch))
    release_chunks(batch, count, depot.heap);
}

void ThreadCache::open()
{
  if (!storage)
    storage = map_slots(SLOTS);
  if (!storage)
    return;
  void **slots = storage;
  for (int cls = 0; cls < size_classes::COUNT; cls++)
  {
    bins[cls].slots = slots;
    bins[cls].room = size_classes::TABLE.keep[cls] - bins[cls].count;
    slots += size_classes::TABLE.keep[cls];
  }
}

void ThreadCache::flush(PoolHeap &heap)
{
  for (Bin &bin : bins)
  {
    // Newest first, as the array gives them out.
    std::reverse(bin.slots, bin.slots + bin.count);
    if (bin.count)
      release_chunks(bin.slots, int(bin.count), heap);
    bin = {};
  }
  if (storage)
    unmap_slots(storage, SLOTS);
  storage = nullptr;
}
