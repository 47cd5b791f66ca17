#include "heap.h"
#include <malloc.h>
#include <stdlib.h>

namespace
{
// Larger requests fail here, as they do on our own heap, instead of stopping the sanitizer.
constexpr size_t MAX_REQUEST = size_t(1) << 40;
} // namespace

HeapBlock heap_alloc(size_t size)
{
  void *block = size > MAX_REQUEST ? nullptr : malloc(size ? size : 1);
  return {block, block ? malloc_usable_size(block) : 0};
}

void *heap_alloc_aligned(size_t size, size_t alignment)
{
  if (alignment == 0)
    alignment = 4096;
  if (alignment & (alignment - 1))
    alignment = size_t(1) << (64 - __builtin_clzll(alignment));
  if (size > MAX_REQUEST || alignment > MAX_REQUEST)
    return nullptr;
  if (alignment < sizeof(void *))
    alignment = sizeof(void *);
  void *block = nullptr;
  return posix_memalign(&block, alignment, size ? size : 1) == 0 ? block : nullptr;
}

void *heap_realloc(void *block, size_t size) { return size > MAX_REQUEST ? nullptr : realloc(block, size ? size : 1); }
// The C library cannot promise an in-place shrink; the block keeps its size.
void heap_shrink(void *, size_t) {}
void heap_free(void *block) { free(block); }
size_t heap_usable_size(void *block) { return block ? malloc_usable_size(block) : 0; }
