// SqPlus type machinery: how native types cross into and out of script values. Scalars are exact
// ("number" takes an integer or a float), bound classes cross as instances carrying their class's tag.
// Included by mvu_sqplus.h; not meant to be used on its own.
#pragma once
#include <squirrel.h>
#include <stddef.h>
#include <string>
#include <type_traits>

class SquirrelObject;

namespace SqPlus
{
// The script class bound for a native type: its registration name and its type tag.
template <class T>
struct ClassType
{
  static inline const char *name = nullptr;
  static SQUserPointer tag()
  {
    static char unique;
    return &unique;
  }
};

template <class T>
SQInteger release_hook_of(SQUserPointer p, SQInteger)
{
  delete static_cast<T *>(p);
  return 1;
}

// Native pointer of an instance of a class tagged so (or derived from it); null otherwise.
SQUserPointer instance_up(HSQUIRRELVM v, SQInteger idx, SQUserPointer tag);
// Whether the value is an instance of a class tagged so (or derived from it), native object or not.
bool instance_has_tag(HSQUIRRELVM v, SQInteger idx, SQUserPointer tag);
// The native pointer, or the fatal error "GetInstance: Invalid argument type" (also for an instance
// that has no native object yet).
SQUserPointer instance_up_or_fatal(HSQUIRRELVM v, SQInteger idx, SQUserPointer tag);
// Pushes a new instance of the class named so in the root table; false (stack unchanged) when none.
bool push_new_instance(HSQUIRRELVM v, const char *class_name);
// The bytes of the native closure's one free variable (the stack top).
void *free_data(HSQUIRRELVM v);
// Creates or replaces a slot holding a native closure; data (when size > 0) becomes its free variable.
void new_slot_closure(const HSQOBJECT &container, const char *name, SQFUNCTION f, const void *data, size_t size);
// Pops key and value and sets the slot in the container below them; the container is popped too.
void new_slot_at_top(HSQUIRRELVM v);
[[noreturn]] void param_count_fatal(SQInteger count);

// Arguments: match says whether the value at idx can be taken as T, get takes it.
// An instance of another class is a mismatch; an instance of the class without a native object
// passes the match and fails the fetch. A type the layer cannot convert does not compile.
template <class T>
struct ArgTraits // a bound class, taken by reference to the instance's native value
{
  static_assert(std::is_class_v<T>,
    "SqPlus cannot convert this type: use a number, an enum, bool, const char *, std::string, SquirrelObject or a bound class");
  static constexpr bool scalar = false;
  static bool match(HSQUIRRELVM v, SQInteger idx) { return instance_has_tag(v, idx, ClassType<T>::tag()); }
  static T &get(HSQUIRRELVM v, SQInteger idx) { return *static_cast<T *>(instance_up_or_fatal(v, idx, ClassType<T>::tag())); }
};
template <class T>
struct ArgTraits<T *> // a bound class or null
{
  static_assert(std::is_class_v<T>, "SqPlus passes pointers only to bound classes (a string is const char *)");
  static constexpr bool scalar = false;
  static bool match(HSQUIRRELVM v, SQInteger idx)
  {
    return sq_gettype(v, idx) == OT_NULL || instance_has_tag(v, idx, ClassType<T>::tag());
  }
  static T *get(HSQUIRRELVM v, SQInteger idx)
  {
    return sq_gettype(v, idx) == OT_NULL ? nullptr : static_cast<T *>(instance_up_or_fatal(v, idx, ClassType<T>::tag()));
  }
};

// Integers of every width and sign, and enums, take a script integer and convert as C converts.
template <class T>
concept IntegerLike = (std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>;

template <class T>
  requires IntegerLike<T>
struct ArgTraits<T>
{
  static constexpr bool scalar = true;
  static bool match(HSQUIRRELVM v, SQInteger idx) { return sq_gettype(v, idx) == OT_INTEGER; }
  static T get(HSQUIRRELVM v, SQInteger idx)
  {
    SQInteger i = 0;
    sq_getinteger(v, idx, &i);
    return static_cast<T>(i);
  }
};
// Floating types of every width take a number.
template <class T>
  requires std::is_floating_point_v<T>
struct ArgTraits<T>
{
  static constexpr bool scalar = true;
  static bool match(HSQUIRRELVM v, SQInteger idx)
  {
    SQObjectType t = sq_gettype(v, idx);
    return t == OT_INTEGER || t == OT_FLOAT;
  }
  static T get(HSQUIRRELVM v, SQInteger idx)
  {
    SQFloat f = 0;
    sq_getfloat(v, idx, &f);
    return T(f);
  }
};
template <>
struct ArgTraits<bool>
{
  static constexpr bool scalar = true;
  static bool match(HSQUIRRELVM v, SQInteger idx) { return sq_gettype(v, idx) == OT_BOOL; }
  static bool get(HSQUIRRELVM v, SQInteger idx)
  {
    SQBool b = SQFalse;
    sq_getbool(v, idx, &b);
    return b != SQFalse;
  }
};
template <>
struct ArgTraits<const char *>
{
  static constexpr bool scalar = true;
  static bool match(HSQUIRRELVM v, SQInteger idx) { return sq_gettype(v, idx) == OT_STRING; }
  static const char *get(HSQUIRRELVM v, SQInteger idx)
  {
    const SQChar *s = "";
    sq_getstring(v, idx, &s);
    return s;
  }
};
template <>
struct ArgTraits<std::string> // a copy of the script string
{
  static constexpr bool scalar = true;
  static bool match(HSQUIRRELVM v, SQInteger idx) { return ArgTraits<const char *>::match(v, idx); }
  static std::string get(HSQUIRRELVM v, SQInteger idx)
  {
    const SQChar *s = "";
    sq_getstring(v, idx, &s);
    return std::string(s, size_t(sq_getsize(v, idx)));
  }
};
template <>
struct ArgTraits<SquirrelObject> // any value
{
  static constexpr bool scalar = true;
  static bool match(HSQUIRRELVM, SQInteger) { return true; }
  static SquirrelObject get(HSQUIRRELVM v, SQInteger idx);
};

template <class A>
using Arg = ArgTraits<std::remove_cvref_t<A>>;

// Results of script calls: as arguments, except that an integer result may also be a float (truncated).
template <class R>
struct ResultCast : ArgTraits<R>
{
};
template <class R>
  requires IntegerLike<R>
struct ResultCast<R> : ArgTraits<float>
{
  static R get(HSQUIRRELVM v, SQInteger idx)
  {
    float f = ArgTraits<float>::get(v, idx);
    // truncated toward zero; out of the int range the nearest end (NaN: 0)
    return static_cast<R>(f >= 2147483648.f ? 2147483647 : f <= -2147483648.f ? -2147483647 - 1 : f == f ? int(f) : 0);
  }
};

template <class T>
  requires std::is_arithmetic_v<T> || std::is_enum_v<T>
void push_argument(HSQUIRRELVM v, T x)
{
  if constexpr (std::is_same_v<T, bool>)
    sq_pushbool(v, x ? SQTrue : SQFalse);
  else if constexpr (std::is_floating_point_v<T>)
    sq_pushfloat(v, SQFloat(x));
  else
    sq_pushinteger(v, SQInteger(x));
}
inline void push_argument(HSQUIRRELVM v, const char *x)
{
  if (x)
    sq_pushstring(v, x, -1);
  else
    sq_pushnull(v);
}
inline void push_argument(HSQUIRRELVM v, const std::string &x) { sq_pushstring(v, x.data(), SQInteger(x.size())); }
inline void push_argument(HSQUIRRELVM v, decltype(nullptr)) { sq_pushnull(v); }
void push_argument(HSQUIRRELVM v, const SquirrelObject &x);
} // namespace SqPlus
