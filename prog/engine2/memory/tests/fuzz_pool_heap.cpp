// Heap operations from fuzz input against long-lived heaps of our own: a bare one, and one behind two
// thread caches that keep their chunks from one input to the next.
#include "heapScript.h"

namespace
{
MoreCore core{system_page_ops};
PoolHeap heap{core};
MoreCore cachedCore{system_page_ops};
PoolHeap cachedBase{cachedCore};
CachedHeap cached{cachedBase};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (!HeapScript(data, size).run(heap) || !HeapScript(data, size).run(cached))
    __builtin_trap();
  return 0;
}
