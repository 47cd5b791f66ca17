/*
 * Binds SoundEvent to Squirrel. The constructor and set3DAttributes read the stack by hand,
 * because they accept nulls and raise a script error on a wrong type; the other methods are bound
 * directly.
 */
#include "soundEvent.h"
#include <sqplus/mvu_sqplus.h>

namespace
{
// An optional string argument: absent or null gives null.
bool optional_string(HSQUIRRELVM v, SQInteger idx, const SQChar *&out)
{
  out = nullptr;
  return idx > sq_gettop(v) || sq_gettype(v, idx) == OT_NULL || SQ_SUCCEEDED(sq_getstring(v, idx, &out));
}

SQInteger construct(HSQUIRRELVM v)
{
  const SQChar *path, *name;
  // Slot 1 holds the script object itself, so the arguments start at 2. A missing path is no
  // error: it makes an event that never plays.
  if (!optional_string(v, 2, path) || !optional_string(v, 3, name))
    return sq_throwerror(v, "Incorrect function argument");
  SqPlus::PostConstruct(v, new SoundEvent(path, name));
  return 0;
}

// set3DAttributes(position or null, velocity or null): a null leaves that attribute as it is.
SQInteger set_3d_attributes(HSQUIRRELVM v, SoundEvent &event)
{
  const Point3 *p[2] = {};
  // Both arguments are checked before the playing test, so a wrong type is reported even when
  // nothing plays.
  for (int i = 0; i < 2; i++)
    if (sq_gettype(v, 2 + i) != OT_NULL && !(p[i] = SqPlus::GetInstance<Point3, false>(v, 2 + i)))
      return sq_throwerror(v, "Incorrect function argument");
  if (!event.isPlaying())
    return 0;
  FMOD_VECTOR pos = p[0] ? to_fmod(*p[0]) : FMOD_VECTOR{}, vel = p[1] ? to_fmod(*p[1]) : FMOD_VECTOR{};
  event.getEvent()->set3DAttributes(p[0] ? &pos : nullptr, p[1] ? &vel : nullptr, nullptr);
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
    .funcVarArgs(&set_3d_attributes, "set3DAttributes")
    .func(&SoundEvent::getParamId, "getParamId")
    .func(&SoundEvent::setParam, "setParam");
}
