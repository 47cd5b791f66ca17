// The one pattern that binds every native GUI class to Lua: a global class table, a metatable
// registered under the class name (with `__name` and `__parent`), a constructor, method closures
// that check `self`, `__index` (the class's first step, then the class table), `__newindex`,
// `__tostring`, `__eq` and `delete`. A Lua value is a userdata holding one pointer to the native
// object (as its family's root class); it holds no reference and owns nothing, GuiDistance aside.
//
// Lua 5.0 behaviour on Debian's Lua 5.1, decided here once for the GUI:
// - Numbers: every number crossing to Lua is pushed as (double)(float) and read back through
//   float (lua_gui_to_float, lua_gui_push_float). Integers read from Lua are truncated toward zero
//   with saturation to the int32 range, NaN giving 0 (lua_gui_to_int); "nearest" reads round
//   halves to even (lua_gui_to_nearest_int).
// - Errors end the program, even inside a script's pcall (the script system makes pcall and its
//   relatives let errors through). Native code never calls Lua unprotected: every native entry
//   into Lua (gui_lua_pcall) is a lua_pcall whose message handler runs the fatal path before the
//   stack unwinds, so no longjmp ever crosses a C++ frame of the dispatch. Tests switch on the
//   capture mode, in which the handler records the message instead and the entry answers failure.
//   Bound functions called by Lua raise with luaL_error and keep no C++ object with a destructor
//   alive across anything that can raise.
// - Class identity: 5.1's luaL_newmetatable keeps only name -> metatable, so the class of a value
//   is its metatable's `__name`, and the class check walks `__parent` names through the registry.
// - Libraries: states come from the script system with exactly base, table, io, os, string, math
//   and debug opened; `package` never is (it reads LUA_PATH/LUA_CPATH and loads native modules).
#pragma once
#include <lua.hpp>
#include <cstdint>

struct LuaGuiMethod
{
  const char *name;
  int (*call)(void *object, lua_State *L); // object: the family root pointer of the value
};

// The descriptor of one bound class; static, outliving every state it is registered in.
struct LuaGuiClass
{
  const char *name;
  const char *parent;               // "" for a root class
  void *(*construct)(lua_State *L); // a new object's root pointer; null: not constructible
  void (*destroy)(void *object);    // the deleting destructor; null: `delete` only clears the value
  const LuaGuiMethod *methods;      // ended by a null name; may be null
  // The first step of `__index` with the key at 1: values pushed (0: not answered here).
  int (*index)(void *object, lua_State *L);
  // Key at 1, value at 2: true when assigned; null refuses every key.
  bool (*newIndex)(void *object, lua_State *L);
  // Null: the unnamed text form "<%s (%X)>".
  const char *(*objectName)(void *object);
  // Plain functions put in the metatable under their names after `__parent` (operators, `__gc`).
  const luaL_Reg *metaEntries;
  // `__tostring` of a live value when set (GuiDistance: the empty string).
  const char *liveText;
};

template <class T, int (*F)(T &, lua_State *)>
int lua_gui_method(void *object, lua_State *L)
{
  return F(*static_cast<T *>(static_cast<typename T::LuaRoot *>(object)), L);
}

// Registers the class (its parent first); the stack is left as it was.
void lua_register_gui_class(lua_State *L, const LuaGuiClass &cls);
// The `delete` of every constructible class (its class upvalue): clears the value it is called
// through and destroys the object when the class has a destroy.
int lua_gui_class_delete(lua_State *L);

// A new userdata holding the root pointer with the metatable of the class name; nil for null.
void lua_gui_push_object(lua_State *L, void *object, const char *class_name);
template <class T>
void lua_gui_push(lua_State *L, T *object, const char *class_name)
{
  lua_gui_push_object(L, object ? static_cast<typename T::LuaRoot *>(object) : nullptr, class_name);
}

// The class check: nil gives null; a value of the class or of a class derived from it gives its
// pointer (null after `delete`); anything else raises "%s expected, got %s" for the index.
void *lua_to_class_object(lua_State *L, int index, const char *class_name);
template <class T>
T *lua_gui_check(lua_State *L, int index, const char *class_name)
{
  return static_cast<T *>(static_cast<typename T::LuaRoot *>(lua_to_class_object(L, index, class_name)));
}
// The block of a userdata whose class is or derives from the class; null otherwise. Raises nothing.
void **lua_find_class_udata(lua_State *L, int index, const char *class_name);

// Numbers as the float-number Lua gave them.
inline float lua_gui_to_float(lua_State *L, int index) { return float(lua_tonumber(L, index)); }
inline void lua_gui_push_float(lua_State *L, float value) { lua_pushnumber(L, value); }
int32_t gui_float_to_int(float value);
int32_t gui_float_to_nearest_int(float value);
inline int32_t lua_gui_to_int(lua_State *L, int index) { return gui_float_to_int(lua_gui_to_float(L, index)); }
inline int32_t lua_gui_to_nearest_int(lua_State *L, int index) { return gui_float_to_nearest_int(lua_gui_to_float(L, index)); }
// The argument at index when the call has that many, else nil: reads never leave the call frame.
inline bool lua_gui_has_arg(lua_State *L, int index) { return index >= 1 && index <= lua_gettop(L); }

// Calls the function below nargs arguments with nresults results. A Lua error runs the fatal path
// ("exception: LuaException(L, errcode)") before anything unwinds; in capture mode the message is
// recorded, the stack is left without the function and its arguments, and the answer is false.
bool gui_lua_pcall(lua_State *L, int nargs, int nresults);
// Test mode: Lua errors inside native entries are recorded instead of ending the program.
void set_gui_lua_error_capture(bool on);
// Messages recorded since capture was switched on.
int gui_lua_captured_error_count();
const char *gui_lua_captured_error(int i);
