// Threads: a handle is signalled when its thread has ended.
#include "w32_objects.h"
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <win32/w32_process.h>
#include <win32/w32_sync.h>

namespace
{
struct Thread : w32::Object
{
  LPTHREAD_START_ROUTINE start;
  void *parameter;
  bool finished = false;
  DWORD exitCode = 0;
  bool signaled() const override { return finished; }
};

// The pseudo handle of the current thread, as on Windows.
const HANDLE current_thread_handle = (HANDLE)(intptr_t)-2;

// Read as the program loads, before any thread is pinned: Linux threads inherit their creator's
// processors, Windows threads get the process's.
cpu_set_t read_process_cpus()
{
  cpu_set_t set;
  // If the set cannot be read, processor 0 alone stands for the process, so the mask is never
  // empty.
  if (sched_getaffinity(0, sizeof(set), &set) != 0)
  {
    CPU_ZERO(&set);
    CPU_SET(0, &set);
  }
  return set;
}
const cpu_set_t process_cpus = read_process_cpus();

// One bit per processor for the first 64: processors 0 and 2 give 1 | 4 = 5. Higher ones have no
// bit and are left out.
DWORD_PTR mask_of(const cpu_set_t &set)
{
  DWORD_PTR mask = 0;
  for (int cpu = 0; cpu < 64; cpu++)
    if (CPU_ISSET(cpu, &set))
      mask |= DWORD_PTR(1) << cpu;
  return mask;
}

void *thread_main(void *p)
{
  Thread *thread = static_cast<Thread *>(p);
  DWORD code = thread->start(thread->parameter);
  {
    // The code and the flag change together under the wait lock, so a waiter or GetExitCodeThread
    // cannot see the thread finished without its exit code.
    std::lock_guard<std::mutex> guard(w32::wait_lock());
    thread->exitCode = code;
    thread->finished = true;
  }
  w32::wait_cv().notify_all();
  // This may delete the object if the handle is already closed, so nothing may touch thread after
  // it.
  w32::release(thread); // the running thread's own reference
  return nullptr;
}
} // namespace

HANDLE CreateThread(SECURITY_ATTRIBUTES *, size_t stack_size, LPTHREAD_START_ROUTINE start, void *parameter, DWORD,
  DWORD *thread_id)
{
  Thread *thread = new Thread;
  thread->start = start;
  thread->parameter = parameter;
  // Two references from here on: the first belongs to the handle, this one to the running thread.
  // It must be taken before pthread_create, as the thread could finish and release it at once.
  thread->refs++;
  HANDLE handle = w32::make_handle(thread);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // Sizes under 64 KiB are raised to that; zero keeps the system's default stack.
  if (stack_size)
    pthread_attr_setstacksize(&attributes, stack_size < 65536 ? 65536 : stack_size);
  // Without this the new thread would inherit the affinity of a creator that has pinned itself.
  pthread_attr_setaffinity_np(&attributes, sizeof(process_cpus), &process_cpus);
  pthread_t id;
  int failed = pthread_create(&id, &attributes, thread_main, thread);
  pthread_attr_destroy(&attributes);
  if (failed)
  {
    // No thread will run thread_main, so its reference is dropped here; CloseHandle then drops the
    // handle's and the object is deleted.
    w32::release(thread);
    CloseHandle(handle);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Nobody joins the thread; its end is seen through the handle's finished flag.
  pthread_detach(id);
  if (thread_id)
    *thread_id = 0;
  return handle;
}

BOOL GetExitCodeThread(HANDLE handle, DWORD *code)
{
  w32::Ref<Thread> thread(handle);
  if (!thread)
    return FALSE;
  std::lock_guard<std::mutex> guard(w32::wait_lock());
  *code = thread->finished ? thread->exitCode : STILL_ACTIVE;
  return TRUE;
}

DWORD GetCurrentThreadId() { return (DWORD)syscall(SYS_gettid); }
HANDLE GetCurrentThread() { return current_thread_handle; }

// Works for the calling thread only, through its pseudo handle, and returns the previous mask. The
// new mask must be a non-empty subset of the process's processors: with processors 0 to 3 (0xF),
// 0x4 pins to processor 2, while 0x10 is refused.
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask)
{
  cpu_set_t old_set, new_set;
  if (thread != current_thread_handle || !mask || (mask & ~mask_of(process_cpus)) || pthread_getaffinity_np(pthread_self(), sizeof(old_set), &old_set) != 0)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  CPU_ZERO(&new_set);
  for (int cpu = 0; cpu < 64; cpu++)
    if (mask & (DWORD_PTR(1) << cpu))
      CPU_SET(cpu, &new_set);
  return pthread_setaffinity_np(pthread_self(), sizeof(new_set), &new_set) == 0 ? mask_of(old_set) : 0;
}

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR *process_mask, DWORD_PTR *system_mask)
{
  if (process != GetCurrentProcess() || !process_mask || !system_mask)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *process_mask = mask_of(process_cpus);
  *system_mask = *process_mask;
  return TRUE;
}
