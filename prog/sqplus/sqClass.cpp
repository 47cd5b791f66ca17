// Bound classes: creation with type tags, native closures in slots, instances made by name, and
// member variables served by the class's _get and _set.
#include <sqplus/mvu_sqplus.h>
#include "sqplus_local.h"
#include <debug/mvu_fatal.h>
#include <memory>
#include <string.h>
#include <string>
#include <vector>

namespace SqPlus
{
namespace
{
// Ties native types to script classes through type tags. new_class creates a script class, marks
// it with its tag and records the link to its base in base_links, so a base has to be registered
// before the classes derived from it. add_member_var files variables in var_tables and gives the
// class _get and _set closures that carry the address of its table. A script access then runs
// get_var or set_var, which find the variable by name along the base links and use instance_up to
// reach the part of the object that holds it.
struct BaseLink
{
  SQUserPointer tag, base;
  BaseCast to_base;
};
std::vector<BaseLink> base_links;

const BaseLink *link_of(SQUserPointer tag)
{
  for (const BaseLink &l : base_links)
    if (l.tag == tag)
      return &l;
  return nullptr;
}

bool is_bound_base(SQUserPointer tag)
{
  for (const BaseLink &l : base_links)
    if (l.base == tag)
      return true;
  return false;
}

// The tag of the native type that made the instance's object: its class's, or for a script class
// derived from a bound one, the nearest bound base's.
SQUserPointer native_tag(HSQUIRRELVM v, SQInteger idx)
{
  SQInteger top = sq_gettop(v);
  SQUserPointer tag = nullptr;
  sq_getclass(v, idx);
  // A script class has a null tag of its own, so the loop climbs: for "class Mine extends Racer"
  // it passes Mine and stops at Racer. Without a bound base, sq_getbase finally pushes null, which
  // ends the loop with a null tag.
  while (sq_gettype(v, -1) == OT_CLASS && SQ_SUCCEEDED(sq_gettypetag(v, -1, &tag)) && !tag)
    sq_getbase(v, -1);
  sq_settop(v, top);
  return tag;
}
} // namespace

SQUserPointer instance_up(HSQUIRRELVM v, SQInteger idx, SQUserPointer tag)
{
  SQUserPointer up = nullptr;
  // sq_getinstanceup accepts the tag of the instance's class or of one of its bases, but hands
  // back the stored pointer unadjusted.
  if (sq_gettype(v, idx) != OT_INSTANCE || SQ_FAILED(sq_getinstanceup(v, idx, &up, tag)) || !up)
    return nullptr;
  // A matching tag that is nobody's base is the tag of the object's own native type, so the
  // pointer needs no conversion.
  if (!is_bound_base(tag))
    return up;
  // Each step converts the pointer by one base, since a base part may lie at an offset. For a
  // Leader asked for as Target, the steps are Leader to Racer, then Racer to Target.
  for (SQUserPointer t = native_tag(v, idx); t && t != tag;)
  {
    const BaseLink *link = link_of(t);
    if (!link)
      break;
    up = link->to_base(up);
    t = link->base;
  }
  return up;
}

// Looks at the type only: an instance whose native pointer is null still matches here, while
// instance_up returns null for it.
bool instance_has_tag(HSQUIRRELVM v, SQInteger idx, SQUserPointer tag)
{
  SQUserPointer up = nullptr;
  return sq_gettype(v, idx) == OT_INSTANCE && SQ_SUCCEEDED(sq_getinstanceup(v, idx, &up, tag));
}

SQUserPointer instance_up_or_fatal(HSQUIRRELVM v, SQInteger idx, SQUserPointer tag)
{
  SQUserPointer up = instance_up(v, idx, tag);
  if (!up)
    sq_plus_fatal("GetInstance: Invalid argument type");
  return up;
}

bool push_new_instance(HSQUIRRELVM v, const char *class_name)
{
  if (!class_name)
    return false;
  SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, class_name, -1);
  // sq_createinstance does not run the constructor, so the new instance has no native object until
  // the caller sets one.
  if (SQ_FAILED(sq_get(v, -2)) || sq_gettype(v, -1) != OT_CLASS || SQ_FAILED(sq_createinstance(v, -1)))
  {
    sq_settop(v, top);
    return false;
  }
  sq_remove(v, -2); // the class
  sq_remove(v, -2); // the root table
  return true;
}

void *free_data(HSQUIRRELVM v)
{
  // The machine puts a closure's free variables above its arguments, so this has to run before the
  // closure pushes anything.
  SQUserPointer data = nullptr;
  sq_getuserdata(v, -1, &data, nullptr);
  return data;
}

void new_slot_closure(const HSQOBJECT &container, const char *name, SQFUNCTION f, const void *data, size_t size)
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  sq_pushobject(v, container);
  sq_pushstring(v, name, -1);
  // The bytes are copied into userdata that becomes the closure's one free variable, so the
  // caller's data may go afterwards. With size 0 there is no free variable for free_data to read.
  if (size)
    memcpy(sq_newuserdata(v, SQUnsignedInteger(size)), data, size);
  sq_newclosure(v, f, size ? 1 : 0);
  sq_setnativeclosurename(v, -1, name);
  sq_newslot(v, -3, SQFalse);
  sq_poptop(v);
}

