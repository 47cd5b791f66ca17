// The shared heap under every standard allocator. Two backends: our own heap over the pool
// manager with a cache of small chunks per thread, and (in the sanitizer build) the C library's, so
// AddressSanitizer sees every block. Either may be called from any thread: each locks what it shares.
#pragma once
#include <stddef.h>

// A block and its usable bytes (0 for none), as allocation tells them.
struct HeapBlock
{
  void *block;
  size_t usable;
};

#ifdef MVU_HEAP_POOLS
#include "heap_pools.h" // the fast paths, inline
#else
HeapBlock heap_alloc(size_t size); // null on failure
void heap_free(void *block); // not null
size_t heap_usable_size(void *block);
#endif
void *heap_alloc_aligned(size_t size, size_t alignment); // alignment 0: a page
void *heap_realloc(void *block, size_t size); // null on failure, the block is kept
void heap_shrink(void *block, size_t size); // in place
