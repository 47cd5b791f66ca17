// DObject: the base of the engine's shared objects, with an intrusive reference count, a class test
// by 32-bit class id through the base classes, and the class name. DObjectRef holds one counted
// reference. Counts are plain integers changed by the main thread only.
#pragma once
#include <debug/mvu_fatal.h>
#include <stdint.h>

class DObject
{
public:
  static const unsigned classId = 1;

  DObject() = default;
  DObject(const DObject &) = delete;
  DObject &operator=(const DObject &) = delete;
  // Destroying an object that still has holders is a fatal error.
  virtual ~DObject() noexcept(false)
  {
    if (refCount != 0)
    {
      set_fatal_location("generic/mvu_DObject", 100);
      fatal_error("BUG: attempt to destroy DObject(%llX) with ref_count=%d", (unsigned long long)(uintptr_t)this, refCount);
    }
  }
  virtual void reservedHook() {}
  // True for this class's id and, through the base class, for its bases' ids.
  virtual bool isSubOf(unsigned class_id) { return class_id == classId; }
  virtual const char *getClassName() { return "DObject"; }
  virtual void *queryById(unsigned) { return nullptr; }

  void addRef() { refCount++; }
  // The release that takes the count to 0 deletes the object.
  void delRef()
  {
    if (refCount == 0)
    {
      set_fatal_location("generic/mvu_DObject", 105);
      fatal_error("BUG: ref_count already 0 %s %llX", getClassName(), (unsigned long long)(uintptr_t)this);
    }
    if (--refCount <= 0)
      delete this;
  }
  int getRefCount() const { return refCount; }

private:
  int refCount = 0;
};

// The holder of one counted reference (or of none).
template <class T = DObject>
class DObjectRef
{
public:
  DObjectRef(T *object = nullptr) : ptr(object)
  {
    if (ptr)
      ptr->addRef();
  }
  DObjectRef(const DObjectRef &other) : DObjectRef(other.ptr) {}
  ~DObjectRef() noexcept(false)
  {
    if (ptr)
      ptr->delRef();
  }
  // The new object gains its reference before the old one is released.
  DObjectRef &operator=(T *object)
  {
    if (object)
      object->addRef();
    T *old = ptr;
    ptr = object;
    if (old)
      old->delRef();
    return *this;
  }
  DObjectRef &operator=(const DObjectRef &other) { return *this = other.ptr; }

  T *get() const { return ptr; }
  T *operator->() const { return ptr; }
  T &operator*() const { return *ptr; }
  explicit operator bool() const { return ptr != nullptr; }

private:
  T *ptr;
};
