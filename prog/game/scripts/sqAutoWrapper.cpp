#include "sqAutoWrapper.h"
#include <debug/mvu_fatal.h>

SqAutoWrapper::SqAutoWrapper(HSQUIRRELVM v)
{
  if (sq_gettop(v) < 1 || sq_gettype(v, 1) != OT_INSTANCE)
  {
    set_fatal_location("Scripts/SqAutoWrapper", __LINE__);
    fatal_error("construct empty object %p!", static_cast<void *>(this));
  }
  instance.AttachToStackObject(1);
}

SqAutoWrapper::~SqAutoWrapper()
{
  released = true;
  if (!SquirrelVM::IsInitialized() || instance.IsNull())
    return;
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  sq_pushobject(v, instance.GetObjectHandle());
  sq_setinstanceup(v, -1, nullptr); // a script still holding the instance finds no native object
  sq_poptop(v);
  instance = SquirrelObject();
}

SquirrelObject SqAutoWrapper::getMember(const char *name) const
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  SquirrelObject member;
  sq_pushobject(v, instance.GetObjectHandle());
  sq_pushstring(v, name, -1);
  if (SQ_SUCCEEDED(sq_get(v, -2)))
  {
    member.AttachToStackObject(-1);
    sq_poptop(v);
  }
  else
    sq_reseterror(v);
  sq_poptop(v);
  return member;
}

void SqAutoWrapper::callPostConstruct()
{
  SquirrelObject post = getMember("postConstruct");
  if (!post.IsNull())
    SquirrelFunction<void>(instance, post)();
}
