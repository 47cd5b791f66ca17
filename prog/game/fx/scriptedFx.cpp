/*
 * Lets scripts create effects, set their parameters and replace their update. The script
 * constructor makes a native object, which clones the effect, enters itself in the live list and
 * joins the world through the hooks; after that the world acts and draws it. An object dies either
 * when Squirrel frees its instance or through releaseAll, and the destructor cuts the link between
 * the two so that it is deleted once. Parameters travel as untyped pointers that ParamValue fills
 * from the script stack.
 */
#include "scriptedFx.h"
#include "gameFx_local.h"

#include <algorithm>
#include <debug/mvu_fatal.h>
#include <gameRes/mvu_animEffectGameRes.h>
#include <gameRes/mvu_gameResSystem.h>
#include <math/mvu_math3d.h>

// A global without an initializer starts zeroed, so the hooks are null until a world fills them
// in, and each one is tested before its call.
ScriptedFxWorldHooks scripted_fx_world;

namespace
{
std::vector<ScriptedFxObject *> live_objects;

void erase_first(std::vector<ScriptedFxObject *> &list, ScriptedFxObject *o)
{
  auto it = std::find(list.begin(), list.end(), o);
  if (it != list.end())
    list.erase(it);
}

// Squirrel calls this when it frees the instance. The pointer is null if the destructor has
// already unlinked the object, and then there is nothing to delete.
SQInteger release_hook(SQUserPointer p, SQInteger)
{
  auto *self = static_cast<ScriptedFxObject *>(p);
  if (self && !self->released)
    delete self;
  return 1;
}

// The script value at idx as the effects' parameter pointer; false: nothing is set. The storage
// holds numbers for the duration of the call.
struct ParamValue
{
  int32_t i = 0;
  float f = 0;
  void *ptr = nullptr;

