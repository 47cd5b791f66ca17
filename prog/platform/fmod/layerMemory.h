// Sample memory of the layer, taken through the callbacks handed to FMOD::Memory_Initialize.
#pragma once
#include <fmod/fmod.hpp>
#include <cstddef>
#include <new>

namespace fmodsi
{
void *layer_alloc(size_t size);
void layer_free(void *p);

template <class T>
struct LayerAllocator
{
  typedef T value_type;
  LayerAllocator() = default;
  template <class U>
  LayerAllocator(const LayerAllocator<U> &) {}
  T *allocate(size_t n)
  {
    if (void *p = layer_alloc(n * sizeof(T)))
      return static_cast<T *>(p);
    throw std::bad_alloc();
  }
  void deallocate(T *p, size_t) { layer_free(p); }
  template <class U>
  bool operator==(const LayerAllocator<U> &) const { return true; }
};
} // namespace fmodsi
