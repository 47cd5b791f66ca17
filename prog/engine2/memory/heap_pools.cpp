#include "heap.h"
#include "poolHeap.h"

namespace
{
constinit PoolHeap process_heap{process_pools};
}

void *heap_alloc(size_t size) { return process_heap.alloc(size); }
void *heap_alloc_aligned(size_t size, size_t alignment) { return process_heap.allocAligned(size, alignment); }
void *heap_realloc(void *block, size_t size) { return process_heap.realloc(block, size); }
void heap_shrink(void *block, size_t size) { process_heap.shrink(block, size); }
void heap_free(void *block) { process_heap.free(block); }
size_t heap_usable_size(void *block) { return PoolHeap::usableSize(block); }
