// The standard allocators: one class over the shared heap and one statistics record, kept per thread.
#include "heap.h"
#include "memStats.h"
#include "countedFree.h"
#include "moreCore.h"
#include <memory/mvu_mem.h>
#include <debug/mvu_fatal.h>
#include <util/mvu_boundedText.h>
#include <string.h>

namespace
{
// Shared by all the allocators below, so the statistics cover them together.
constinit thread_local ThreadStats own_stats;

// A live record is updated without a lock. The thread's first count, and those after its record
// was retired, go to count_outside, which takes the registry's mutex.
[[gnu::always_inline]] inline void count(CallKind kind, int64_t memory, int64_t pointers)
{
  if (own_stats.state == ThreadStats::LIVE) [[likely]]
    own_stats.apply(kind, memory, pointers);
  else
    count_outside(own_stats, kind, memory, pointers);
}

int64_t usable(void *block) { return int64_t(heap_usable_size(block)); }
int64_t one_if(void *block) { return block != nullptr; }

// Holds no state of its own: each instance works on the same heap, so a block from one may be
// freed through another.
class HeapAllocator final : public IAllocator
{
public:
  size_t getSize(void *block) override { return heap_usable_size(block); }

  void *alloc(size_t size) override
  {
    HeapBlock b = heap_alloc(size);
    if (!b.block) [[unlikely]]
      out_of_memory(size);
    count(CallKind::ALLOC, int64_t(b.usable), 1);
    return b.block;
  }

  void *tryAlloc(size_t size) override
  {
    // A failure is counted as a call with 0 bytes and 0 blocks, and the caller gets the null.
    HeapBlock b = heap_alloc(size);
    count(CallKind::ALLOC, int64_t(b.usable), one_if(b.block));
    return b.block;
  }

  void *allocAligned(size_t size, size_t alignment, void **out) override
  {
    void *block = heap_alloc_aligned(size, alignment);
    // Counted before the null check, so that a failed call is in the statistics too.
    count(CallKind::ALLOC, usable(block), one_if(block));
    if (!block)
    {
      set_fatal_location("memory/mvumem", 270);
      fatal_error("Not enough memory to alloc %zu bytes (alignment: %zu)", size, alignment);
    }
    *out = block;
    return block;
  }

  void shrink(void *block, size_t size) override
  {
    // Growing is not done here; such a call returns uncounted.
    if (!block || size >= heap_usable_size(block))
      return;
    // The change is measured, not computed from size, because the heap may leave the block as it
    // was; the call then counts with a change of 0.
    int64_t before = usable(block);
    heap_shrink(block, size);
    count(CallKind::REALLOC, usable(block) - before, 0);
  }

  // Only tells whether size bytes already fit; the block and the statistics stay as they are.
  bool resizeInPlace(void *block, size_t size) override { return size <= heap_usable_size(block); }

  void *realloc(void *block, size_t size) override
  {
    // Read first, since the resize may move the block and free the old one.
    int64_t before = usable(block);
    void *result = heap_realloc(block, size);
    // A failed resize keeps the old block alive.
    void *kept = result ? result : block;
    // A null block that becomes a real one adds 1 - 0 = 1 pointer, a resized block 1 - 1 = 0. On
    // failure kept is the old block, so both changes are 0.
    count(CallKind::REALLOC, usable(kept) - before, one_if(kept) - one_if(block));
    return result;
  }

  void free(void *block) override { counted_free(block); }

private:
  // The failed call still counts.
  [[gnu::noinline]] [[noreturn]] static void out_of_memory(size_t size)
  {
    count(CallKind::ALLOC, 0, 0);
    set_fatal_location("memory/mvumem", 256);
    fatal_error("Not enough memory to alloc %zu bytes", size);
  }
};

// Never destroyed: static destructors of other files still free through the allocators at exit.
union LastingAllocator
{
  HeapAllocator object;
  constexpr LastingAllocator() : object() {}
  // A union does not destroy its members by itself, so with this empty body the object stays
  // usable during exit.
  ~LastingAllocator() {}
};
constinit LastingAllocator main_heap, global_heap, data_heap, string_heap, aux_heap, stream_heap, plugin_heap;
} // namespace

