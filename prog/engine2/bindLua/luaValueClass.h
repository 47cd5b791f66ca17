// What the value classes Color and Vector3 share: a userdata holds one pointer to a heap object it
// owns (null once deleted), the class is known by its registered metatable, channels are reached by
// index or by one-letter name, and the operators follow one set of operand rules.
//
// The functions here are called by Lua and may raise Lua errors (a longjmp): they keep no C++
// object with a destructor alive across a call that can raise.
#pragma once
#include "luaNumbers.h"
#include <cctype>

// T gives: name, channelCount, channelNames, channel(i), setChannel(i, value), pushToLua.
template <class T>
struct LuaValueClass
{
  // The userdata slot of a value of this class, live or deleted; null for anything else.
  static T **slot(lua_State *L, int index)
  {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_checkstack(L, 2))
      return nullptr;
    if (!lua_getmetatable(L, index))
      return nullptr;
    luaL_getmetatable(L, T::name);
    bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return same ? static_cast<T **>(lua_touserdata(L, index)) : nullptr;
  }

  static T *live(lua_State *L, int index)
  {
    T **s = slot(L, index);
    return s ? *s : nullptr;
  }

  static T &check(lua_State *L, int index)
  {
    T *obj = live(L, index);
    if (!obj)
      luaL_typerror(L, index, T::name);
    return *obj;
  }

  static T **checkSlot(lua_State *L, int index)
  {
    T **s = slot(L, index);
    if (!s)
      luaL_typerror(L, index, T::name);
    return s;
  }

  // The userdata exists before it takes the object, so a failed allocation leaks nothing.
  static void push(lua_State *L, T *obj)
  {
    if (!obj)
    {
      lua_pushnil(L);
      return;
    }
    T **s = static_cast<T **>(lua_newuserdata(L, sizeof(T *)));
    *s = nullptr;
    luaL_getmetatable(L, T::name);
    lua_setmetatable(L, -2);
    *s = obj;
  }

  static void pushNew(lua_State *L, const typename T::Value &value) { push(L, new T(value)); }

  // `delete` and `__gc`: whichever comes first destroys the object.
  static int remove(lua_State *L)
  {
    T **s = checkSlot(L, 1);
    T *obj = *s;
    *s = nullptr;
    delete obj;
    return 0;
  }

  // The channel a key names (1-based), or 0 for a key that is no channel name.
  static int channelOf(lua_State *L, int key)
  {
    if (lua_isnumber(L, key))
    {
      int32_t i = float_to_int_trunc(lua_to_float(L, key));
      if (i < 1 || i > T::channelCount)
        luaL_error(L, "%s - invalid index: %d", T::name, int(i));
      return i;
    }
    const char *text = lua_tostring(L, key);
    if (text && text[0] && !text[1])
      for (int i = 0; i < T::channelCount; i++)
        if (std::tolower(static_cast<unsigned char>(text[0])) == T::channelNames[i])
          return i + 1;
    return 0;
  }

  static int index(lua_State *L)
  {
    T &obj = check(L, 1);
    if (int ch = channelOf(L, 2))
    {
      lua_push_float(L, obj.channel(ch - 1));
      return 1;
    }
    lua_getglobal(L, T::name);
    lua_pushvalue(L, 2);
    lua_gettable(L, -2);
    if (lua_isnil(L, -1))
      luaL_error(L, "field or method '%s' in class '%s' does not exist!", lua_tostring(L, 2), T::name);
    return 1;
  }

  static int newIndex(lua_State *L)
  {
    T &obj = check(L, 1);
    int ch = channelOf(L, 2);
    if (!ch)
      luaL_error(L, "can't set '%s' to class '%s'!", lua_tostring(L, 2), T::name);
    obj.setChannel(ch - 1, lua_to_float(L, 3));
    return 0;
  }

  // `__add`, `__sub`: a nil operand gives no result (false here); otherwise both must be live.
  static bool pairOperands(lua_State *L, T *&a, T *&b)
  {
    if (lua_isnil(L, 1) || lua_isnil(L, 2))
      return false;
    a = &check(L, 1);
    b = &check(L, 2);
    return true;
  }

  // `__mul`, `__div`: a live first operand, then a live object (b set) or a number (k set).
  static bool scaleOperands(lua_State *L, T *&a, T *&b, float &k)
  {
    if (lua_isnil(L, 1))
      return false;
    a = &check(L, 1);
    b = nullptr;
    int t = lua_type(L, 2);
    if (t == LUA_TUSERDATA || t == LUA_TLIGHTUSERDATA)
      b = &check(L, 2);
    else if (lua_isnumber(L, 2))
      k = lua_to_float(L, 2);
    else
      luaL_error(L, "arg #2 must be %s or number!", T::name);
    return true;
  }

  // The constructor's argument count, after the class table (or object) it is called on.
  static int constructorArgs(lua_State *L) { return lua_gettop(L) - 1; }

  // A one-argument constructor copies a live object; nil gives the default value.
  static typename T::Value copyArgument(lua_State *L, const typename T::Value &fallback)
  {
    return lua_isnil(L, 2) ? fallback : check(L, 2).value;
  }

  static void registerClass(lua_State *L, const luaL_Reg *methods, const luaL_Reg *metamethods, lua_CFunction constructor)
  {
    int top = lua_gettop(L);
    lua_newtable(L);
    int methodTable = lua_gettop(L);
    for (const luaL_Reg *r = methods; r->name; r++)
      set_function(L, methodTable, r->name, r->func);
    set_function(L, methodTable, "new", constructor);
    lua_pushvalue(L, methodTable);
    lua_setglobal(L, T::name);

    luaL_newmetatable(L, T::name);
    int meta = lua_gettop(L);
    for (const luaL_Reg *r = metamethods; r->name; r++)
      set_function(L, meta, r->name, r->func);
    set_function(L, meta, "__gc", remove);
    set_function(L, meta, "__index", index);
    set_function(L, meta, "__newindex", newIndex);
    lua_pushvalue(L, methodTable);
    lua_setfield(L, meta, "__metatable");

    lua_newtable(L);
    set_function(L, lua_gettop(L), "__call", constructor);
    lua_setmetatable(L, methodTable);
    lua_settop(L, top);
  }

private:
  static void set_function(lua_State *L, int table, const char *name, lua_CFunction f)
  {
    lua_pushcfunction(L, f);
    lua_setfield(L, table, name);
  }
};