void RegisterVarArgs(const SquirrelObject &table, SQFUNCTION f, const char *name)
{
  new_slot_closure(table.GetObjectHandle(), name, f, nullptr, 0);
}

void param_count_fatal(SQInteger count) { fatal_error("Invalid param count %d", int(count)); }

namespace
{
struct MemberVar
{
  SQUserPointer owner; // the tag of the class whose native type holds the variable
  std::string name;
  // Counted from the start of the owner's part, not from the start of a derived object.
  size_t offset;
  VarGetter get;
  VarSetter set;
};

// The variables one bound class adds; a derived class's table also finds its bases' variables.
struct VarTable
{
  SQUserPointer tag;
  std::vector<MemberVar> vars;
};

// The closures keep raw VarTable addresses, so each table is allocated separately and stays put
// when the vector grows.
std::vector<std::unique_ptr<VarTable>> var_tables;

VarTable *table_of(SQUserPointer tag)
{
  for (auto &t : var_tables)
    if (t->tag == tag)
      return t.get();
  return nullptr;
}

SQUserPointer base_tag_of(SQUserPointer tag)
{
  const BaseLink *link = link_of(tag);
  return link ? link->base : nullptr;
}

const MemberVar *find_var(SQUserPointer tag, const char *name)
{
  // The search goes from the class towards its bases, so a derived variable hides a base variable
  // of the same name. Classes without a table are passed over.
  for (; tag; tag = base_tag_of(tag))
    if (VarTable *t = table_of(tag))
      for (const MemberVar &m : t->vars)
        if (m.name == name)
          return &m;
  return nullptr;
}

// Finds the variable named by the key at index 2 on the instance at index 1.
SQInteger locate_var(HSQUIRRELVM v, const MemberVar *&var, char *&object)
{
  VarTable *table = *static_cast<VarTable **>(free_data(v));
  const SQChar *name = nullptr;
  var = sq_gettype(v, 2) == OT_STRING && SQ_SUCCEEDED(sq_getstring(v, 2, &name)) ? find_var(table->tag, name) : nullptr;
  if (!var)
  {
    // A null error: the index does not exist, so lookups from scripts go on to the root table.
    sq_reseterror(v);
    return SQ_ERROR;
  }
  object = static_cast<char *>(instance_up(v, 1, var->owner));
  if (!object)
    return sq_throwerror(v, "Invalid Instance Type");
  return 0;
}

SQInteger get_var(HSQUIRRELVM v)
{
  const MemberVar *var;
  char *object;
  if (SQ_FAILED(locate_var(v, var, object)))
    return SQ_ERROR;
  var->get(v, object + var->offset);
  return 1;
}

SQInteger set_var(HSQUIRRELVM v)
{
  const MemberVar *var;
  char *object;
  if (SQ_FAILED(locate_var(v, var, object)))
    return SQ_ERROR;
  // The new value is at index 3, after the instance and the key. The setter's result is returned
  // as it is, so a refused value fails the assignment.
  return var->set(v, 3, object + var->offset);
}
} // namespace

SquirrelObject new_class(const char *name, SQUserPointer tag, const char *base_name, SQUserPointer base_tag,
  BaseCast to_base)
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  if (base_name)
  {
    sq_pushroottable(v);
    sq_pushstring(v, base_name, -1);
    if (SQ_FAILED(sq_get(v, -2)) || sq_gettype(v, -1) != OT_CLASS)
      fatal_error("SQClassDef: base class '%s' of '%s' is not registered", base_name, name);
    sq_remove(v, -2);
    // to_base is a cast between two particular native types, so a base class bound with another
    // tag must not be linked.
    SQUserPointer bound_tag = nullptr;
    sq_gettypetag(v, -1, &bound_tag);
    if (bound_tag != base_tag)
      fatal_error("SQClassDef: base class '%s' of '%s' is bound for another native type", base_name, name);
    base_links.push_back({tag, base_tag, to_base});
  }
  sq_newclass(v, base_name ? SQTrue : SQFalse);
  sq_settypetag(v, -1, tag);
  SquirrelObject cls;
  // Takes a reference before sq_newslot pops the class.
  cls.AttachToStackObject(-1);
  sq_newslot(v, -3, SQFalse);
  sq_settop(v, top);
  return cls;
}

void add_member_var(const SquirrelObject &cls, SQUserPointer tag, const char *name, size_t offset, VarGetter get,
  VarSetter set)
{
  VarTable *table = table_of(tag);
  if (!table)
  {
    var_tables.push_back(std::make_unique<VarTable>(VarTable{tag, {}}));
    table = var_tables.back().get();
    // What is copied into the closure is the pointer, not the table, so variables added later are
    // found without new closures.
    new_slot_closure(cls.GetObjectHandle(), "_get", &get_var, &table, sizeof(table));
    new_slot_closure(cls.GetObjectHandle(), "_set", &set_var, &table, sizeof(table));
  }
  table->vars.push_back({tag, name, offset, get, set});
}

void forget_member_vars()
{
  var_tables.clear();
  base_links.clear();
}
} // namespace SqPlus
