// Heap operations from fuzz input against one long-lived heap of our own.
#include "heapScript.h"

namespace
{
MoreCore core{system_page_ops};
PoolHeap heap{core};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (!HeapScript(data, size).run(heap))
    __builtin_trap();
  return 0;
}
