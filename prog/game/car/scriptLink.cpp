#include "scriptLink.h"
#include "carPlayer.h"
#include <debug/mvu_fatal.h>

ScriptLink::ScriptLink(HSQUIRRELVM v)
{
  sq_resetobject(&instance);
  if (sq_gettop(v) < 1 || sq_gettype(v, 1) != OT_INSTANCE)
  {
    set_fatal_location("Scripts/SqAutoWrapper", __LINE__);
    fatal_error("construct empty object %p!", static_cast<void *>(this));
  }
  sq_getstackobj(v, 1, &instance);
}

ScriptLink::~ScriptLink()
{
  if (released || !SquirrelVM::IsInitialized())
    return;
  released = true;
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  sq_pushobject(v, instance);
  sq_setinstanceup(v, -1, nullptr);
  sq_poptop(v);
}

ScriptHook ScriptLink::lookup(const char *name) const
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  ScriptHook hook;
  sq_pushobject(v, instance);
  sq_pushstring(v, name, -1);
  if (SQ_SUCCEEDED(sq_get(v, -2)))
  {
    if (sq_gettype(v, -1) != OT_NATIVECLOSURE) // a bound native of the same name is no hook
      hook.fn.AttachToStackObject(-1);
    sq_poptop(v);
  }
  else
    sq_reseterror(v);
  sq_poptop(v);
  return hook;
}

void ScriptLink::callPostConstruct()
{
  ScriptHook post = lookup("postConstruct");
  if (post.defined())
    call(post, false);
}

void push_script_car(HSQUIRRELVM v, IPhysCar *car)
{
  if (!SqPlus::PushTracked(v, car))
    SqPlus::sq_plus_fatal("Push(): could not create INSTANCE (check registration name)");
}

void push_script_player(HSQUIRRELVM v, BaseCarPlayer *player)
{
  if (player)
    player->pushInstance(v);
  else
    sq_pushnull(v);
}

void forget_script_car(IPhysCar *car) { SqPlus::forget_native_refs(car); }