  bool read(HSQUIRRELVM v, SQInteger idx)
  {
    switch (sq_gettype(v, idx))
    {
      case OT_USERPOINTER: sq_getuserpointer(v, idx, &ptr); return true;
      // Null counts as a value: the effect's setParam is called with a null pointer, whereas an
      // unsupported type leads to no call.
      case OT_NULL: ptr = nullptr; return true;
      case OT_BOOL:
      {
        SQBool b = SQFalse;
        sq_getbool(v, idx, &b);
        i = b ? 1 : 0;
        ptr = &i;
        return true;
      }
      case OT_INTEGER:
      {
        SQInteger n = 0;
        sq_getinteger(v, idx, &n);
        // The number keeps its script type, and the effect sees only an address. So 2 and 2.0
        // arrive as different bit patterns, and a script has to write a float where the parameter
        // is a float.
        i = int32_t(n);
        ptr = &i;
        return true;
      }
      case OT_FLOAT:
      {
        SQFloat x = 0;
        sq_getfloat(v, idx, &x);
        f = float(x);
        ptr = &f;
        return true;
      }
      case OT_INSTANCE: return readInstance(v, idx);
      default: return false;
    }
  }
  bool readInstance(HSQUIRRELVM v, SQInteger idx)
  {
    using SqPlus::GetInstance;
    // The pointer leads into the script's own instance, without a copy. The types are tried in
    // turn and the first match is taken.
    if ((ptr = GetInstance<Point3, false>(v, idx)) || (ptr = GetInstance<TMatrix, false>(v, idx)) ||
        (ptr = GetInstance<Color3, false>(v, idx)) || (ptr = GetInstance<Color4, false>(v, idx)))
      return true;
    if (auto *e = GetInstance<ScriptedBaseParticleEmitter, false>(v, idx))
    {
      // The effect is given the emitter itself, not the script's holder. A holder without an
      // emitter passes null.
      ptr = e->emitter;
      return true;
    }
    return false;
  }
};

// The parameter id as scripts hold it: a 32-bit value, negative when its top bit is set.
bool read_id(HSQUIRRELVM v, SQInteger idx, unsigned &id)
{
  if (sq_gettype(v, idx) != OT_INTEGER)
    return false;
  SQInteger n = 0;
  sq_getinteger(v, idx, &n);
  // Going through uint32_t restores the bit pattern: the script's -1 becomes 0xFFFFFFFF.
  id = unsigned(uint32_t(n));
  return true;
}

// Shared by effects and emitters. Stack slot 1 is the script object, 2 the id and 3 the value. A
// missing argument or an id that is not an integer throws, but a missing target or an unsupported
// value is passed over silently.
template <class Target>
SQInteger set_param(HSQUIRRELVM v, Target *target)
{
  unsigned id = 0;
  if (sq_gettop(v) < 3 || !read_id(v, 2, id))
    return sq_throwerror(v, "Incorrect function argument");
  ParamValue value;
  if (target && value.read(v, 3))
    target->setParam(id, value.ptr);
  return 0;
}

SQInteger fx_construct(HSQUIRRELVM v)
{
  const SQInteger top = sq_gettop(v);
  // The count includes the new instance in slot 1, so 2 means exactly one argument, the resource
  // name.
  if (top != 2)
  {
    set_fatal_location("fx/scriptedFx", __LINE__);
    SqPlus::param_count_fatal(top);
  }
  const char *name = nullptr;
  if (sq_gettype(v, 2) != OT_STRING || SQ_FAILED(sq_getstring(v, 2, &name)))
    return sq_throwerror(v, "Incorrect function argument");
  // The main script runs before any level: an object made then has no world to live in.
  if (!scripted_fx_world.exists || !scripted_fx_world.exists())
    return sq_throwerror(v, "ScriptedFxObject: no level is loaded");
  // The instance is attached before the object is built, because the constructor looks up the
  // script's update function on it.
  SquirrelObject self;
  self.AttachToStackObject(1);
  auto *o = new ScriptedFxObject(name, self);
  sq_setinstanceup(v, 1, o);
  sq_setreleasehook(v, 1, &release_hook);
  return 0;
}

SQInteger fx_set_param(HSQUIRRELVM v, ScriptedFxObject &o) { return set_param(v, o.effect); }

SQInteger fx_get_emitter(HSQUIRRELVM v, ScriptedFxObject &o)
{
  auto *e = o.effect ? static_cast<BaseParticleEmitter *>(o.effect->getParam(HUID_EMITTER, nullptr)) : nullptr;
  if (!e)
  {
    sq_pushnull(v);
    return 1;
  }
  // A holder adds its own reference, so the emitter stays valid for as long as the script keeps
  // what it got here.
  SqPlus::Push(v, ScriptedBaseParticleEmitter(e));
  return 1;
}

SQInteger fx_spawn_particles(HSQUIRRELVM v, ScriptedFxObject &o)
{
  if (sq_gettop(v) < 3)
    return sq_throwerror(v, "Incorrect function argument");
  ScriptedBaseParticleEmitter *holder = nullptr;
  // Null is accepted and spawns without an emitter; anything else has to be an emitter holder.
  if (sq_gettype(v, 2) != OT_NULL && !(holder = SqPlus::GetInstance<ScriptedBaseParticleEmitter, false>(v, 2)))
    return sq_throwerror(v, "Incorrect function argument");
  const SQObjectType t = sq_gettype(v, 3);
  if (t != OT_FLOAT && t != OT_INTEGER)
    return sq_throwerror(v, "Incorrect function argument");
  SQFloat count = 0;
  sq_getfloat(v, 3, &count);
  // An effect that is no particle system takes the call and does nothing.
  if (o.particles)
    o.particles->spawnParticles(holder ? holder->emitter : nullptr, float(count));
  return 0;
}

int fx_new_trail_id(ScriptedFxObject &o, const Color4 &c, int n)
{
  const float color[4] = {c.r, c.g, c.b, c.a};
  // -1 tells the script that the effect has no trails.
  return o.trails ? o.trails->getNewTrailId(color, n) : -1;
}

void fx_add_trail_point(ScriptedFxObject &o, int id, const Point3 &a, const Point3 &b, const Point3 &c)
{
  if (o.trails)
    o.trails->addTrailPoint(id, a, b, c);
}

void fx_update_effect(ScriptedFxObject &o, float dt) { o.updateEffect(dt); }

SQInteger emitter_set_param(HSQUIRRELVM v, ScriptedBaseParticleEmitter &e) { return set_param(v, e.emitter); }

struct IdName
{
  const char *name;
  unsigned id;
};
const IdName PARAM_IDS[] = {{"HUID_POS", HUID_POS}, {"HUID_TM", HUID_TM}, {"HUID_EMITTER", HUID_EMITTER},
  {"HUID_EMITTER_TM", HUID_EMITTER_TM}, {"HUID_RAYTRACER", HUID_RAYTRACER}, {"HUID_COLOR_MULT", HUID_COLOR_MULT},
  {"HUID_COLOR4_MULT", HUID_COLOR4_MULT}, {"HUID_VELOCITY", HUID_VELOCITY}, {"HUID_SPAWN_POS", HUID_SPAWN_POS},
  {"HUID_SPAWN_DIR", HUID_SPAWN_DIR}, {"HUID_SPAWN", HUID_SPAWN}, {"HUID_UPDATE_VEL", HUID_UPDATE_VEL},
  {"HUID_SEED", HUID_SEED}, {"HUID_BURST", HUID_BURST}, {"HUID_STARTPHASE", HUID_STARTPHASE},
  {"HUID_RANDOMPHASE", HUID_RANDOMPHASE}, {"HUID_SPAWN_RATE", HUID_SPAWN_RATE}};
} // namespace

