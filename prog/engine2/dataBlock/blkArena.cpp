/*
 * Takes back, resizes and refills the pieces of one tree's memory. A freed piece of up to 512
 * bytes goes on the list of its size class, and a larger one returns to the main allocator after
 * leaving a doubly linked list. The size passed in alone tells the two apart, so it must match the
 * size the piece was allocated with.
 */
#include "blkArena.h"
#include <memory/mvu_mem.h>
#include <algorithm>

namespace
{
// Chunks double from the first size to the last: a small tree stays small, a big one takes few.
constexpr size_t FIRST_CHUNK = 1024, LAST_CHUNK = 64 * 1024;
} // namespace

BlkArena::~BlkArena()
{
  while (Chunk *c = chunks)
  {
    chunks = c->next;
    main_allocator->free(c);
  }
  while (Large *l = large)
  {
    large = l->next;
    main_allocator->free(l);
  }
}

void BlkArena::link(Large *l)
{
  l->prev = nullptr;
  l->next = large;
  if (large)
    large->prev = l;
  large = l;
}

void BlkArena::unlink(Large *l)
{
  (l->prev ? l->prev->next : large) = l->next;
  if (l->next)
    l->next->prev = l->prev;
}

void *BlkArena::allocLarge(size_t size)
{
  Large *l = static_cast<Large *>(main_allocator->alloc(sizeof(Large) + size));
  link(l);
  return l + 1;
}

void BlkArena::free(void *p, size_t size)
{
  if (!p)
    return;
  if (size > LARGEST)
  {
    Large *l = static_cast<Large *>(p) - 1;
    unlink(l);
    main_allocator->free(l);
    return;
  }
  size_t c = sizeClass(size);
  // The link is written over the piece's own first bytes, so its contents are lost at once.
  FreePiece *f = static_cast<FreePiece *>(p);
  f->next = freed[c];
  freed[c] = f;
}

void *BlkArena::resize(void *p, size_t old_size, size_t new_size)
{
  if (!p)
    return alloc(new_size);
  if (old_size > LARGEST && new_size > LARGEST)
  {
    // The main allocator may grow it in place.
    Large *l = static_cast<Large *>(p) - 1;
    // Unlinked first, since a move would leave the neighbours pointing at the old header; on
    // failure the old block is still valid and is linked again.
    unlink(l);
    Large *moved = static_cast<Large *>(main_allocator->realloc(l, sizeof(Large) + new_size));
    if (!moved)
    {
      link(l);
      moved = static_cast<Large *>(allocLarge(new_size)) - 1; // fatal when there is no memory
      memcpy(moved + 1, p, old_size);
      free(p, old_size);
      return moved + 1;
    }
    link(moved);
    return moved + 1;
  }
  void *q = alloc(new_size);
  // The smaller size keeps a shrink from writing past the new piece.
  memcpy(q, p, std::min(old_size, new_size));
  free(p, old_size);
  return q;
}

void *BlkArena::fromNewChunk(size_t n)
{
  // Sizes run 1024, 2048 and so on up to 65536. Even the first exceeds the largest piece, so n
  // fits; the previous chunk's tail is given up.
  chunkSize = chunkSize ? std::min(chunkSize * 2, LAST_CHUNK) : FIRST_CHUNK;
  Chunk *c = static_cast<Chunk *>(main_allocator->alloc(sizeof(Chunk) + chunkSize));
  c->next = chunks;
  chunks = c;
  at = reinterpret_cast<char *>(c + 1);
  end = at + chunkSize;
  void *p = at;
  at += n;
  return p;
}
