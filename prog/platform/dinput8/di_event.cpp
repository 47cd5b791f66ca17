/*
 * Implements events with manual or automatic reset on top of a shared mutex and condition
 * variable. Setting an event wakes all waiters, and each retries its own condition under the lock.
 */
#include <platform/mvu_dinput8_event.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{
// One lock and one condition for all events: input events are few, and waiting on several events
// at once needs them to share a condition.
std::mutex &event_mutex()
{
  static std::mutex mutex;
  return mutex;
}
std::condition_variable &event_changed()
{
  static std::condition_variable changed;
  return changed;
}

template <typename Ready>
bool wait_until_ready(std::unique_lock<std::mutex> &lock, uint32_t timeoutMs, Ready ready)
{
  if (timeoutMs == 0xFFFFFFFFu)
  {
    event_changed().wait(lock, ready);
    return true;
  }
  return event_changed().wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}
} // namespace

DiEvent::DiEvent(bool manualReset, bool initiallySet) : manualReset(manualReset), signalled(initiallySet) {}

void DiEvent::set()
{
  {
    std::lock_guard<std::mutex> lock(event_mutex());
    signalled = true;
  }
  // Waiters on different events share the condition, so waking a single thread could pick one that
  // waits for something else.
  event_changed().notify_all();
}

void DiEvent::reset()
{
  std::lock_guard<std::mutex> lock(event_mutex());
  signalled = false;
}

// Needs the shared lock held. Taking an automatic event clears it, so one set() releases one
// waiter.
bool DiEvent::take()
{
  if (!signalled)
    return false;
  if (!manualReset)
    signalled = false;
  return true;
}

bool DiEvent::wait(uint32_t timeoutMs)
{
  std::unique_lock<std::mutex> lock(event_mutex());
  return wait_until_ready(lock, timeoutMs, [this] { return take(); });
}

// The lowest index wins and later events stay signalled; a timeout gives -1.
int DiEvent::waitAny(DiEvent *const *events, int count, uint32_t timeoutMs)
{
  std::unique_lock<std::mutex> lock(event_mutex());
  int fired = -1;
  wait_until_ready(lock, timeoutMs, [&] {
    for (int i = 0; i < count; i++)
      if (events[i]->take())
      {
        fired = i;
        return true;
      }
    return false;
  });
  return fired;
}
