// An allocator over default_allocator that counts its calls and can refuse to realloc.
#pragma once
#include <memory/mvu_mem.h>

// Forwards to default_allocator. The counters cover alloc, realloc, free and shrink; tryAlloc,
// allocAligned and resizeInPlace pass through uncounted.
class TestAllocator : public IAllocator
{
public:
  int allocs = 0, reallocs = 0, frees = 0, shrinks = 0;
  size_t lastReallocSize = 0;
  // While set, realloc returns null and leaves the old block alone, though the attempt is still
  // counted and its size recorded. alloc keeps working, so a caller's fallback to it can be
  // tested.
  bool failRealloc = false;

  size_t getSize(void *block) override { return default_allocator->getSize(block); }
  void *alloc(size_t size) override
  {
    allocs++;
    return default_allocator->alloc(size);
  }
  void *tryAlloc(size_t size) override { return default_allocator->tryAlloc(size); }
  void *allocAligned(size_t size, size_t alignment, void **out) override { return default_allocator->allocAligned(size, alignment, out); }
  void shrink(void *block, size_t size) override
  {
    shrinks++;
    default_allocator->shrink(block, size);
  }
  bool resizeInPlace(void *block, size_t size) override { return default_allocator->resizeInPlace(block, size); }
  void *realloc(void *block, size_t size) override
  {
    reallocs++;
    lastReallocSize = size;
    return failRealloc ? nullptr : default_allocator->realloc(block, size);
  }
  void free(void *block) override
  {
    frees++;
    default_allocator->free(block);
  }
};
