// Waits, sleeps and the per-thread queues of completion routines.
#include "w32_objects.h"
#include <chrono>
#include <thread>
#include <win32/w32_sync.h>

namespace w32
{
std::shared_ptr<ApcQueue> current_apc_queue()
{
  thread_local std::shared_ptr<ApcQueue> queue = std::make_shared<ApcQueue>();
  return queue;
}

namespace
{
// Runs every routine queued for this thread, outside the lock (a routine may issue new reads).
void run_pending(std::unique_lock<std::mutex> &lock, ApcQueue &queue)
{
  while (!queue.pending.empty())
  {
    std::function<void()> routine = std::move(queue.pending.front());
    queue.pending.pop_front();
    lock.unlock();
    routine();
    lock.lock();
  }
}
} // namespace

DWORD wait(Object *object, DWORD milliseconds, bool alertable)
{
  std::shared_ptr<ApcQueue> queue = alertable ? current_apc_queue() : nullptr;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock<std::mutex> lock(wait_lock());
  for (;;)
  {
    if (queue && !queue->pending.empty())
    {
      run_pending(lock, *queue);
      return WAIT_IO_COMPLETION;
    }
    if (object && object->signaled())
    {
      object->consume();
      return WAIT_OBJECT_0;
    }
    if (milliseconds == INFINITE)
      wait_cv().wait(lock);
    else if (std::chrono::steady_clock::now() >= deadline)
      return WAIT_TIMEOUT;
    else
      wait_cv().wait_until(lock, deadline);
  }
}
} // namespace w32

DWORD WaitForSingleObjectEx(HANDLE object, DWORD milliseconds, BOOL alertable)
{
  w32::Ref<w32::Object> ref(object);
  if (!ref)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return w32::wait(ref.object, milliseconds, alertable);
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) { return WaitForSingleObjectEx(object, milliseconds, FALSE); }

DWORD SleepEx(DWORD milliseconds, BOOL alertable)
{
  if (!alertable)
  {
    Sleep(milliseconds);
    return 0;
  }
  return w32::wait(nullptr, milliseconds, true) == WAIT_IO_COMPLETION ? WAIT_IO_COMPLETION : 0;
}

void Sleep(DWORD milliseconds)
{
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
