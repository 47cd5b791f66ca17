// SqPlus: the binding layer between native code and the one Squirrel machine of the process. It starts
// and stops the machine, holds script objects, calls script functions by name and binds native classes,
// functions and member variables with typed argument checks. Script failures it cannot hand back are
// fatal errors "exception: SquirrelError(...)"; it keeps no state of the scripts themselves.
#pragma once
#include <squirrel.h>
#include <sqplus/mvu_sqplusTypes.h>
#include <new>
#include <type_traits>
#include <utility>

class SquirrelObject
{
public:
  SquirrelObject() : machine(0) { sq_resetobject(&obj); }
  explicit SquirrelObject(const HSQOBJECT &o);
  SquirrelObject(const SquirrelObject &other);
  SquirrelObject &operator=(const SquirrelObject &other);
  ~SquirrelObject() { release(); }

  // Takes the stack value at idx (the stack is unchanged).
  void AttachToStackObject(int idx);
  HSQOBJECT &GetObjectHandle() { return obj; }
  const HSQOBJECT &GetObjectHandle() const { return obj; }
  SQObjectType GetType() const { return sq_type(obj); }
  bool IsNull() const { return sq_type(obj) == OT_NULL; }

  // Slot access on tables, classes, instances and arrays; a missing slot reads as null.
  bool Exists(const char *key) const;
  SquirrelObject GetValue(const char *key) const;
  SquirrelObject GetValue(int key) const;
  int Len() const;
  // Creates or replaces the slot.
  template <class T>
  void SetValue(const char *key, const T &value);

  int ToInteger() const { return sq_objtointeger(const_cast<HSQOBJECT *>(&obj)); }
  float ToFloat() const { return sq_objtofloat(const_cast<HSQOBJECT *>(&obj)); }
  bool ToBool() const { return sq_objtobool(const_cast<HSQOBJECT *>(&obj)); }
  const char *ToString() const { return sq_objtostring(const_cast<HSQOBJECT *>(&obj)); }
  // The native pointer of an instance whose class (or a base) carries the tag; null otherwise.
  SQUserPointer GetInstanceUP(SQUserPointer tag) const;

private:
  HSQOBJECT obj;
  unsigned machine; // the machine the reference was taken on; one closed since holds nothing
  bool live() const;
  void release();
  void swap(SquirrelObject &other);
  template <class T>
  void setSlot(const T &value, void (*push_key)(HSQUIRRELVM, const void *), const void *key);
};

class SquirrelVM
{
public:
  // Opens the machine with the standard libraries (io, blob, math, string), the standard error
  // handlers and a print function that writes to standard output.
  static void Init();
  static void Shutdown();
  static bool IsInitialized() { return vm != nullptr; }
  // Counts the machines opened so far: references taken on an earlier one are not released on this one.
  static unsigned Generation() { return generation; }
  static HSQUIRRELVM GetVMPtr() { return vm; }
  static void SetPrintFunc(SQPRINTFUNCTION f) { sq_setprintfunc(vm, f); }

  static SquirrelObject GetRootTable();
  static SquirrelObject CreateTable();
  // Compile and run failures are the fatal error "exception: SquirrelError()" with the reason after it.
  static SquirrelObject CompileBuffer(const char *text, int len, const char *source_name);
  static SquirrelObject CompileBuffer(const char *text, const char *source_name = "console_buffer");
  // Runs with the root table (or this_obj) as 'this' and returns the script's result.
  static SquirrelObject RunScript(const SquirrelObject &script, const SquirrelObject *this_obj = nullptr);

private:
  static HSQUIRRELVM vm;
  static unsigned generation;
};

