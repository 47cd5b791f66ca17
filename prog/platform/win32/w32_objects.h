// Kernel objects of the stand-in: reference-counted, validated handles, and one wait lock that
// every signalled state, completion and wake-up goes through. Like the real kernel, the layer keeps
// its records off the engine's heap (plain malloc): its threads run while the engine's allocators
// take no lock.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <win32/w32_file.h>

namespace w32
{
// Records of the layer come from the C library's heap, whichever thread makes or frees them.
struct SystemHeap
{
  static void *operator new(size_t size)
  {
    if (void *p = std::malloc(size))
      return p;
    throw std::bad_alloc();
  }
  static void operator delete(void *p) { std::free(p); }
};

template <class T>
struct SystemAllocator
{
  typedef T value_type;
  SystemAllocator() = default;
  template <class U>
  SystemAllocator(const SystemAllocator<U> &) {}
  T *allocate(size_t n) { return static_cast<T *>(SystemHeap::operator new(n * sizeof(T))); }
  void deallocate(T *p, size_t) { SystemHeap::operator delete(p); }
  template <class U>
  bool operator==(const SystemAllocator<U> &) const { return true; }
  template <class U>
  bool operator!=(const SystemAllocator<U> &) const { return false; }
};

struct Object : SystemHeap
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

// A finished read whose completion routine waits for its thread's next alertable wait.
struct Completion : SystemHeap
{
  Completion *next = nullptr;
  LPOVERLAPPED_COMPLETION_ROUTINE routine;
  DWORD error, bytes;
  OVERLAPPED *overlapped;
};

// The completions queued for one thread, oldest first; guarded by the wait lock. It lives while
// its thread or a read it issued still needs it.
struct ApcQueue : SystemHeap
{
  std::atomic<int> refs{1};
  Completion *first = nullptr, *last = nullptr;
  void push(Completion *c);
};
ApcQueue *current_apc_queue(); // with one more reference
void release(ApcQueue *queue);

// The common wait: object may be null (a sleep).
DWORD wait(Object *object, DWORD milliseconds, bool alertable);
} // namespace w32
