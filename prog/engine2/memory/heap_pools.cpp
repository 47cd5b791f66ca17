/*
 * Serves what the inline fast paths could not: the thread's cache is tried first, backed by the
 * depot, and process_heap under the allocators' lock takes the rest. The first slow call opens the
 * thread's cache; the exit hook flushes it. Resizing and larger alignments go straight to the
 * heap.
 */
#include "heap.h"
#include "allocLock.h"
#include "poolHeap.h"
#include "threadExitHook.h"

constinit thread_local OwnCache own_cache;

namespace
{
constinit PoolHeap process_heap{process_pools};
constinit CacheDepot process_depot{process_heap};

void flush_at_exit(void *)
{
  // Set before the flush, so a later slow call cannot open the cache again.
  own_cache.state = OwnCache::GONE;
  own_cache.cache.flush(process_heap);
}
constinit ThreadExitHook exit_hook{flush_at_exit};

// A thread's first use arms its cache; an ending thread has none.
ThreadCache *cache_of_this_thread()
{
  if (own_cache.state == OwnCache::UNUSED)
  {
    // Armed before the cache opens, so the flush is arranged before a chunk can be cached.
    exit_hook.arm(&own_cache);
    own_cache.cache.open();
    own_cache.state = OwnCache::LIVE;
  }
  return own_cache.state == OwnCache::LIVE ? &own_cache.cache : nullptr;
}
} // namespace

HeapBlock heap_alloc_slow(size_t size)
{
  ThreadCache *cache = cache_of_this_thread();
  void *block = cache ? cache->alloc(size, process_depot) : nullptr;
  if (!block)
  {
    AllocGuard guard;
    block = process_heap.alloc(size);
  }
  return {block, PoolHeap::usableSize(block)};
}

void heap_free_slow(void *block)
{
  ThreadCache *cache = cache_of_this_thread();
  if (cache && cache->free(block, process_depot))
    return;
  AllocGuard guard;
  process_heap.free(block);
}

void *heap_alloc_aligned(size_t size, size_t alignment)
{
  if (alignment && alignment <= 16)
    return heap_alloc(size).block;
  AllocGuard guard;
  return process_heap.allocAligned(size, alignment);
}

void *heap_realloc(void *block, size_t size)
{
  AllocGuard guard;
  return process_heap.realloc(block, size);
}

void heap_shrink(void *block, size_t size)
{
  AllocGuard guard;
  process_heap.shrink(block, size);
}