// The effect may be null here; the methods test for that, so such an object stays alive and simply
// shows nothing.
ScriptedFxObject::ScriptedFxObject(const char *resourceName, const SquirrelObject &self) : instance(self)
{
  effect = gamefx::clone_effect(resourceName);
  // particles and trails are the same object as effect under another type, set only after isSubOf
  // confirms it. They own nothing, and the destructor deletes effect alone.
  if (effect && effect->isSubOf(FX_CLASS_PARTICLE_SYSTEM))
    particles = static_cast<BaseParticleEffect *>(effect);
  if (effect && effect->isSubOf(FX_CLASS_TRAIL))
    trails = static_cast<BaseTrailEffect *>(effect);
  // Looked up once, so an update function assigned to the instance later is not noticed. Anything
  // but a closure is dropped, and the effect then updates itself.
  updateFn = instance.GetValue("update");
  if (updateFn.GetType() != OT_CLOSURE && updateFn.GetType() != OT_NATIVECLOSURE)
    updateFn = SquirrelObject();
  if (scripted_fx_world.add)
    scripted_fx_world.add(this);
  live_objects.push_back(this);
}

ScriptedFxObject::~ScriptedFxObject()
{
  if (released)
    return;
  // Set before the rest of the teardown, so a release hook that runs meanwhile does not start a
  // second delete.
  released = true;
  erase_first(live_objects, this);
  if (scripted_fx_world.remove)
    scripted_fx_world.remove(this);
  // The stack calls need a running VM; after its shutdown this step is skipped and the rest still
  // runs.
  if (SquirrelVM::IsInitialized() && !instance.IsNull())
  {
    // A script still holding the instance finds no native object.
    HSQUIRRELVM v = SquirrelVM::GetVMPtr();
    sq_pushobject(v, instance.GetObjectHandle());
    sq_setinstanceup(v, -1, nullptr);
    sq_poptop(v);
  }
  // Dropped after the pointer was cleared: if this is the last reference, the instance is freed
  // and its release hook has to find null.
  instance = SquirrelObject();
  updateFn = SquirrelObject();
  delete effect;
  effect = nullptr;
  particles = nullptr;
  trails = nullptr;
}

void ScriptedFxObject::updateEffect(float dt)
{
  if (effect)
    effect->update(dt);
}

// A script's own update takes the place of the effect's, so it has to call updateEffect itself or
// the effect stands still. It receives time that is already scaled: dt 0.02 with localTimeScale
// 0.5 arrives as 0.01, and updateEffect does not scale it again.
void ScriptedFxObject::act(float dt)
{
  if (!enabled)
    return;
  const float t = dt * localTimeScale;
  if (updateFn.IsNull())
    updateEffect(t);
  else
    SquirrelFunction<void>(instance, updateFn)(t);
}

void ScriptedFxObject::render()
{
  if (effect && enabled)
    effect->render(1);
}

void ScriptedFxObject::renderTrans()
{
  if (effect && enabled)
    effect->render(2);
}

void ScriptedFxObject::releaseAll()
{
  // Each destructor removes its object from the list, so the loop takes the back element anew each
  // time; an iterator would be invalidated by the first delete.
  while (!live_objects.empty())
    delete live_objects.back();
}

const std::vector<ScriptedFxObject *> &ScriptedFxObject::all() { return live_objects; }

// Holders count references in pairs: each constructor given an emitter adds one and the destructor
// drops it. Copies pass through here too.
ScriptedBaseParticleEmitter::ScriptedBaseParticleEmitter(BaseParticleEmitter *e) : emitter(e)
{
  if (emitter)
    emitter->addRef();
}

ScriptedBaseParticleEmitter::~ScriptedBaseParticleEmitter()
{
  if (emitter)
    emitter->delRef();
}

void register_scripted_fx()
{
  SqPlus::SQClassDef<ScriptedFxObject>("ScriptedFxObject")
    .staticFuncVarArgs(&fx_construct, "constructor")
    .func(&fx_update_effect, "updateEffect")
    .funcVarArgs(&fx_set_param, "setParam")
    .funcVarArgs(&fx_get_emitter, "getEmitter")
    .funcVarArgs(&fx_spawn_particles, "spawnParticles")
    .func(&fx_new_trail_id, "getNewTrailId")
    .func(&fx_add_trail_point, "addTrailPoint")
    .var(&ScriptedFxObject::localTimeScale, "localTimeScale")
    .var(&ScriptedFxObject::enabled, "enabled");
  SqPlus::SQClassDef<ScriptedBaseParticleEmitter>("ScriptedBaseParticleEmitter").funcVarArgs(&emitter_set_param, "setParam");
  SquirrelObject root = SquirrelVM::GetRootTable();
  for (const IdName &p : PARAM_IDS)
    root.SetValue(p.name, int(int32_t(p.id)));
}
