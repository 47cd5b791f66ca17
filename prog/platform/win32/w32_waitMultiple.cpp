// Waiting for any of several objects, as the input polling threads do.
#include "w32_objects.h"
#include <chrono>
#include <win32/w32_sync.h>

DWORD WaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL wait_all, DWORD milliseconds)
{
  // Only waiting for any one object is supported; a wait for all of them is refused.
  if (!handles || count == 0 || count > MAXIMUM_WAIT_OBJECTS || wait_all)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  w32::Object *objects[MAXIMUM_WAIT_OBJECTS];
  for (DWORD i = 0; i < count; i++)
    if (!(objects[i] = w32::acquire(handles[i])))
    {
      // Gives back what was acquired so far: a bad handle at index 2 releases 1, then 0.
      while (i--)
        w32::release(objects[i]);
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }

  DWORD result = WAIT_TIMEOUT;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  {
    std::unique_lock<std::mutex> lock(w32::wait_lock());
    for (;;)
    {
      // The lowest signalled index wins, and only that object is consumed. With 1 and 3 signalled
      // the result is WAIT_OBJECT_0 + 1, and 3 stays signalled for a later call.
      DWORD i = 0;
      while (i < count && !objects[i]->signaled())
        i++;
      if (i < count)
      {
        objects[i]->consume();
        result = WAIT_OBJECT_0 + i;
        break;
      }
      // Leaving at the deadline keeps the WAIT_TIMEOUT that result started with.
      if (milliseconds == INFINITE)
        w32::wait_cv().wait(lock);
      else if (std::chrono::steady_clock::now() >= deadline)
        break;
      else
        w32::wait_cv().wait_until(lock, deadline);
    }
  }
  // Released after the wait lock is dropped, as the last reference deletes the object.
  for (DWORD i = 0; i < count; i++)
    w32::release(objects[i]);
  return result;
}
