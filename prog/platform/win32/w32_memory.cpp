#include <win32/w32_memory.h>
#include "w32_decommitted.h"
#include <pthread.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

// munmap needs the length that MEM_RELEASE does not give. The table never allocates: the memory
// manager's own heap sits on top of these calls.
namespace
{
struct Reservation
{
  void *base;
  size_t size;
};
constexpr int MAX_RESERVATIONS = 1024;
Reservation reservations[MAX_RESERVATIONS];
pthread_mutex_t reservations_lock = PTHREAD_MUTEX_INITIALIZER;

bool remember(void *base, size_t size)
{
  pthread_mutex_lock(&reservations_lock);
  bool stored = false;
  for (Reservation &r : reservations)
    if (!r.base)
    {
      r = {base, size};
      stored = true;
      break;
    }
  pthread_mutex_unlock(&reservations_lock);
  return stored;
}

size_t forget(void *base)
{
  size_t size = 0;
  pthread_mutex_lock(&reservations_lock);
  for (Reservation &r : reservations)
    if (r.base == base)
    {
      size = r.size;
      r = {};
      break;
    }
  pthread_mutex_unlock(&reservations_lock);
  return size;
}

void *reserve(size_t size)
{
  void *p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED)
    return nullptr;
  if (!remember(p, size))
  {
    munmap(p, size);
    return nullptr;
  }
  return p;
}

w32::DecommittedPages decommitted;
pthread_mutex_t decommitted_lock = PTHREAD_MUTEX_INITIALIZER;

size_t page_size()
{
  static const size_t size = size_t(sysconf(_SC_PAGESIZE));
  return size;
}

// Every page holding a byte of the range, as the system counts them.
w32::PageRange pages_of(void *address, size_t size)
{
  uintptr_t mask = page_size() - 1;
  uintptr_t begin = uintptr_t(address) & ~mask;
  uintptr_t end = (uintptr_t(address) + size + mask) & ~mask;
  return {reinterpret_cast<char *>(begin), reinterpret_cast<char *>(end)};
}

size_t length(w32::PageRange r) { return size_t(r.end - r.begin); }

// The system's own way to zero: the pages go, fresh zero pages come at the next touch.
void drop(w32::PageRange r) { madvise(r.begin, length(r), MADV_DONTNEED); }

// Pages the system still holds are zeroed in place, which costs no page faults. The ones it took
// already are dropped instead of written: writing would fault them back in, and dropping leaves
// no old bytes behind wherever the system put them.
void zero_held(w32::PageRange r)
{
  constexpr size_t CHUNK_PAGES = 512;
  unsigned char held[CHUNK_PAGES];
  const size_t page = page_size();
  for (char *chunk = r.begin; chunk < r.end;)
  {
    size_t pages = length({chunk, r.end}) / page;
    pages = pages < CHUNK_PAGES ? pages : CHUNK_PAGES;
    char *chunkEnd = chunk + pages * page;
    if (mincore(chunk, pages * page, held) != 0)
    {
      drop({chunk, chunkEnd});
      chunk = chunkEnd;
      continue;
    }
    for (size_t i = 0; i < pages;)
    {
      size_t j = i + 1;
      while (j < pages && (held[j] & 1) == (held[i] & 1))
        j++;
      w32::PageRange run = {chunk + i * page, chunk + j * page};
      if (held[i] & 1)
        memset(run.begin, 0, length(run));
      else
        drop(run);
      i = j;
    }
    chunk = chunkEnd;
  }
}

// A commit reads as zeros where it takes back decommitted pages, and keeps the bytes of pages that
// stayed committed.
void zero_recommitted(w32::PageRange range)
{
  for (;;)
  {
    w32::PageRange part, spill;
    pthread_mutex_lock(&decommitted_lock);
    bool found = decommitted.takeOne(range, part, spill);
    if (found && spill.begin)
      drop(spill); // under the lock: a commit of those pages must not come between
    pthread_mutex_unlock(&decommitted_lock);
    if (!found)
      return;
    zero_held(part);
  }
}

// A heap that gives back its top and grows again at once would fault in and zero every page of it
// each time with MADV_DONTNEED; MADV_FREE lets the system take the pages only when it needs them.
bool decommit(w32::PageRange range)
{
  if (mprotect(range.begin, length(range), PROT_NONE) != 0)
    return false;
  pthread_mutex_lock(&decommitted_lock);
  bool noted = decommitted.note(range);
  pthread_mutex_unlock(&decommitted_lock);
  if (!noted || madvise(range.begin, length(range), MADV_FREE) != 0)
    drop(range);
  return true;
}

void forget_decommitted(w32::PageRange reservation)
{
  w32::PageRange part, spill;
  pthread_mutex_lock(&decommitted_lock);
  while (decommitted.takeOne(reservation, part, spill))
    if (spill.begin)
      drop(spill);
  pthread_mutex_unlock(&decommitted_lock);
}
} // namespace

void *VirtualAlloc(void *address, size_t size, DWORD type, DWORD protect)
{
  if (size == 0 || protect != PAGE_READWRITE)
    return nullptr;
  if (type & MEM_RESERVE)
  {
    if (address)
      return nullptr;
    address = reserve(size);
    if (!address)
      return nullptr;
  }
  if (!(type & MEM_COMMIT))
    return address;
  w32::PageRange pages = pages_of(address, size);
  if (mprotect(pages.begin, length(pages), PROT_READ | PROT_WRITE) != 0)
    return nullptr;
  if (!(type & MEM_RESERVE))
    zero_recommitted(pages);
  return address;
}

BOOL VirtualFree(void *address, size_t size, DWORD type)
{
  if (type == MEM_DECOMMIT)
    return decommit(pages_of(address, size));
  if (type != MEM_RELEASE || size != 0)
    return FALSE;
  size_t reserved = forget(address);
  if (!reserved)
    return FALSE;
  forget_decommitted({static_cast<char *>(address), static_cast<char *>(address) + reserved});
  munmap(address, reserved);
  return TRUE;
}
