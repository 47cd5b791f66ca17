// Allocation for everything the library owns: the replaceable hooks, a live-byte count for
// memory limits, and an STL allocator over them.
#pragma once
#include <squirrel.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace sq {

// Live bytes allocated through the hooks by this process (the library is single-threaded per VM).
extern size_t g_liveBytes;

template <class T>
struct Alloc {
  using value_type = T;
  Alloc() = default;
  template <class U>
  Alloc(const Alloc<U>&) {}
  T* allocate(size_t n) {
    void* p = sq_vm_malloc(SQUnsignedInteger(n * sizeof(T)));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) { sq_vm_free(p, SQUnsignedInteger(n * sizeof(T))); }
  template <class U>
  bool operator==(const Alloc<U>&) const { return true; }
};

template <class T>
using vec = std::vector<T, Alloc<T>>;
using str = std::basic_string<char, std::char_traits<char>, Alloc<char>>;

template <class T, class... A>
T* make(A&&... a) {
  void* p = sq_vm_malloc(sizeof(T));
  if (!p) throw std::bad_alloc();
  return new (p) T(static_cast<A&&>(a)...);
}

template <class T>
void destroy(T* p) {
  p->~T();
  sq_vm_free(p, sizeof(T));
}

}  // namespace sq
