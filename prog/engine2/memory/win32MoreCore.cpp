/*
 * Grows and shrinks a heap in the manner of sbrk, on address ranges that are reserved whole and
 * committed piece by piece. MoreCore::more opens the first pool on its first call, then sends a
 * positive request to grow and a negative one to shrinkBack. Both keep the shared state in step:
 * in a pool, top ends the committed part and left counts the bytes behind it, while brk is the end
 * from which the next shrink counts back. System memory is reached through the PageOps table
 * alone.
 */
#include "moreCore.h"
#include <debug/mvu_fatal.h>
#include <win32/w32_memory.h>

namespace
{
void *system_reserve(size_t size) { return VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_READWRITE); }
bool system_commit(void *address, size_t size) { return VirtualAlloc(address, size, MEM_COMMIT, PAGE_READWRITE); }
void system_decommit(void *address, size_t size) { VirtualFree(address, size, MEM_DECOMMIT); }
void system_release(void *base) { VirtualFree(base, 0, MEM_RELEASE); }

constexpr size_t MEGABYTE = 1 << 20;
const char *const EXHAUSTED = "cannot allocate %zu bytes\ntotal commited by now: %zu\nusedPools=%d first_pool_sz=%d next_pool_sz=%d";
const char *const UNMAPPABLE = "cannot map another %zu bytes\ntotal commited by now: %zu\nusedPools=%d first_pool_sz=%d next_pool_sz=%d";
} // namespace

const PageOps system_page_ops = {system_reserve, system_commit, system_decommit, system_release};
constinit MoreCore process_pools{system_page_ops};

char *win32_more_core(intptr_t n) { return process_pools.more(n); }

void MoreCore::fail(int line, const char *format, size_t size) const
{
  set_fatal_location("memory/win32MoreCore", line);
  fatal_error_no_callbacks(format, size, committedNow, usedPools, int(FIRST_POOL_SIZE), int(NEXT_POOL_SIZE));
}

char *MoreCore::more(intptr_t n)
{
  if (!started)
  {
    char *base = static_cast<char *>(ops->reserve(FIRST_POOL_SIZE));
    if (!base)
    {
      set_fatal_location("memory/win32MoreCore", 62);
      fatal_error_no_callbacks("assert");
    }
    started = true;
    pools[0] = {base, base, FIRST_POOL_SIZE};
    usedPools = 1;
    committedNow = 0;
  }
  if (n > 0)
    return grow((size_t(n) + STEP - 1) & ~(STEP - 1));
  if (n < 0)
    return shrinkBack(size_t(-n));
  return brk;
}

char *MoreCore::take(Pool &pool, size_t n)
{
  char *result = pool.top;
  pool.left -= n;
  pool.top += n;
  brk = pool.top;
  committedNow += n;
  if (committedNow > committedMax)
    committedMax = committedNow;
  return result;
}

char *MoreCore::grow(size_t n)
{
  // Newest pool first; a failed commit only moves the search on to an older pool. The strict
  // comparison sends a request for exactly the bytes left elsewhere.
  for (int i = usedPools - 1; i >= 0; i--)
    if (pools[i].left > n && ops->commit(pools[i].top, n))
      return take(pools[i], n);

  if (usedPools >= MAX_POOLS)
    fail(128, EXHAUSTED, n);

  size_t size = n > NEXT_POOL_SIZE ? n : NEXT_POOL_SIZE;
  char *base = static_cast<char *>(ops->reserve(size));
  // Retries with a megabyte less each time but never below n: for n = 1.5 MB a size of 4 MB goes
  // to 3, 2 and then 1.5 MB, the last try.
  while (!base && size > n)
  {
    size = size - n <= MEGABYTE ? n : size - MEGABYTE;
    base = static_cast<char *>(ops->reserve(size));
  }
  if (!base)
    fail(106, UNMAPPABLE, size);

  Pool &pool = pools[usedPools++];
  pool = {base, base, size};
  if (!ops->commit(pool.top, n))
    fail(128, EXHAUSTED, n);
  return take(pool, n);
}

char *MoreCore::shrinkBack(size_t n)
{
  if (!brk)
    return nullptr;
  char *oldBrk = brk;
  char *newEnd = oldBrk - n;
  brk = nullptr;
  for (int i = usedPools - 1; i >= 0; i--)
  {
    Pool &pool = pools[i];
    if (!(pool.base < oldBrk && pool.top > newEnd))
      continue;
    // The cut covers everything handed out from this pool, so its whole range goes back. Walking
    // from the last pool down lets the later entries move up one place without any being skipped.
    if (newEnd <= pool.base && pool.top <= oldBrk)
    {
      ops->release(pool.base);
      committedNow -= size_t(pool.top - pool.base);
      for (int j = i + 1; j < usedPools; j++)
        pools[j - 1] = pools[j];
      pools[--usedPools] = {};
    }
    else if (newEnd > pool.base)
    {
      size_t cut = size_t(pool.top - newEnd);
      ops->decommit(newEnd, cut);
      pool.top = newEnd;
      pool.left += cut;
      committedNow -= cut;
      brk = newEnd;
    }
  }
  if (!brk && usedPools > 0)
    brk = pools[usedPools - 1].top;
  return brk;
}
