// The native part of a script instance whose class derives from a native class (car players, script
// cameras): made by the script constructor for the instance being constructed, it looks the
// instance's hooks up once and holds the instance without a count, so the instance alone decides
// how long both live; releasing the instance deletes the native object.
#pragma once
#include <sqplus/mvu_sqplus.h>

class IPhysCar;
class BaseCarPlayer;

// One looked-up method of the instance: null when the class does not define it. The function is
// held (it belongs to the class, not to the instance).
struct ScriptHook
{
  SquirrelObject fn;
  bool defined() const { return !fn.IsNull(); }
};

class ScriptLink
{
public:
  ScriptLink(const ScriptLink &) = delete;
  ScriptLink &operator=(const ScriptLink &) = delete;

  // Pushes the instance this object is the native part of.
  void pushInstance(HSQUIRRELVM v) const { sq_pushobject(v, instance); }
  // Calls the instance's "postConstruct" when its class has one.
  void callPostConstruct();

  // Calls a defined hook with the instance and the arguments (floats, bools, cars as new IPhysCar
  // instances, players as their own instances); a failed call is SqPlus's call fatal. With a result,
  // the value stays on the stack above top for the caller to read and pop.
  template <class... A>
  void call(const ScriptHook &hook, bool keep_result, const A &...args);

protected:
  // Takes the instance at index 1 of the running constructor; fatal "construct empty object %p!"
  // without one.
  explicit ScriptLink(HSQUIRRELVM v);
  // The instance (when still there) is left without a native object.
  virtual ~ScriptLink();

  ScriptHook lookup(const char *name) const;

  // Binds the native object to the instance; releasing the instance deletes it.
  template <class T>
  static void attach(HSQUIRRELVM v, T *self)
  {
    sq_setinstanceup(v, 1, self);
    sq_setreleasehook(v, 1, &release_hook<T>);
  }

private:
  HSQOBJECT instance; // no count: the instance owns this object
  bool released = false;

  template <class T>
  static SQInteger release_hook(SQUserPointer p, SQInteger)
  {
    T *self = static_cast<T *>(p);
    if (self && !self->ScriptLink::released)
    {
      self->ScriptLink::released = true;
      delete self;
    }
    return 1;
  }
};

// Script values of the car classes: a car (null for none) as a new IPhysCar instance that is cut off
// when the car goes (forget_script_car), a player as its own instance.
void push_script_car(HSQUIRRELVM v, IPhysCar *car);
void push_script_player(HSQUIRRELVM v, BaseCarPlayer *player);
// Every script instance of the car (and of its drive line and deformer) loses its native pointer:
// using it afterwards is "Invalid Instance Type".
void forget_script_car(IPhysCar *car);

namespace script_link_detail
{
inline void push_one(HSQUIRRELVM v, float x) { sq_pushfloat(v, x); }
inline void push_one(HSQUIRRELVM v, bool x) { sq_pushbool(v, x ? SQTrue : SQFalse); }
inline void push_one(HSQUIRRELVM v, IPhysCar *car) { push_script_car(v, car); }
inline void push_one(HSQUIRRELVM v, BaseCarPlayer *player) { push_script_player(v, player); }
} // namespace script_link_detail

template <class... A>
void ScriptLink::call(const ScriptHook &hook, bool keep_result, const A &...args)
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  SQInteger top = sq_gettop(v);
  sq_pushobject(v, hook.fn.GetObjectHandle());
  sq_pushobject(v, instance);
  (script_link_detail::push_one(v, args), ...);
  if (SQ_FAILED(sq_call(v, SQInteger(sizeof...(A)) + 1, keep_result ? SQTrue : SQFalse, SQTrue)))
  {
    sq_settop(v, top);
    SqPlus::sq_plus_fatal("SquirrelFunction<> call failed");
  }
  if (keep_result)
    sq_remove(v, -2); // the function
  else
    sq_settop(v, top);
}
