// Kernel objects of the stand-in: reference-counted, validated handles, and one wait lock that
// every signalled state, completion and wake-up goes through.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <win32/w32_types.h>

namespace w32
{
struct Object
{
  std::atomic<int> refs{1};
  virtual ~Object() = default;
  // Both are called with the wait lock held.
  virtual bool signaled() const { return false; }
  virtual void consume() {}
};

HANDLE make_handle(Object *object);
// The live object of a handle (one more reference, drop it with release), or null.
Object *acquire(HANDLE handle);
void release(Object *object);

template <class T>
struct Ref
{
  T *object = nullptr;
  explicit Ref(HANDLE handle)
  {
    Object *o = acquire(handle);
    object = dynamic_cast<T *>(o);
    if (o && !object)
      release(o);
  }
  ~Ref()
  {
    if (object)
      release(object);
  }
  Ref(const Ref &) = delete;
  Ref &operator=(const Ref &) = delete;
  T *operator->() const { return object; }
  explicit operator bool() const { return object != nullptr; }
};

std::mutex &wait_lock();
std::condition_variable &wait_cv();

// Completion routines queued for one thread; they run in its alertable waits.
struct ApcQueue
{
  std::deque<std::function<void()>> pending; // guarded by the wait lock
};
std::shared_ptr<ApcQueue> current_apc_queue();

// The common wait: object may be null (a sleep).
DWORD wait(Object *object, DWORD milliseconds, bool alertable);
} // namespace w32
