/*
 * Carves blocks out of pool memory and merges them again when freed. alloc looks in the bins
 * through takeFree, then cuts from the top, the open end of the newest region, which growTop
 * extends. free joins a chunk with free neighbours and puts it in a bin or back into the top,
 * which trimTop cuts down. Flags in each head tell whether the chunk and the one before it are in
 * use, so two free chunks never stay side by side. Nothing here locks; callers must let in one
 * thread at a time.
 */
#include "poolHeap.h"
#include <string.h>

namespace
{
constexpr size_t PINUSE = 1; // the previous chunk is in use
constexpr size_t CINUSE = 2; // this chunk is in use
constexpr size_t FLAGS = 7;
constexpr size_t OVERHEAD = sizeof(size_t);
// Room for the four fields of a free chunk.
constexpr size_t MIN_CHUNK = 32;
constexpr size_t HEADER = 16; // chunk start to user memory
constexpr size_t FENCE = 16; // an in-use marker closing each region
constexpr size_t PAGE = 4096;
constexpr size_t MAX_REQUEST = size_t(1) << 40;
constexpr size_t TRIM_THRESHOLD = size_t(2) << 20;
constexpr size_t TOP_KEEP = MoreCore::STEP;

// Only 8 bytes are added because a used chunk's data runs on into the next chunk's prevFoot: 24
// bytes fit a chunk of 32, 25 need 48.
size_t chunk_for(size_t n)
{
  size_t s = (n + OVERHEAD + 15) & ~size_t(15);
  return s < MIN_CHUNK ? MIN_CHUNK : s;
}
size_t round_step(size_t n) { return (n + MoreCore::STEP - 1) & ~(MoreCore::STEP - 1); }
} // namespace

struct PoolHeap::Chunk
{
  size_t prevFoot; // size of the previous chunk while that one is free
  size_t head; // size | flags
  Chunk *fd;
  Chunk *bk;

  size_t size() const { return head & ~FLAGS; }
  Chunk *at(intptr_t offset) { return reinterpret_cast<Chunk *>(reinterpret_cast<char *>(this) + offset); }
  char *memory() { return reinterpret_cast<char *>(this) + HEADER; }
  static Chunk *of(const void *block)
  {
    return reinterpret_cast<Chunk *>(const_cast<char *>(static_cast<const char *>(block)) - HEADER);
  }
};

int PoolHeap::binIndex(size_t size)
{
  if (size < SMALL_BINS * 16)
    return int(size >> 4);
  // Four bins per power of two: 1280 has log 10 and next bits 01, giving SMALL_BINS + 1. The last
  // bin takes all sizes beyond.
  int log = 63 - __builtin_clzll(size);
  int index = SMALL_BINS + (log - 10) * 4 + int((size >> (log - 2)) & 3);
  return index < BINS ? index : BINS - 1;
}

// The chunk before c must be in use, as PINUSE is set unasked. The size left in the next chunk's
// prevFoot lets free find c from behind.
void PoolHeap::link(Chunk *c, size_t size)
{
  c->head = size | PINUSE;
  Chunk *next = c->at(size);
  next->prevFoot = size;
  next->head &= ~PINUSE;
  int i = binIndex(size);
  c->bk = nullptr;
  c->fd = bins[i];
  if (c->fd)
    c->fd->bk = c;
  bins[i] = c;
  binMap[i >> 6] |= uint64_t(1) << (i & 63);
}

// c's head must still hold the size it was linked with, since that picks the bin.
void PoolHeap::unlink(Chunk *c)
{
  int i = binIndex(c->size());
  if (c->bk)
    c->bk->fd = c->fd;
  else
    bins[i] = c->fd;
  if (c->fd)
    c->fd->bk = c->bk;
  if (!bins[i])
    binMap[i >> 6] &= ~(uint64_t(1) << (i & 63));
}

int PoolHeap::nextBin(int from) const
{
  for (int word = from >> 6; word < int(sizeof(binMap) / sizeof(binMap[0])); word++)
  {
    uint64_t bits = binMap[word];
    // Drops the bins below from, in the first word only: from 70 starts in word 1 without bits 0
    // to 5.
    if (word == from >> 6)
      bits &= ~uint64_t(0) << (from & 63);
    if (bits)
      return word * 64 + __builtin_ctzll(bits);
  }
  return -1;
}

