// The global operator new and delete of the program go through the standard allocators. The
// allocators' own file calls free_anywhere below, so whenever they are linked these strong
// definitions are too, and win over weak ones already linked (the sanitizer run-time's).
#include "countedFree.h"
#include <memory/mvu_mem.h>
#include <new>

// Null is accepted: counted_free counts the call and leaves the heap alone.
void free_anywhere(void *block) { counted_free(block); }

#ifndef MVU_RUNTIME_NEW_DELETE
// Running out of memory ends in the allocator's fatal error; no std::bad_alloc is thrown and no
// new-handler is called.
void *operator new(size_t size) { return default_allocator->alloc(size); }
void *operator new[](size_t size) { return default_allocator->alloc(size); }
// tryAlloc returns null on failure, as callers of the nothrow form expect.
void *operator new(size_t size, const std::nothrow_t &) noexcept { return default_allocator->tryAlloc(size); }
void *operator new[](size_t size, const std::nothrow_t &) noexcept { return default_allocator->tryAlloc(size); }

void *operator new(size_t size, std::align_val_t alignment)
{
  // allocAligned also stores its result through the last argument, so it needs somewhere to write;
  // the returned pointer is the one used.
  void *block;
  return default_allocator->allocAligned(size, size_t(alignment), &block);
}
void *operator new[](size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void *operator new(size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
  return operator new(size, alignment);
}
void *operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
  return operator new(size, alignment);
}

void operator delete(void *block) noexcept { free_anywhere(block); }
void operator delete[](void *block) noexcept { free_anywhere(block); }
// The size is not needed, as counted_free asks the heap for the block's usable bytes.
void operator delete(void *block, size_t) noexcept { free_anywhere(block); }
void operator delete[](void *block, size_t) noexcept { free_anywhere(block); }
// The language calls this form when a constructor throws inside a nothrow new expression.
void operator delete(void *block, const std::nothrow_t &) noexcept { free_anywhere(block); }
void operator delete[](void *block, const std::nothrow_t &) noexcept { free_anywhere(block); }
// Aligned blocks need no path of their own: PoolHeap::allocAligned gives them an ordinary chunk
// header, and the C library's free accepts what posix_memalign returned.
void operator delete(void *block, std::align_val_t) noexcept { free_anywhere(block); }
void operator delete[](void *block, std::align_val_t) noexcept { free_anywhere(block); }
void operator delete(void *block, size_t, std::align_val_t) noexcept { free_anywhere(block); }
void operator delete[](void *block, size_t, std::align_val_t) noexcept { free_anywhere(block); }
void operator delete(void *block, std::align_val_t, const std::nothrow_t &) noexcept { free_anywhere(block); }
void operator delete[](void *block, std::align_val_t, const std::nothrow_t &) noexcept { free_anywhere(block); }
#endif
