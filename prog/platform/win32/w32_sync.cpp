// Critical sections and events.
#include "w32_objects.h"
#include <win32/w32_sync.h>

void InitializeCriticalSection(CRITICAL_SECTION *section)
{
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // A Windows critical section may be entered again by the thread that holds it; a default mutex
  // could deadlock there. Each enter needs its own leave.
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&section->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

void DeleteCriticalSection(CRITICAL_SECTION *section) { pthread_mutex_destroy(&section->mutex); }
void EnterCriticalSection(CRITICAL_SECTION *section) { pthread_mutex_lock(&section->mutex); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION *section) { return pthread_mutex_trylock(&section->mutex) == 0; }
void LeaveCriticalSection(CRITICAL_SECTION *section) { pthread_mutex_unlock(&section->mutex); }

namespace
{
struct Event : w32::Object
{
  bool manualReset, state;
  Event(bool manual, bool initial) : manualReset(manual), state(initial) {}
  bool signaled() const override { return state; }
  // A successful wait calls this under the wait lock, so an auto-reset event lets one waiter
  // through per SetEvent, while a manual-reset event stays set until ResetEvent.
  void consume() override
  {
    if (!manualReset)
      state = false;
  }
};

BOOL set_state(HANDLE handle, bool state)
{
  // Ref also comes out empty for a live handle of another kind, such as a thread, so that fails as
  // an invalid handle too.
  w32::Ref<Event> event(handle);
  if (!event)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> guard(w32::wait_lock());
    event->state = state;
  }
  // All waiters share one condition variable whatever they wait for, so waking just one could pick
  // a thread waiting for another object.
  if (state)
    w32::wait_cv().notify_all();
  return TRUE;
}
} // namespace

// The name is ignored: two calls with the same name make two separate events.
HANDLE CreateEventA(SECURITY_ATTRIBUTES *, BOOL manual_reset, BOOL initial_state, const char *)
{
  return w32::make_handle(new Event(manual_reset, initial_state));
}

BOOL SetEvent(HANDLE event) { return set_state(event, true); }
BOOL ResetEvent(HANDLE event) { return set_state(event, false); }
