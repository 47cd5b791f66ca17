// Instances that refer to a native object they do not own, cut off when the native goes.
#include <sqplus/mvu_sqplus.h>
#include <vector>

namespace SqPlus
{
namespace
{
struct NativeRef
{
  void *native;
  SquirrelObject weak; // a weak reference to the instance
  unsigned machine;
};
std::vector<NativeRef> native_refs;

// The instance behind the weak reference, pushed (null once it died).
void push_target(HSQUIRRELVM v, const NativeRef &r)
{
  sq_pushobject(v, r.weak.GetObjectHandle());
  sq_getweakrefval(v, -1);
  sq_remove(v, -2);
}

// Entries of closed machines and of instances that died go.
void prune(HSQUIRRELVM v)
{
  std::erase_if(native_refs, [v](const NativeRef &r) {
    if (r.machine != SquirrelVM::Generation())
      return true;
    push_target(v, r);
    bool dead = sq_gettype(v, -1) == OT_NULL;
    sq_poptop(v);
    return dead;
  });
}
} // namespace

void track_native_ref(HSQUIRRELVM v, SQInteger idx, void *native)
{
  if (sq_gettype(v, idx) != OT_INSTANCE)
    return;
  prune(v);
  sq_weakref(v, idx);
  NativeRef r{native, SquirrelObject(), SquirrelVM::Generation()};
  r.weak.AttachToStackObject(-1);
  sq_poptop(v);
  native_refs.push_back(r);
}

void forget_native_refs(void *native)
{
  if (!SquirrelVM::IsInitialized())
  {
    native_refs.clear();
    return;
  }
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  std::erase_if(native_refs, [v, native](const NativeRef &r) {
    if (r.native != native || r.machine != SquirrelVM::Generation())
      return r.machine != SquirrelVM::Generation();
    push_target(v, r);
    if (sq_gettype(v, -1) == OT_INSTANCE)
      sq_setinstanceup(v, -1, nullptr);
    sq_poptop(v);
    return true;
  });
}
} // namespace SqPlus
