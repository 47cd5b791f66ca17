// The allocators' lock around the shared heap (thread caches take it only to fill and spill). It is
// off until set_allocator_thread_safe switches it on; it is also taken once the process runs a second
// thread, since the C++ run-time frees thread records on the thread it started, which the heap
// cannot survive unlocked.
#pragma once

bool alloc_lock_enter(); // true when the lock was taken
void alloc_lock_leave();

class AllocGuard
{
public:
  AllocGuard() : held(alloc_lock_enter()) {}
  ~AllocGuard() { leave(); }
  AllocGuard(const AllocGuard &) = delete;
  AllocGuard &operator=(const AllocGuard &) = delete;

  void leave()
  {
    if (held)
      alloc_lock_leave();
    held = false;
  }

private:
  bool held;
};
