#include <win32/w32_memory.h>
#include <sys/mman.h>
#include <pthread.h>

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
  if ((type & MEM_COMMIT) && mprotect(address, size, PROT_READ | PROT_WRITE) != 0)
    return nullptr;
  return address;
}

BOOL VirtualFree(void *address, size_t size, DWORD type)
{
  if (type == MEM_DECOMMIT)
  {
    madvise(address, size, MADV_DONTNEED);
    return mprotect(address, size, PROT_NONE) == 0;
  }
  if (type != MEM_RELEASE || size != 0)
    return FALSE;
  size_t reserved = forget(address);
  if (!reserved)
    return FALSE;
  munmap(address, reserved);
  return TRUE;
}