namespace SqPlus
{
// The fatal error of the layer: "exception: SquirrelError(_T("reason"))", or "exception: SquirrelError()"
// for a null reason; detail, when given, follows on the next line.
[[noreturn]] void sq_plus_fatal(const char *reason, const char *detail = nullptr);
// The machine's last error when it is a string, else "(no error text)".
const char *last_error_text(HSQUIRRELVM v);

// Whether the root table holds a callable value under the name.
bool RootFunctionExists(const char *name);

// Native pointer of the instance at idx when its class or a base is T's bound class; otherwise null,
// or with ExceptionOnError the fatal error "GetInstance: Invalid argument type".
template <class T, bool ExceptionOnError>
T *GetInstance(HSQUIRRELVM v, SQInteger idx)
{
  if constexpr (ExceptionOnError)
    return static_cast<T *>(instance_up_or_fatal(v, idx, ClassType<T>::tag()));
  else
    return static_cast<T *>(instance_up(v, idx, ClassType<T>::tag()));
}

// Pushes a new instance of the class registered for T (looked up by name in the root table at every
// push). A copy owns a heap copy freed by its release hook; a reference owns nothing. False when no
// instance could be made (the stack is then unchanged).
template <class T>
bool PushCopy(HSQUIRRELVM v, const T &value)
{
  if (!push_new_instance(v, ClassType<T>::name))
    return false;
  T *copy = new T(value);
  sq_setinstanceup(v, -1, copy);
  sq_setreleasehook(v, -1, release_hook_of<T>);
  return true;
}
template <class T>
bool PushReference(HSQUIRRELVM v, T *object)
{
  if (!push_new_instance(v, ClassType<T>::name))
    return false;
  sq_setinstanceup(v, -1, object);
  return true;
}

// Instances that refer to a native object without owning it, for natives that may go while scripts
// hold them: track_native_ref remembers the instance at idx (weakly), forget_native_refs(native) leaves
// every such instance without a native object, so that its methods fail as "Invalid Instance Type".
void track_native_ref(HSQUIRRELVM v, SQInteger idx, void *native);
void forget_native_refs(void *native);
// PushReference, remembered for forget_native_refs; a null pointer pushes null.
template <class T>
bool PushTracked(HSQUIRRELVM v, T *object)
{
  if (!object)
  {
    sq_pushnull(v);
    return true;
  }
  if (!PushReference(v, object))
    return false;
  track_native_ref(v, -1, object);
  return true;
}

// Fatal pushes: "Push(): could not create INSTANCE copy (check registration name)" and
// "Push(): could not create INSTANCE (check registration name)"; a null pointer pushes null.
template <class T>
void Push(HSQUIRRELVM v, const T &value)
  requires(!ArgTraits<T>::scalar)
{
  if (!PushCopy(v, value))
    sq_plus_fatal("Push(): could not create INSTANCE copy (check registration name)");
}
template <class T>
void Push(HSQUIRRELVM v, T *object)
  requires(!std::is_same_v<std::remove_cv_t<T>, char>)
{
  static_assert(std::is_class_v<T>, "SqPlus pushes pointers only to bound classes (a string is const char *)");
  if (!object)
    sq_pushnull(v);
  else if (!PushReference(v, const_cast<std::remove_cv_t<T> *>(object)))
    sq_plus_fatal("Push(): could not create INSTANCE (check registration name)");
}

template <class T>
  requires std::is_class_v<T>
void push_argument(HSQUIRRELVM v, const T &x)
{
  Push(v, x);
}
template <class T>
  requires(!std::is_same_v<std::remove_cv_t<T>, char>)
void push_argument(HSQUIRRELVM v, T *x)
{
  Push(v, x);
}

// A script value is converted into a temporary: no native can write back through a reference to it.
template <class A>
inline constexpr bool takes_converted_value =
  !(std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>> && Arg<A>::scalar);
template <class... A>
constexpr void check_parameters()
{
  static_assert((takes_converted_value<A> && ...),
    "SqPlus passes numbers, bools, strings and SquirrelObject by value or const reference, never by non-const reference");
}

// Checks the arguments from index 2 left to right (argc: the index of the last one), then calls and
// pushes the result.
template <class R, class... A, class Call, size_t... I>
SQInteger invoke_checked(HSQUIRRELVM v, SQInteger argc, Call &&call, std::index_sequence<I...>)
{
  check_parameters<A...>();
  if (!((SQInteger(I) + 2 <= argc && Arg<A>::match(v, SQInteger(I) + 2)) && ...))
    return sq_throwerror(v, "Incorrect function argument");
  if constexpr (std::is_void_v<R>)
  {
    call(Arg<A>::get(v, SQInteger(I) + 2)...);
    return 0;
  }
  else
  {
    push_argument(v, call(Arg<A>::get(v, SQInteger(I) + 2)...));
    return 1;
  }
}

template <class T, class F, class R, class... A>
SQInteger call_member(HSQUIRRELVM v)
{
  T *self = static_cast<T *>(instance_up(v, 1, ClassType<T>::tag()));
  if (!self)
    return sq_throwerror(v, "Invalid Instance Type");
  F f = *static_cast<F *>(free_data(v));
  return invoke_checked<R, A...>(
    v, sq_gettop(v) - 1, [&](auto &&...a) -> R { return (self->*f)(a...); }, std::index_sequence_for<A...>());
}

template <class T, class C>
SQInteger call_member_varargs(HSQUIRRELVM v)
{
  T *self = static_cast<T *>(instance_up(v, 1, ClassType<T>::tag()));
  if (!self)
    return sq_throwerror(v, "Invalid Instance Type");
  auto f = *static_cast<SQInteger (C::**)(HSQUIRRELVM)>(free_data(v));
  sq_poptop(v); // the method sees only its arguments
  return (self->*f)(v);
}

template <class T, class R, class... A>
SQInteger call_self(HSQUIRRELVM v)
{
  T *self = static_cast<T *>(instance_up(v, 1, ClassType<T>::tag()));
  if (!self)
    return sq_throwerror(v, "Invalid Instance Type");
  R (*f)(T &, A...) = *static_cast<R (**)(T &, A...)>(free_data(v));
  return invoke_checked<R, A...>(
    v, sq_gettop(v) - 1, [&](auto &&...a) -> R { return f(*self, a...); }, std::index_sequence_for<A...>());
}

template <class T>
SQInteger call_self_varargs(HSQUIRRELVM v)
{
  T *self = static_cast<T *>(instance_up(v, 1, ClassType<T>::tag()));
  if (!self)
    return sq_throwerror(v, "Invalid Instance Type");
  auto f = *static_cast<SQInteger (**)(HSQUIRRELVM, T &)>(free_data(v));
  sq_poptop(v);
  return f(v, *self);
}

// Gives the instance being constructed (index 1) its new native object, freed by its release hook
// (by default: deleted).
template <class T>
void PostConstruct(HSQUIRRELVM v, T *object, SQRELEASEHOOK hook = release_hook_of<T>)
{
  sq_setinstanceup(v, 1, object);
  sq_setreleasehook(v, 1, hook);
}

template <class R, class... A>
SQInteger call_free(HSQUIRRELVM v)
{
  R (*f)(A...) = *static_cast<R (**)(A...)>(free_data(v));
  return invoke_checked<R, A...>(v, sq_gettop(v) - 1, [&](auto &&...a) -> R { return f(a...); }, std::index_sequence_for<A...>());
}

// Member variables: get pushes the value at addr, set takes it from idx (a script error when mistyped).
typedef void (*VarGetter)(HSQUIRRELVM v, void *addr);
typedef SQInteger (*VarSetter)(HSQUIRRELVM v, SQInteger idx, void *addr);
template <class M>
struct VarAccess
{
  static void get(HSQUIRRELVM v, void *addr)
  {
    if constexpr (Arg<M>::scalar)
      push_argument(v, *static_cast<M *>(addr));
    else // a bound class member is reached by reference: writing its fields changes the owner
      Push(v, static_cast<M *>(addr));
  }
  static SQInteger set(HSQUIRRELVM v, SQInteger idx, void *addr)
  {
    if constexpr (Arg<M>::scalar)
    {
      if (!Arg<M>::match(v, idx))
        return sq_throwerror(v, "Incorrect function argument");
      *static_cast<M *>(addr) = Arg<M>::get(v, idx);
    }
    else
      *static_cast<M *>(addr) = *GetInstance<M, true>(v, idx);
    return 0;
  }
};

// The native pointer of a derived class's object turned into its base's.
typedef SQUserPointer (*BaseCast)(SQUserPointer derived);
// A class under the name in the root table; with a base name, derived from that bound class, which must
// carry base_tag (else fatal), its instances' pointers cast by to_base where the base's members need them.
SquirrelObject new_class(const char *name, SQUserPointer tag, const char *base_name, SQUserPointer base_tag,
  BaseCast to_base);
void add_member_var(const SquirrelObject &cls, SQUserPointer tag, const char *name, size_t offset, VarGetter get,
  VarSetter set);

// Reads a script result as R: numbers, bools, strings, objects and instances (null for a null
// value); any other value is the fatal error "sq_get*() failed (type error)" or, for an instance of
// another class, "GetInstance: Invalid argument type". An instance pointer stays valid only while a
// script still holds the instance.
template <class R>
R GetResult(HSQUIRRELVM v, SQInteger idx)
{
  if constexpr (std::is_pointer_v<R> && !ArgTraits<R>::scalar)
  {
    if (sq_gettype(v, idx) == OT_NULL)
      return nullptr;
    return GetInstance<std::remove_pointer_t<R>, true>(v, idx);
  }
  else
  {
    static_assert(!std::is_same_v<R, const char *>, "a string result does not outlive the call");
    if (!ResultCast<R>::match(v, idx))
      sq_plus_fatal("sq_get*() failed (type error)");
    return ResultCast<R>::get(v, idx);
  }
}

// Functions bound into a table (the root table for RegisterGlobal): typed arguments from index 2;
// a missing or mistyped argument raises "Incorrect function argument".
template <class R, class... A>
void Register(const SquirrelObject &table, R (*f)(A...), const char *name)
{
  new_slot_closure(table.GetObjectHandle(), name, &call_free<R, A...>, &f, sizeof(f));
}
template <class R, class... A>
void RegisterGlobal(R (*f)(A...), const char *name)
{
  Register(SquirrelVM::GetRootTable(), f, name);
}
// A function that reads its arguments itself.
void RegisterVarArgs(const SquirrelObject &table, SQFUNCTION f, const char *name);

// Binds T as a script class; SQClassDef<T, Base>(name, base_name) makes it derive from the class bound
// for Base, a native base of T at any offset (members of Base get the Base part of the object).
// Default-constructible types get a constructor that ignores its arguments and owns a new T; a
// "constructor" given later replaces it. A derived type without one has no constructor at all: the
// base's would give the instance a native object of the wrong type.
template <class T, class Base = void>
class SQClassDef
{
public:
  explicit SQClassDef(const char *name)
  {
    static_assert(std::is_void_v<Base>, "a derived class is bound with its base's script name: SQClassDef<T, Base>(name, base_name)");
    define(name, nullptr, nullptr, nullptr);
  }
  SQClassDef(const char *name, const char *base_name)
  {
    static_assert(!std::is_void_v<Base>, "a derived class names its base's native type: SQClassDef<T, Base>(name, base_name)");
    if constexpr (!std::is_void_v<Base>)
    {
      static_assert(std::is_convertible_v<T *, Base *>, "Base must be a public, unambiguous base of T");
      define(name, base_name, ClassType<Base>::tag(), &to_base);
    }
  }

