// Threads: a handle is signalled when its thread has ended.
#include "w32_objects.h"
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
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

void *thread_main(void *p)
{
  Thread *thread = static_cast<Thread *>(p);
  DWORD code = thread->start(thread->parameter);
  {
    std::lock_guard<std::mutex> guard(w32::wait_lock());
    thread->exitCode = code;
    thread->finished = true;
  }
  w32::wait_cv().notify_all();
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
  thread->refs++;
  HANDLE handle = w32::make_handle(thread);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  if (stack_size)
    pthread_attr_setstacksize(&attributes, stack_size < 65536 ? 65536 : stack_size);
  pthread_t id;
  int failed = pthread_create(&id, &attributes, thread_main, thread);
  pthread_attr_destroy(&attributes);
  if (failed)
  {
    w32::release(thread);
    CloseHandle(handle);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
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

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask)
{
  cpu_set_t old_set, new_set;
  if (thread != current_thread_handle || sched_getaffinity(0, sizeof(old_set), &old_set) != 0)
    return 0;
  CPU_ZERO(&new_set);
  DWORD_PTR old_mask = 0;
  for (int cpu = 0; cpu < 64; cpu++)
  {
    if (CPU_ISSET(cpu, &old_set))
      old_mask |= DWORD_PTR(1) << cpu;
    if (mask & (DWORD_PTR(1) << cpu))
      CPU_SET(cpu, &new_set);
  }
  return sched_setaffinity(0, sizeof(new_set), &new_set) == 0 ? old_mask : 0;
}