PoolHeap::Chunk *PoolHeap::splitUsed(Chunk *c, size_t size)
{
  size_t have = c->size();
  if (have - size >= MIN_CHUNK)
  {
    c->head = size | PINUSE | CINUSE;
    link(c->at(size), have - size);
  }
  else
  {
    // A rest below 32 bytes cannot stand as a free chunk, so it goes with the block.
    c->head = have | PINUSE | CINUSE;
    c->at(have)->head |= PINUSE;
  }
  return c;
}

PoolHeap::Chunk *PoolHeap::takeFree(size_t size)
{
  int i = binIndex(size);
  // A bin may hold several sizes, so each chunk is checked; in a higher bin the first chunk is
  // large enough.
  for (Chunk *c = bins[i]; c; c = c->fd)
    if (c->size() >= size)
    {
      unlink(c);
      return splitUsed(c, size);
    }
  int j = nextBin(i + 1);
  if (j < 0)
    return nullptr;
  Chunk *c = bins[j];
  unlink(c);
  return splitUsed(c, size);
}

// Marked in use, so that free does not merge past the region's end.
void PoolHeap::writeFence() { reinterpret_cast<Chunk *>(segmentEnd - FENCE)->head = CINUSE; }

void PoolHeap::growTop(size_t need)
{
  size_t want = need + FENCE;
  char *region = core->more(intptr_t(want));
  // Must match the pool manager's own rounding: 100016 bytes become 131072.
  size_t got = round_step(want);
  if (top && region == segmentEnd)
  {
    // The old fence is swallowed by the top, so all of got counts; a new region has to set its
    // fence aside.
    topBytes += got;
    top->head = topBytes | PINUSE;
  }
  else
  {
    // A new region that does not follow the old one: the old top becomes an ordinary free chunk.
    if (top)
      link(top, topBytes);
    top = reinterpret_cast<Chunk *>(region);
    topBytes = got - FENCE;
    top->head = topBytes | PINUSE;
  }
  segmentEnd = region + got;
  writeFence();
}

PoolHeap::Chunk *PoolHeap::takeTop(size_t size)
{
  // The spare MIN_CHUNK keeps the top a real chunk after the cut.
  if (!top || topBytes < size + MIN_CHUNK)
    growTop(size + MIN_CHUNK);
  Chunk *c = top;
  c->head = size | PINUSE | CINUSE;
  top = c->at(size);
  topBytes -= size;
  top->head = topBytes | PINUSE;
  return c;
}

void PoolHeap::trimTop()
{
  if (topBytes <= TRIM_THRESHOLD)
    return;
  // Whole steps only: a top of 3145728 bytes gives back 3080192 and keeps 65536.
  size_t release = (topBytes - TOP_KEEP) & ~(MoreCore::STEP - 1);
  core->more(-intptr_t(release));
  segmentEnd -= release;
  topBytes -= release;
  top->head = topBytes | PINUSE;
  writeFence();
}

void *PoolHeap::alloc(size_t size)
{
  if (size > MAX_REQUEST)
    return nullptr;
  size_t need = chunk_for(size);
  Chunk *c = takeFree(need);
  if (!c)
    c = takeTop(need);
  return c->memory();
}

void PoolHeap::free(void *block)
{
  if (!block)
    return;
  Chunk *c = Chunk::of(block);
  size_t size = c->size();
  // prevFoot may be read only while PINUSE is clear; otherwise it holds the previous block's data.
  if (!(c->head & PINUSE))
  {
    size_t before = c->prevFoot;
    c = c->at(-intptr_t(before));
    unlink(c);
    size += before;
  }
  Chunk *next = c->at(size);
  // Tested before CINUSE, because the top looks free but is in no bin to unlink from.
  if (next == top)
  {
    top = c;
    topBytes += size;
    top->head = topBytes | PINUSE;
    trimTop();
    return;
  }
  if (!(next->head & CINUSE))
  {
    size += next->size();
    unlink(next);
  }
  link(c, size);
}

