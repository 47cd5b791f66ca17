// The shared heap under every standard allocator. Two backends: our own heap over the pool
// manager, and (in the sanitizer build) the C library's, so AddressSanitizer sees every block.
#pragma once
#include <stddef.h>

void *heap_alloc(size_t size); // null on failure
void *heap_alloc_aligned(size_t size, size_t alignment); // alignment 0: a page
void *heap_realloc(void *block, size_t size); // null on failure, the block is kept
void heap_shrink(void *block, size_t size); // in place
void heap_free(void *block);
size_t heap_usable_size(void *block);
