#include "soundEvent.h"
#include <sqplus/mvu_sqplus.h>

namespace
{
SQInteger construct(HSQUIRRELVM v)
{
  const SQChar *path = nullptr, *name = nullptr;
  SQInteger top = sq_gettop(v);
  if (top < 2 || SQ_FAILED(sq_getstring(v, 2, &path)) || (top >= 3 && SQ_FAILED(sq_getstring(v, 3, &name))))
    return sq_throwerror(v, "Incorrect function argument");
  SqPlus::PostConstruct(v, new SoundEvent(path, name));
  return 0;
}
} // namespace

void register_sound_event_class()
{
  SqPlus::SQClassDef<SoundEvent>("SoundEvent")
    .staticFuncVarArgs(&construct, "constructor")
    .func(&SoundEvent::play, "play")
    .func(&SoundEvent::stop, "stop")
    .func(&SoundEvent::keyOff, "keyOff")
    .func(&SoundEvent::set3DAttributes, "set3DAttributes")
    .func(&SoundEvent::getParamId, "getParamId")
    .func(&SoundEvent::setParam, "setParam");
}