  // Members called on an instance of T (or of a class derived from it), else "Invalid Instance Type".
  template <class R, class C, class... A>
  SQClassDef &func(R (C::*f)(A...), const char *name)
  {
    return closure(name, &call_member<T, R (C::*)(A...), R, A...>, &f, sizeof(f));
  }
  template <class R, class C, class... A>
  SQClassDef &func(R (C::*f)(A...) const, const char *name)
  {
    return closure(name, &call_member<T, R (C::*)(A...) const, R, A...>, &f, sizeof(f));
  }
  // A function of the instance's native value given as its first parameter.
  template <class R, class... A>
  SQClassDef &func(R (*f)(T &, A...), const char *name)
  {
    return closure(name, &call_self<T, R, A...>, &f, sizeof(f));
  }
  // A member that reads its own arguments: SQInteger (T::*)(HSQUIRRELVM).
  template <class C>
  SQClassDef &funcVarArgs(SQInteger (C::*f)(HSQUIRRELVM), const char *name)
  {
    return closure(name, &call_member_varargs<T, C>, &f, sizeof(f));
  }
  // A function that reads its own arguments, given the instance's native value.
  SQClassDef &funcVarArgs(SQInteger (*f)(HSQUIRRELVM, T &), const char *name)
  {
    return closure(name, &call_self_varargs<T>, &f, sizeof(f));
  }
  // Functions that take no instance: typed arguments from index 2.
  template <class R, class... A>
  SQClassDef &staticFunc(R (*f)(A...), const char *name)
  {
    return closure(name, &call_free<R, A...>, &f, sizeof(f));
  }
  SQClassDef &staticFuncVarArgs(SQFUNCTION f, const char *name)
  {
    new_slot_closure(classObj.GetObjectHandle(), name, f, nullptr, 0);
    return *this;
  }
  // A constructor with exactly these argument types: another count is the fatal error
  // "Invalid param count %d" (the instance counted), a mistyped argument "Incorrect function argument".
  template <class... A>
  SQClassDef &ctor()
  {
    return staticFuncVarArgs(&construct_typed<A...>, "constructor");
  }
  // Member variables of the native object, read and written through the class's _get and _set.
  template <class C, class M>
  SQClassDef &var(M C::*member, const char *name)
  {
    static_assert(!std::is_pointer_v<M>, "a script value cannot be stored through a pointer member");
    alignas(T) unsigned char storage[sizeof(T)];
    const T *probe = reinterpret_cast<const T *>(storage);
    size_t offset = reinterpret_cast<const char *>(&(probe->*member)) - reinterpret_cast<const char *>(probe);
    add_member_var(classObj, ClassType<T>::tag(), name, offset, &VarAccess<M>::get, &VarAccess<M>::set);
    return *this;
  }
  SquirrelObject &GetClassObject() { return classObj; }

private:
  SquirrelObject classObj;