void PoolHeap::shrinkChunk(Chunk *c, size_t size)
{
  size_t have = c->size();
  if (size + MIN_CHUNK > have)
    return;
  c->head = size | (c->head & PINUSE) | CINUSE;
  Chunk *rest = c->at(size);
  // Dressed up as a used chunk so that free can merge it with what follows.
  rest->head = (have - size) | PINUSE | CINUSE;
  free(rest->memory());
}

void PoolHeap::shrink(void *block, size_t size)
{
  if (block)
    shrinkChunk(Chunk::of(block), chunk_for(size));
}

void *PoolHeap::realloc(void *block, size_t size)
{
  if (!block)
    return alloc(size);
  if (size > MAX_REQUEST)
    return nullptr;
  Chunk *c = Chunk::of(block);
  size_t have = c->size();
  size_t need = chunk_for(size);
  if (need <= have)
  {
    shrinkChunk(c, need);
    return block;
  }
  Chunk *next = c->at(have);
  // Grows into the top without copying, provided MIN_CHUNK remains there.
  if (next == top && have + topBytes >= need + MIN_CHUNK)
  {
    size_t total = have + topBytes;
    c->head = need | (c->head & PINUSE) | CINUSE;
    top = c->at(need);
    topBytes = total - need;
    top->head = topBytes | PINUSE;
    return block;
  }
  if (next != top && !(next->head & CINUSE) && have + next->size() >= need)
  {
    size_t total = have + next->size();
    unlink(next);
    c->head = total | (c->head & PINUSE) | CINUSE;
    c->at(total)->head |= PINUSE;
    shrinkChunk(c, need);
    return block;
  }
  void *moved = alloc(size);
  if (!moved)
    return nullptr;
  // All usable bytes of the old chunk; the new one is larger, as need exceeds have.
  memcpy(moved, block, have - OVERHEAD);
  free(block);
  return moved;
}

void *PoolHeap::allocAligned(size_t size, size_t alignment)
{
  if (alignment == 0)
    alignment = PAGE;
  if (alignment <= 16)
    return alloc(size);
  // Rounds up to a power of two: 48 becomes 64.
  if (alignment & (alignment - 1))
    alignment = size_t(1) << (64 - __builtin_clzll(alignment));
  if (size > MAX_REQUEST || alignment > MAX_REQUEST)
    return nullptr;
  size_t need = chunk_for(size);
  char *m = static_cast<char *>(alloc(need + alignment + MIN_CHUNK));
  Chunk *c = Chunk::of(m);
  uintptr_t misalign = reinterpret_cast<uintptr_t>(m) & (alignment - 1);
  if (misalign)
  {
    size_t lead = alignment - misalign;
    // The lead is freed as a chunk, so it needs 32 bytes: with alignment 32 and misalign 16 it
    // grows from 16 to 48. The padding requested above covers this.
    if (lead < MIN_CHUNK)
      lead += alignment;
    size_t total = c->size();
    Chunk *aligned = c->at(lead);
    aligned->head = (total - lead) | PINUSE | CINUSE;
    c->head = lead | (c->head & PINUSE) | CINUSE;
    free(c->memory());
    c = aligned;
  }
  shrinkChunk(c, need);
  return c->memory();
}

void *PoolHeap::allocRun(size_t chunk, int count)
{
  size_t total = chunk * size_t(count);
  if (total > MAX_REQUEST)
    return nullptr;
  Chunk *c = takeFree(total);
  if (!c)
    c = takeTop(total);
  // The last chunk takes any surplus: three of 48 need 144, and if a chunk of 160 came back
  // unsplit the last gets 64. count must be at least 1 and chunk a valid chunk size.
  size_t last = c->size() - chunk * size_t(count - 1);
  for (int i = 0; i < count - 1; i++)
    c->at(intptr_t(chunk) * i)->head = chunk | PINUSE | CINUSE;
  c->at(intptr_t(chunk) * (count - 1))->head = last | PINUSE | CINUSE;
  return c->memory();
}
