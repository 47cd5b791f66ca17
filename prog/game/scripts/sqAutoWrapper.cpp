/*
 * Ties a native object to its script instance so that either side can go first. The constructor
 * takes the instance's handle from the stack, and the destructor clears the native pointer in it;
 * the released flag, shared with the release hook, tells which side began. The machine generation
 * noted at construction shows later whether the handle still belongs to the running machine.
 */
#include "sqAutoWrapper.h"
#include <debug/mvu_fatal.h>

SqAutoWrapper::SqAutoWrapper(HSQUIRRELVM v, Hold hold) : machine(SquirrelVM::Generation())
{
  sq_resetobject(&instance);
  if (sq_gettop(v) < 1 || sq_gettype(v, 1) != OT_INSTANCE)
  {
    set_fatal_location("Scripts/SqAutoWrapper", __LINE__);
    fatal_error("construct empty object %p!", static_cast<void *>(this));
  }
  sq_getstackobj(v, 1, &instance);
  if (hold == HOLD_INSTANCE)
    strongRef.AttachToStackObject(1);
}

bool SqAutoWrapper::machineLive() const { return SquirrelVM::IsInitialized() && SquirrelVM::Generation() == machine; }

SqAutoWrapper::~SqAutoWrapper()
{
  if (released)
    return; // the instance is going: it holds no native object any more
  // Set before the strong reference is dropped, because that may release the instance and run the
  // hook, which must not delete this object again.
  released = true;
  if (!machineLive())
    return;
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  sq_pushobject(v, instance);
  sq_setinstanceup(v, -1, nullptr); // a script still holding the instance finds no native object
  sq_poptop(v);
  strongRef = SquirrelObject();
}

SquirrelObject SqAutoWrapper::getInstance() const { return machineLive() ? SquirrelObject(instance) : SquirrelObject(); }

SquirrelObject SqAutoWrapper::getMember(const char *name) const
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  SquirrelObject member;
  sq_pushobject(v, instance);
  sq_pushstring(v, name, -1);
  if (SQ_SUCCEEDED(sq_get(v, -2)))
  {
    if (sq_gettype(v, -1) != OT_NATIVECLOSURE)
      member.AttachToStackObject(-1);
    sq_poptop(v);
  }
  else
    sq_reseterror(v);
  // Takes off the instance pushed above, on the found and the not found path alike, so the stack
  // keeps its height.
  sq_poptop(v);
  return member;
}

void SqAutoWrapper::callPostConstruct()
{
  SquirrelObject post = getMember("postConstruct");
  if (!post.IsNull())
    SquirrelFunction<void>(getInstance(), post)();
}
