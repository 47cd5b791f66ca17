// Test helper: while it lives, one of the standard allocators is replaced by one that forwards to it
// and remembers the largest single block asked for, so tests can see what a loader reserved.
#pragma once
#include <memory/mvu_mem.h>

namespace mvu
{
class PeakAllocScope : public IAllocator
{
public:
  explicit PeakAllocScope(IAllocator *&slot) : slot(slot), inner(slot) { slot = this; }
  ~PeakAllocScope() override { slot = inner; }
  PeakAllocScope(const PeakAllocScope &) = delete;
  PeakAllocScope &operator=(const PeakAllocScope &) = delete;

  size_t largest = 0;

  size_t getSize(void *block) override { return inner->getSize(block); }
  void *alloc(size_t size) override { return inner->alloc(seen(size)); }
  void *tryAlloc(size_t size) override { return inner->tryAlloc(seen(size)); }
  void *allocAligned(size_t size, size_t alignment, void **out) override
  {
    return inner->allocAligned(seen(size), alignment, out);
  }
  void shrink(void *block, size_t size) override { inner->shrink(block, size); }
  bool resizeInPlace(void *block, size_t size) override { return inner->resizeInPlace(block, seen(size)); }
  void *realloc(void *block, size_t size) override { return inner->realloc(block, seen(size)); }
  void free(void *block) override { inner->free(block); }

private:
  size_t seen(size_t size) { return largest = size > largest ? size : largest, size; }
  IAllocator *&slot;
  IAllocator *inner;
};
} // namespace mvu
