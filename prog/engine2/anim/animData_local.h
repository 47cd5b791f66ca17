// The blocks a clip allocated, freed together with it (also when a load ends half-way).
#pragma once
#include <generic/mvu_dynArray.h>

struct AnimClipStore
{
  explicit AnimClipStore(IAllocator *a) : allocator(a) {}
  ~AnimClipStore()
  {
    for (const Block &b : blocks)
      b.allocator->free(b.ptr);
  }
  AnimClipStore(const AnimClipStore &) = delete;
  AnimClipStore &operator=(const AnimClipStore &) = delete;

  // Null for n = 0.
  template <class T>
  T *array(int n, IAllocator *a)
  {
    if (n <= 0)
      return nullptr;
    void *p = a->alloc(sizeof(T) * size_t(n));
    blocks.append({p, a});
    return static_cast<T *>(p);
  }

  IAllocator *allocator; // the load allocator
  struct Block
  {
    void *ptr;
    IAllocator *allocator;
  };
  Tab<Block, 32> blocks{main_allocator};
};
