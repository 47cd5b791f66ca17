// The general-purpose heap over the pool manager: boundary-tagged chunks, binned free lists and a
// top chunk that grows through MoreCore and is given back when more than 2 MB of it lies free.
#pragma once
#include "moreCore.h"

class PoolHeap
{
public:
  constexpr explicit PoolHeap(MoreCore &core) : core(&core) {}

  void *alloc(size_t size); // null only for sizes no address space could hold
  void *allocAligned(size_t size, size_t alignment); // alignment 0: a page
  void *realloc(void *block, size_t size); // null block allocates; null on failure, block kept
  void shrink(void *block, size_t size); // in place
  void free(void *block);
  // count chunks of exactly chunk bytes (a multiple of 16), side by side; the first one's memory.
  // The last chunk may be a little larger. Null only for runs no address space could hold.
  void *allocRun(size_t chunk, int count);

  // The size word sits just below a block's memory; its low three bits are flags.
  static size_t chunkSize(const void *block) { return static_cast<const size_t *>(block)[-1] & ~size_t(7); }
  static size_t usableSize(const void *block) { return block ? chunkSize(block) - sizeof(size_t) : 0; }

  size_t topSize() const { return topBytes; }

  struct Chunk; // known to the heap's own file only

private:
  static constexpr int SMALL_BINS = 64;
  static constexpr int BINS = SMALL_BINS + 38 * 4;

  static int binIndex(size_t size);
  void link(Chunk *c, size_t size);
  void unlink(Chunk *c);
  int nextBin(int from) const;
  Chunk *takeFree(size_t size);
  Chunk *takeTop(size_t size);
  void growTop(size_t need);
  void writeFence();
  void trimTop();
  Chunk *splitUsed(Chunk *c, size_t size);
  void shrinkChunk(Chunk *c, size_t size);

  MoreCore *core;
  Chunk *bins[BINS] = {};
  uint64_t binMap[(BINS + 63) / 64] = {};
  Chunk *top = nullptr;
  size_t topBytes = 0;
  char *segmentEnd = nullptr;
};
