// Default allocation hooks over the C heap, counting live bytes.
#include "sqmem.h"

#include <cstdlib>

namespace sq {
size_t g_liveBytes = 0;
}

namespace {
// A zero size asks for one byte, so a null result means failure and not an empty block.
void* defMalloc(SQUnsignedInteger size) { return std::malloc(size ? size : 1); }
void* defRealloc(void* p, SQUnsignedInteger, SQUnsignedInteger size) { return std::realloc(p, size ? size : 1); }
void defFree(void* p, SQUnsignedInteger) { std::free(p); }

SQMALLOCFUNC g_malloc = defMalloc;
SQREALLOCFUNC g_realloc = defRealloc;
SQFREEFUNC g_free = defFree;
}  // namespace

// Null restores the default for that hook. Blocks are released through whichever hook is current,
// so switch only while no block from the previous hooks is live.
void sq_setallocator(SQMALLOCFUNC m, SQREALLOCFUNC r, SQFREEFUNC f) {
  g_malloc = m ? m : defMalloc;
  g_realloc = r ? r : defRealloc;
  g_free = f ? f : defFree;
}

void* sq_vm_malloc(SQUnsignedInteger size) {
  sq::g_liveBytes += size;
  return g_malloc(size);
}

void* sq_vm_realloc(void* p, SQUnsignedInteger oldsize, SQUnsignedInteger size) {
  sq::g_liveBytes += size;
  sq::g_liveBytes -= oldsize;
  return g_realloc(p, oldsize, size);
}

void sq_vm_free(void* p, SQUnsignedInteger size) {
  // Returns before the count is touched, and the hook never sees null.
  if (!p) return;
  sq::g_liveBytes -= size;
  g_free(p, size);
}