  void define(const char *name, const char *base_name, SQUserPointer base_tag, BaseCast cast)
  {
    ClassType<T>::name = name;
    classObj = new_class(name, ClassType<T>::tag(), base_name, base_tag, cast);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      staticFuncVarArgs(&construct_default, "constructor");
    else if (base_name)
      staticFuncVarArgs(&construct_nothing, "constructor");
  }
  static SQUserPointer to_base(SQUserPointer derived) { return static_cast<Base *>(static_cast<T *>(derived)); }
  static SQInteger construct_nothing(HSQUIRRELVM) { return 0; }
  SQClassDef &closure(const char *name, SQFUNCTION f, const void *data, size_t size)
  {
    new_slot_closure(classObj.GetObjectHandle(), name, f, data, size);
    return *this;
  }
  static SQInteger construct_default(HSQUIRRELVM v)
  {
    adopt_new(v, new T());
    return 0;
  }
  template <class... A>
  static SQInteger construct_typed(HSQUIRRELVM v)
  {
    SQInteger top = sq_gettop(v);
    if (top != SQInteger(sizeof...(A)) + 1)
      param_count_fatal(top);
    return construct_with<A...>(v, std::index_sequence_for<A...>());
  }
  template <class... A, size_t... I>
  static SQInteger construct_with(HSQUIRRELVM v, std::index_sequence<I...>)
  {
    check_parameters<A...>();
    if (!(Arg<A>::match(v, SQInteger(I) + 2) && ...))
      return sq_throwerror(v, "Incorrect function argument");
    adopt_new(v, new T(Arg<A>::get(v, SQInteger(I) + 2)...));
    return 0;
  }
  static void adopt_new(HSQUIRRELVM v, T *object) { PostConstruct(v, object); }
};
} // namespace SqPlus

