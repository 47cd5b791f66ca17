/*
 * Keeps the table of live handles, the reference counts behind them and each thread's last error.
 * A handle is the address of its object and is valid only while the table holds it: make_handle
 * enters it, acquire turns it into a counted reference, and CloseHandle takes it out. The object
 * dies with its last reference, which may be later than the close.
 */
#include "w32_objects.h"
#include <unordered_set>

namespace w32
{
namespace
{
// Objects of the layer that are never destroyed (detached threads may still use them at exit) and
// take no memory from the engine's heap.
template <class T, int Tag>
T &immortal()
{
  alignas(T) static unsigned char storage[sizeof(T)];
  static T *object = new (storage) T;
  return *object;
}

std::mutex &table_lock() { return immortal<std::mutex, 0>(); }

typedef std::unordered_set<Object *, std::hash<Object *>, std::equal_to<Object *>, SystemAllocator<Object *>> ObjectSet;
ObjectSet &live_objects() { return immortal<ObjectSet, 0>(); }
} // namespace

// The table takes over the reference the object was created with; CloseHandle drops it.
HANDLE make_handle(Object *object)
{
  std::lock_guard<std::mutex> guard(table_lock());
  live_objects().insert(object);
  return object;
}

Object *acquire(HANDLE handle)
{
  // Lookup and count share one lock, so a CloseHandle on another thread cannot drop the last
  // reference between them.
  std::lock_guard<std::mutex> guard(table_lock());
  auto it = live_objects().find(static_cast<Object *>(handle));
  if (it == live_objects().end())
    return nullptr;
  (*it)->refs++;
  return *it;
}

void release(Object *object)
{
  if (--object->refs == 0)
    delete object;
}

// Tag 1 makes this a different mutex from the table lock, which has the same type with tag 0.
std::mutex &wait_lock() { return immortal<std::mutex, 1>(); }
std::condition_variable &wait_cv() { return immortal<std::condition_variable, 0>(); }
} // namespace w32

namespace
{
thread_local DWORD last_error = 0;
}

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD code) { last_error = code; }

BOOL CloseHandle(HANDLE handle)
{
  w32::Object *object;
  {
    std::lock_guard<std::mutex> guard(w32::table_lock());
    auto it = w32::live_objects().find(static_cast<w32::Object *>(handle));
    if (it == w32::live_objects().end())
    {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = *it;
    w32::live_objects().erase(it);
  }
  // Done after the table lock is dropped, since this may run the object's destructor.
  w32::release(object);
  return TRUE;
}
