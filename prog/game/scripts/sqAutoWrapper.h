// The native side of a script instance: the object a script class's constructor makes for the instance
// being constructed. It keeps the instance alive with one strong reference while it lives, and the
// instance owns it: releasing the instance deletes it, unless the native side is already going.
#pragma once
#include <sqplus/mvu_sqplus.h>

class SqAutoWrapper
{
public:
  SqAutoWrapper(const SqAutoWrapper &) = delete;
  SqAutoWrapper &operator=(const SqAutoWrapper &) = delete;

  const SquirrelObject &getInstance() const { return instance; }

  // The instance's member of that name; null when it has none.
  SquirrelObject getMember(const char *name) const;
  // Calls the instance's "postConstruct" when its class has one (a failure is SqPlus's call fatal).
  void callPostConstruct();

protected:
  // Takes the instance being constructed (index 1 of the running constructor); fatal without one.
  explicit SqAutoWrapper(HSQUIRRELVM v);
  // The native object goes first: the instance is cut off (its methods then find no native object)
  // and the strong reference dropped.
  virtual ~SqAutoWrapper();

  // Binds the native object (this, as the derived type's pointer) to the instance with its type tag.
  template <class T>
  static void bind(HSQUIRRELVM v, T *self)
  {
    sq_setinstanceup(v, 1, self);
    sq_setreleasehook(v, 1, &release_hook<T>);
  }

private:
  bool released = false;
  SquirrelObject instance;

  template <class T>
  static SQInteger release_hook(SQUserPointer p, SQInteger)
  {
    T *self = static_cast<T *>(p);
    if (self && !self->SqAutoWrapper::released)
    {
      self->SqAutoWrapper::released = true;
      delete self;
    }
    return 1;
  }
};
