/*
 * Pushes cars through SqPlus's tracked references, which forget_script_car() later cuts off, and
 * players as their own instance or null.
 */
#include "scriptLink.h"
#include "carPlayer.h"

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
