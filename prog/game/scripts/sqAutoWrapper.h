// The native side of a script instance: the object a script class's constructor makes for the instance
// being constructed, and the instance owns it: releasing the instance deletes it, unless the native
// side is already going. A wrapper either keeps its instance alive with one strong reference (the
// game mode, whose natives the game deletes) or holds it without a count, so that the instance alone
// decides how long both live (car players and cameras, which the scripts own).
#pragma once
#include <sqplus/mvu_sqplus.h>

class SqAutoWrapper
{
public:
  SqAutoWrapper(const SqAutoWrapper &) = delete;
  SqAutoWrapper &operator=(const SqAutoWrapper &) = delete;

  // A new reference to the instance (null once the machine it lived in has closed).
  SquirrelObject getInstance() const;
  void pushInstance(HSQUIRRELVM v) const { sq_pushobject(v, instance); }

  // The instance's script method of that name; null when it has none (a bound native is none).
  SquirrelObject getMember(const char *name) const;
  // Calls the instance's "postConstruct" when its class has one (a failure is SqPlus's call fatal).
  void callPostConstruct();

protected:
  enum Hold
  {
    HOLD_INSTANCE,   // one strong reference while the native lives
    INSTANCE_OWNS_US // no count: the instance decides
  };
  // Takes the instance being constructed (index 1 of the running constructor); fatal
  // "construct empty object %p!" without one.
  SqAutoWrapper(HSQUIRRELVM v, Hold hold);
  // The native object goes first: the instance is cut off (its methods then find no native object)
  // and a strong reference dropped.
  virtual ~SqAutoWrapper();

  // Binds the native object (this, as the derived type's pointer) to the instance.
  template <class T>
  static void bind(HSQUIRRELVM v, T *self)
  {
    sq_setinstanceup(v, 1, self);
    sq_setreleasehook(v, 1, &release_hook<T>);
  }

private:
  bool released = false;
  HSQOBJECT instance;
  SquirrelObject strongRef; // null with INSTANCE_OWNS_US
  unsigned machine;         // the machine generation the handle belongs to

  bool machineLive() const;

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
