// The memory manager: the allocator interface every container and subsystem allocates through, the
// standard allocators over one shared heap with one statistics record, and the C-style helpers.
// Any standard allocator may free a block made by another.
#pragma once
#include <stddef.h>
#include <stdint.h>

class IAllocator
{
public:
  virtual ~IAllocator() = default;
  virtual int reserved() { return 0; }
  // Usable bytes of the block (at least the requested size); 0 for null.
  virtual size_t getSize(void *block) = 0;
  // Never returns null: running out of memory is a fatal error.
  virtual void *alloc(size_t size) = 0;
  // Null on failure.
  virtual void *tryAlloc(size_t size) = 0;
  // Alignment 0 means page alignment; the block is also stored through out. Fatal on failure.
  virtual void *allocAligned(size_t size, size_t alignment, void **out) = 0;
  // Shrinks in place when size is below the usable size; otherwise does nothing.
  virtual void shrink(void *block, size_t size) = 0;
  // True when the block's usable size already covers size; never moves or grows the block.
  virtual bool resizeInPlace(void *block, size_t size) = 0;
  // May move the block; a null block allocates; null on failure (no fatal error).
  virtual void *realloc(void *block, size_t size) = 0;
  // Null is allowed.
  virtual void free(void *block) = 0;
};

extern IAllocator *main_allocator;
extern IAllocator *default_allocator; // the same object as main_allocator
extern IAllocator *global_allocator;
extern IAllocator *data_allocator;
extern IAllocator *string_allocator;
extern IAllocator *aux_allocator;
extern IAllocator *stream_allocator;
extern IAllocator *plugin_allocator;

// The standard allocators exist before any static constructor runs; this call is harmless.
void init_standard_allocators();

void *mem_malloc(size_t size);
void *mem_calloc(size_t count, size_t size);
void *mem_realloc(void *block, size_t size);
void mem_free(void *block);
// Frees a block of any standard allocator (the global operator delete).
void free_anywhere(void *block);

// A copy of text in strlen + 1 bytes from the allocator; null for null.
char *clone_string(const char *text, IAllocator *allocator);

// The allocators' lock: off at start; switched on by the game before it starts sharing the heap.
// While it is off the allocators still lock once the process has run a second thread.
void set_allocator_thread_safe(bool on);

// Writes the statistics report into buffer (cut to size).
void print_mem_stats(char *buffer, int size);

// The statistics record shared by every standard allocator.
struct MemStats
{
  uint64_t mallocCalls; // alloc, tryAlloc, allocAligned, also when they fail
  uint32_t reallocCalls; // realloc, and shrink when it shrinks
  uint64_t freeCalls; // free and operator delete, also of null
  int64_t memoryNow, memoryMax; // usable bytes of live blocks
  int64_t pointersNow, pointersMax; // live blocks
};
MemStats get_mem_stats();

size_t get_committed_size();
size_t get_max_committed_size();
