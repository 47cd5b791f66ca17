// The car module's natives of script instances (car players, script cameras): wrappers that their
// instance owns (it alone decides how long both live), whose script methods are called with the
// car module's values: numbers, bools, cars as IPhysCar instances cut off when the car goes, and
// players as their own instances.
#pragma once
#include <sqAutoWrapper.h>

class IPhysCar;
class BaseCarPlayer;

// Script values of the car classes: a car (null for none) as a new IPhysCar instance that is cut off
// when the car goes (forget_script_car), a player as its own instance.
void push_script_car(HSQUIRRELVM v, IPhysCar *car);
void push_script_player(HSQUIRRELVM v, BaseCarPlayer *player);
// Every script instance of the car (and of its drive line and deformer) loses its native pointer:
// using it afterwards is "Invalid Instance Type".
void forget_script_car(IPhysCar *car);

class ScriptLink : public SqAutoWrapper
{
public:
  // Calls a script method (not null) with the instance and the arguments; a failed call is SqPlus's
  // call fatal. With a result, the value stays on the stack above top for the caller to read and pop.
  template <class... A>
  void call(const SquirrelObject &method, bool keep_result, const A &...args);

protected:
  explicit ScriptLink(HSQUIRRELVM v) : SqAutoWrapper(v, INSTANCE_OWNS_US) {}
};

namespace script_link_detail
{
inline void push_one(HSQUIRRELVM v, float x) { sq_pushfloat(v, x); }
inline void push_one(HSQUIRRELVM v, bool x) { sq_pushbool(v, x ? SQTrue : SQFalse); }
inline void push_one(HSQUIRRELVM v, IPhysCar *car) { push_script_car(v, car); }
inline void push_one(HSQUIRRELVM v, BaseCarPlayer *player) { push_script_player(v, player); }
} // namespace script_link_detail

template <class... A>
void ScriptLink::call(const SquirrelObject &method, bool keep_result, const A &...args)
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  SQInteger top = sq_gettop(v);
  sq_pushobject(v, method.GetObjectHandle());
  pushInstance(v);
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
