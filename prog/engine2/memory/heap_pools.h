// The pool backend's fast paths, inline in the allocators: a block of a size class comes from and
// goes to the calling thread's cache; everything else takes the lock and the shared heap. A thread's
// cache is closed until its first slow call opens it, and closed again when the thread ends, so the
// fast paths need not ask.
#pragma once
#include "threadCache.h"

struct OwnCache
{
  enum State : uint8_t
  {
    UNUSED,
    LIVE,
    GONE, // the thread is ending: straight to the heap from now on
  };
  ThreadCache cache;
  State state = UNUSED;
};
extern constinit thread_local OwnCache own_cache;

HeapBlock heap_alloc_slow(size_t size);
void heap_free_slow(void *block);

inline HeapBlock heap_alloc(size_t size)
{
  size_t usable = 0;
  void *block = own_cache.cache.take(size, usable);
  if (!block) [[unlikely]]
    return heap_alloc_slow(size);
  return {block, usable};
}

inline void heap_free(void *block)
{
  if (!own_cache.cache.put(block)) [[unlikely]]
    heap_free_slow(block);
}

inline size_t heap_usable_size(void *block) { return PoolHeap::usableSize(block); }
