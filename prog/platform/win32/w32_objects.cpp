#include "w32_objects.h"
#include <unordered_set>

namespace w32
{
namespace
{
std::mutex &table_lock()
{
  static std::mutex lock;
  return lock;
}
std::unordered_set<Object *> &live_objects()
{
  static std::unordered_set<Object *> live;
  return live;
}
} // namespace

HANDLE make_handle(Object *object)
{
  std::lock_guard<std::mutex> guard(table_lock());
  live_objects().insert(object);
  return object;
}

Object *acquire(HANDLE handle)
{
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

std::mutex &wait_lock()
{
  static std::mutex lock;
  return lock;
}

std::condition_variable &wait_cv()
{
  static std::condition_variable cv;
  return cv;
}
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
  w32::release(object);
  return TRUE;
}