// Bound at load time, so the allocators exist before any static constructor runs.
IAllocator *main_allocator = &main_heap.object;
// Starts as the same object as main_allocator.
IAllocator *default_allocator = &main_heap.object;
IAllocator *global_allocator = &global_heap.object;
IAllocator *data_allocator = &data_heap.object;
IAllocator *string_allocator = &string_heap.object;
IAllocator *aux_allocator = &aux_heap.object;
IAllocator *stream_allocator = &stream_heap.object;
IAllocator *plugin_allocator = &plugin_heap.object;

void init_standard_allocators() {}

void counted_free(void *block)
{
  if (!block)
  {
    count(CallKind::FREE, 0, 0);
    return;
  }
  // The size must be read before heap_free, after which another thread may own the block. The
  // changes are passed as negatives; ThreadStats::apply turns them back into amounts to subtract.
  count(CallKind::FREE, -usable(block), -1);
  heap_free(block);
}

void *mem_malloc(size_t size) { return default_allocator->alloc(size); }

void *mem_calloc(size_t count, size_t size)
{
  size_t bytes;
  // Without the check, 2^61 items of 8 bytes would wrap to 0 and yield a block far too small.
  if (__builtin_mul_overflow(count, size, &bytes))
  {
    set_fatal_location(__FILE__, __LINE__);
    fatal_error("Not enough memory to alloc %zu*%zu bytes", count, size);
  }
  void *block = default_allocator->alloc(bytes);
  // Needed because the heap reuses freed blocks without clearing them.
  memset(block, 0, bytes);
  return block;
}

// Unlike mem_malloc, a failure here returns null and leaves the old block with the caller.
void *mem_realloc(void *block, size_t size) { return default_allocator->realloc(block, size); }
// Through free_anywhere, so that linking the allocators links the global operator new and delete too.
void mem_free(void *block) { free_anywhere(block); }

char *clone_string(const char *text, IAllocator *allocator)
{
  if (!text)
    return nullptr;
  // Counts the terminator, so "abc" takes 4 bytes. The caller owns the copy and frees it.
  size_t length = strlen(text) + 1;
  char *copy = static_cast<char *>(allocator->alloc(length));
  memcpy(copy, text, length);
  return copy;
}

MemStats get_mem_stats() { return read_mem_stats(); }

// Pages committed by the pool manager, whether or not blocks fill them; memoryNow counts just the
// blocks handed out.
size_t get_committed_size() { return process_pools.committed(); }
size_t get_max_committed_size() { return process_pools.maxCommitted(); }

void print_mem_stats(char *buffer, int size)
{
  if (!buffer || size <= 0)
    return;
  // One snapshot, so that the calls, memory and pointers printed belong together.
  MemStats s = get_mem_stats();
  buffer[0] = '\0';
  TextCursor out = {buffer, size};
  bounded_printf(out, "--- Mem stats ---\n");
  bounded_printf(out, "  calls(malloc/realloc/free):  %9llu/%9u/%9llu\n", (unsigned long long)s.mallocCalls, s.reallocCalls,
    (unsigned long long)s.freeCalls);
  // The shift rounds down: 2047 bytes show as 1 K.
  bounded_printf(out, "  memory(max/now):             %9lld/%9lld  (%6lld/%6lld K)\n", (long long)s.memoryMax,
    (long long)s.memoryNow, (long long)(s.memoryMax >> 10), (long long)(s.memoryNow >> 10));
  bounded_printf(out, "  pointers(max/now):           %9lld/%9lld\n", (long long)s.pointersMax, (long long)s.pointersNow);
  bounded_printf(out, "  commited(max/now):           %6zu/%6zu K\n", get_max_committed_size() / 1024, get_committed_size() / 1024);
}
