#include "heap.h"
#include "allocLock.h"
#include "poolHeap.h"
#include "threadCache.h"
#include "threadExitHook.h"

namespace
{
constinit PoolHeap process_heap{process_pools};

enum class CacheState : uint8_t
{
  UNUSED,
  LIVE,
  GONE, // the thread is ending: straight to the heap from now on
};
struct OwnCache
{
  ThreadCache cache;
  CacheState state = CacheState::UNUSED;
};
constinit thread_local OwnCache own;

void flush_at_exit(void *)
{
  own.state = CacheState::GONE;
  own.cache.flush(process_heap);
}
constinit ThreadExitHook exit_hook{flush_at_exit};

// A thread's first use arms its cache; an ending thread has none.
[[gnu::noinline]] ThreadCache *start_cache()
{
  if (own.state == CacheState::GONE)
    return nullptr;
  exit_hook.arm(&own);
  own.state = CacheState::LIVE;
  return &own.cache;
}

[[gnu::always_inline]] inline ThreadCache *own_cache()
{
  if (own.state == CacheState::LIVE) [[likely]]
    return &own.cache;
  return start_cache();
}

[[gnu::noinline]] void *central_alloc(size_t size)
{
  AllocGuard guard;
  return process_heap.alloc(size);
}

[[gnu::noinline]] void central_free(void *block)
{
  AllocGuard guard;
  process_heap.free(block);
}
} // namespace

void *heap_alloc(size_t size, size_t &usable)
{
  ThreadCache *cache = own_cache();
  void *block = cache ? cache->alloc(size, process_heap) : nullptr;
  if (!block)
    block = central_alloc(size);
  usable = PoolHeap::usableSize(block);
  return block;
}

void *heap_alloc_aligned(size_t size, size_t alignment)
{
  size_t usable;
  if (alignment && alignment <= 16)
    return heap_alloc(size, usable);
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

size_t heap_free(void *block)
{
  if (!block)
    return 0;
  size_t usable = PoolHeap::usableSize(block);
  ThreadCache *cache = own_cache();
  if (!cache || !cache->free(block, process_heap))
    central_free(block);
  return usable;
}

size_t heap_usable_size(void *block) { return PoolHeap::usableSize(block); }
