// Script objects held by native code: a reference on the machine for as long as the holder lives.
#include <sqplus/mvu_sqplus.h>
#include <utility>

// Keeps script values alive for native code by counting references on the machine. Each object
// remembers the generation of the machine it was made on, and references are added or released
// only while that machine is the current one. Assignment and attaching build a new object first
// and swap it in. The lookups push the held object, read from it and pop again, so the machine's
// stack ends as it began.
SquirrelObject::SquirrelObject(const HSQOBJECT &o) : obj(o), machine(SquirrelVM::Generation())
{
  if (live())
    sq_addref(SquirrelVM::GetVMPtr(), &obj);
}

// The generation is copied too, so a copy of an object from a closed machine does not pass for one
// of the current machine.
SquirrelObject::SquirrelObject(const SquirrelObject &other) : obj(other.obj), machine(other.machine)
{
  if (live())
    sq_addref(SquirrelVM::GetVMPtr(), &obj);
}

SquirrelObject &SquirrelObject::operator=(const SquirrelObject &other)
{
  // The new reference is taken before the old one is given up, which also makes self-assignment
  // work.
  SquirrelObject copy(other);
  swap(copy);
  return *this;
}

void SquirrelObject::swap(SquirrelObject &other)
{
  std::swap(obj, other.obj);
  std::swap(machine, other.machine);
}

// Once its machine is closed an object is gone with it: there is nothing left to release.
bool SquirrelObject::live() const { return SquirrelVM::IsInitialized() && machine == SquirrelVM::Generation(); }

void SquirrelObject::release()
{
  if (live())
    sq_release(SquirrelVM::GetVMPtr(), &obj);
  sq_resetobject(&obj);
}

void SquirrelObject::AttachToStackObject(int idx)
{
  HSQOBJECT o;
  sq_getstackobj(SquirrelVM::GetVMPtr(), idx, &o);
  // sq_getstackobj adds no reference; this constructor does, so the value outlives its place on
  // the stack.
  SquirrelObject attached(o);
  swap(attached);
}

bool SquirrelObject::Exists(const char *key) const
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  sq_pushobject(v, obj);
  sq_pushstring(v, key, -1);
  bool found = SQ_SUCCEEDED(sq_get(v, -2));
  // A successful sq_get replaces the key with the value, leaving two entries to pop; a failed one
  // removes the key and leaves only the container.
  sq_pop(v, found ? 2 : 1);
  return found;
}

namespace
{
SquirrelObject value_at_key(const HSQOBJECT &container, void (*push_key)(HSQUIRRELVM, const void *), const void *key)
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  // Returned as constructed when the key is missing, so callers that must tell a missing key from
  // a null value need Exists.
  SquirrelObject value;
  sq_pushobject(v, container);
  push_key(v, key);
  if (SQ_SUCCEEDED(sq_get(v, -2)))
  {
    value.AttachToStackObject(-1);
    sq_poptop(v);
  }
  sq_poptop(v);
  return value;
}
} // namespace

SquirrelObject SquirrelObject::GetValue(const char *key) const
{
  return value_at_key(obj, [](HSQUIRRELVM v, const void *k) { sq_pushstring(v, static_cast<const char *>(k), -1); }, key);
}

SquirrelObject SquirrelObject::GetValue(int key) const
{
  return value_at_key(obj, [](HSQUIRRELVM v, const void *k) { sq_pushinteger(v, *static_cast<const int *>(k)); }, &key);
}

int SquirrelObject::Len() const
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  sq_pushobject(v, obj);
  int n = sq_getsize(v, -1);
  sq_poptop(v);
  return n;
}

SQUserPointer SquirrelObject::GetInstanceUP(SQUserPointer tag) const
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  sq_pushobject(v, obj);
  SQUserPointer up = SqPlus::instance_up(v, -1, tag);
  sq_poptop(v);
  return up;
}

namespace SqPlus
{
void push_argument(HSQUIRRELVM v, const SquirrelObject &x) { sq_pushobject(v, x.GetObjectHandle()); }

SquirrelObject ArgTraits<SquirrelObject>::get(HSQUIRRELVM, SQInteger idx)
{
  SquirrelObject o;
  o.AttachToStackObject(idx);
  return o;
}

// Expects container, key and value on the stack, in that order, and removes all three.
void new_slot_at_top(HSQUIRRELVM v)
{
  sq_newslot(v, -3, SQFalse);
  sq_poptop(v);
}
} // namespace SqPlus
