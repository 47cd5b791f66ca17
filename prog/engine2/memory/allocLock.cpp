/*
 * Guards the allocator with one critical section, made once on first need and skipped while the
 * process has a single thread and locking is not switched on; alloc_lock_leave belongs only after
 * an alloc_lock_enter that returned true.
 */
#include "allocLock.h"
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_critSec.h>
#include <atomic>
#include <pthread.h>
#include <sys/single_threaded.h>

namespace
{
std::atomic<bool> lock_on{false};
pthread_once_t section_made = PTHREAD_ONCE_INIT;
CritSecStorage section;

void make_section() { critsec_init(&section); }
} // namespace

bool alloc_lock_enter()
{
  if (!lock_on.load(std::memory_order_relaxed) && __libc_single_threaded)
    return false;
  pthread_once(&section_made, make_section);
  critsec_enter(&section);
  return true;
}

void alloc_lock_leave() { critsec_leave(&section); }

void set_allocator_thread_safe(bool on)
{
  if (on)
    pthread_once(&section_made, make_section);
  lock_on = on;
}
