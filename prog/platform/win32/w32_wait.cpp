// Waits, sleeps and the per-thread queues of completion routines.
#include "w32_objects.h"
#include <chrono>
#include <thread>
#include <win32/w32_sync.h>

namespace w32
{
// The caller holds the wait lock. On an empty queue last is null and the completion becomes first,
// so last must be reset to null whenever the queue is emptied.
void ApcQueue::push(Completion *c)
{
  c->next = nullptr;
  (last ? last->next : first) = c;
  last = c;
}

void release(ApcQueue *queue)
{
  if (--queue->refs == 0)
  {
    // Completions still queued are freed without running their routines, as the thread that should
    // run them is gone.
    for (Completion *c = queue->first; c;)
    {
      Completion *next = c->next;
      delete c;
      c = next;
    }
    delete queue;
  }
}

namespace
{
// The calling thread's queue, dropped when the thread ends.
struct ThreadQueue
{
  ApcQueue *queue = new ApcQueue;
  ~ThreadQueue() { release(queue); }
};
thread_local ThreadQueue thread_queue;

// Runs every routine queued for this thread, outside the lock (a routine may issue new reads).
void run_pending(std::unique_lock<std::mutex> &lock, ApcQueue &queue)
{
  // The head is read again under the lock on each round, so completions queued while a routine
  // runs are handled too. The lock is held again on return.
  while (Completion *c = queue.first)
  {
    queue.first = c->next;
    if (!queue.first)
      queue.last = nullptr;
    lock.unlock();
    c->routine(c->error, c->bytes, c->overlapped);
    delete c;
    lock.lock();
  }
}
} // namespace

// Called on the thread whose queue is wanted; the extra reference keeps the queue alive past that
// thread's end until release.
ApcQueue *current_apc_queue()
{
  thread_queue.queue->refs++;
  return thread_queue.queue;
}

DWORD wait(Object *object, DWORD milliseconds, bool alertable)
{
  ApcQueue *queue = alertable ? thread_queue.queue : nullptr;
  // Fixed once, so wake-ups meant for other waiters do not lengthen the wait. With 0 milliseconds
  // the state is checked once before the timeout.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock<std::mutex> lock(wait_lock());
  for (;;)
  {
    // Completions come before the object: when both are ready, the object is not consumed and a
    // later wait can still take it.
    if (queue && queue->first)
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
  // Holds a reference for the whole wait, so closing the handle on another thread does not delete
  // the object under it.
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
  // With no object the wait ends by completions or by timeout, and the timeout is reported as 0.
  return w32::wait(nullptr, milliseconds, true) == WAIT_IO_COMPLETION ? WAIT_IO_COMPLETION : 0;
}

void Sleep(DWORD milliseconds)
{
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