// Calls a script function with an object as 'this' (by default: a root function with the root table).
// A failed call (missing, not callable, or an error the script does not catch) is the fatal error
// "exception: SquirrelError(_T("SquirrelFunction<> call failed"))".
template <class R = void>
class SquirrelFunction
{
public:
  explicit SquirrelFunction(const char *name) : object(SquirrelVM::GetRootTable()), func(object.GetValue(name)) {}
  SquirrelFunction(const SquirrelObject &this_obj, const char *name) : object(this_obj), func(this_obj.GetValue(name)) {}
  SquirrelFunction(const SquirrelObject &this_obj, const SquirrelObject &f) : object(this_obj), func(f) {}

  template <class... A>
  R operator()(const A &...args)
  {
    HSQUIRRELVM v = SquirrelVM::GetVMPtr();
    const SQInteger top = invoke(v, !std::is_void_v<R>, args...);
    if constexpr (!std::is_void_v<R>)
    {
      R result = SqPlus::GetResult<R>(v, -1);
      sq_settop(v, top);
      return result;
    }
    else
      sq_settop(v, top);
  }

  // The result as R, with held keeping the returned value: an instance the script keeps nowhere else
  // (a fresh one) lives, and its native pointer stays valid, as long as held does.
  template <class... A>
  R callHolding(SquirrelObject &held, const A &...args)
  {
    static_assert(!std::is_void_v<R>, "nothing to hold");
    HSQUIRRELVM v = SquirrelVM::GetVMPtr();
    const SQInteger top = invoke(v, true, args...);
    held.AttachToStackObject(-1);
    R result = SqPlus::GetResult<R>(v, -1);
    sq_settop(v, top);
    return result;
  }

private:
  SquirrelObject object, func;

  // The call with its result (when asked for) on top of the stack; the stack's top before it.
  template <class... A>
  SQInteger invoke(HSQUIRRELVM v, bool keep_result, const A &...args)
  {
    const SQInteger top = sq_gettop(v);
    sq_pushobject(v, func.GetObjectHandle());
    sq_pushobject(v, object.GetObjectHandle());
    (SqPlus::push_argument(v, args), ...);
    if (SQ_FAILED(sq_call(v, SQInteger(sizeof...(A)) + 1, keep_result, SQTrue)))
    {
      sq_settop(v, top);
      SqPlus::sq_plus_fatal("SquirrelFunction<> call failed");
    }
    return top;
  }
};

template <class T>
void SquirrelObject::SetValue(const char *key, const T &value)
{
  setSlot(value, [](HSQUIRRELVM v, const void *k) { sq_pushstring(v, static_cast<const char *>(k), -1); }, key);
}

template <class T>
void SquirrelObject::setSlot(const T &value, void (*push_key)(HSQUIRRELVM, const void *), const void *key)
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  sq_pushobject(v, obj);
  push_key(v, key);
  SqPlus::push_argument(v, value);
  SqPlus::new_slot_at_top(v);
}
