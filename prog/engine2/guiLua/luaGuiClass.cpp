// The binding pattern. Every function here is called by Lua and may raise (a longjmp): no C++
// object with a destructor is alive across a call that can raise.
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <bindLua/mvu_luaColorVector3.h>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

static int absolute(lua_State *L, int index) { return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1; }

void **lua_find_class_udata(lua_State *L, int index, const char *class_name)
{
  index = absolute(L, index);
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(void *) || !lua_getmetatable(L, index))
    return nullptr;
  int top = lua_gettop(L) - 1;
  // Only a metatable registered under its own `__name` makes a class.
  lua_getfield(L, -1, "__name");
  bool found = false;
  if (lua_isstring(L, -1))
  {
    luaL_getmetatable(L, lua_tostring(L, -1));
    bool registered = lua_rawequal(L, -1, top + 1);
    lua_pop(L, 1);
    while (registered && lua_isstring(L, -1) && *lua_tostring(L, -1))
    {
      if (strcmp(lua_tostring(L, -1), class_name) == 0)
      {
        found = true;
        break;
      }
      luaL_getmetatable(L, lua_tostring(L, -1));
      if (!lua_istable(L, -1))
        break;
      lua_getfield(L, -1, "__parent");
      lua_replace(L, -3);
      lua_pop(L, 1);
    }
  }
  lua_settop(L, top);
  return found ? static_cast<void **>(lua_touserdata(L, index)) : nullptr;
}

// The block of a value of the class; null for nil; raises for anything else.
static void **check_slot(lua_State *L, int index, const char *class_name)
{
  if (lua_isnil(L, index))
    return nullptr;
  void **slot = lua_find_class_udata(L, index, class_name);
  if (!slot)
    luaL_typerror(L, index, class_name);
  return slot;
}

void *lua_to_class_object(lua_State *L, int index, const char *class_name)
{
  void **slot = check_slot(L, index, class_name);
  return slot ? *slot : nullptr;
}

void lua_gui_push_object(lua_State *L, void *object, const char *class_name)
{
  if (!object)
  {
    lua_pushnil(L);
    return;
  }
  void **slot = static_cast<void **>(lua_newuserdata(L, sizeof(void *)));
  *slot = object;
  luaL_getmetatable(L, class_name);
  lua_setmetatable(L, -2);
}

static const LuaGuiClass &upvalue_class(lua_State *L, int n) { return *static_cast<const LuaGuiClass *>(lua_touserdata(L, lua_upvalueindex(n))); }

// The class check of argument 1 with the class's own metatable (upvalue n) tried first.
static void *self_of(lua_State *L, const LuaGuiClass &c, int meta_upvalue)
{
  if (lua_getmetatable(L, 1))
  {
    bool same = lua_rawequal(L, -1, lua_upvalueindex(meta_upvalue));
    lua_pop(L, 1);
    if (same)
      return *static_cast<void **>(lua_touserdata(L, 1));
  }
  return lua_to_class_object(L, 1, c.name);
}

// Upvalues: the method record, the class, its metatable. The class's own values pass on the
// metatable alone; a value without an object (nil, or after `delete`) never reaches native code.
static int lua_gui_class_call_method(lua_State *L)
{
  const LuaGuiMethod &m = *static_cast<const LuaGuiMethod *>(lua_touserdata(L, lua_upvalueindex(1)));
  void *object = nullptr;
  if (lua_getmetatable(L, 1))
  {
    if (lua_rawequal(L, -1, lua_upvalueindex(3)))
      object = *static_cast<void **>(lua_touserdata(L, 1));
    lua_pop(L, 1);
  }
  if (!object)
  {
    const LuaGuiClass &c = upvalue_class(L, 2);
    object = lua_to_class_object(L, 1, c.name);
    if (!object)
      luaL_error(L, "%s of class '%s' used without an object", m.name, c.name);
  }
  lua_remove(L, 1);
  return m.call(object, L);
}

static int lua_gui_class_new(lua_State *L)
{
  const LuaGuiClass &c = upvalue_class(L, 1);
  lua_remove(L, 1);
  lua_gui_push_object(L, c.construct(L), c.name);
  return 1;
}

static const char *key_text(lua_State *L)
{
  const char *key = lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER ? lua_tostring(L, 1) : nullptr;
  return key ? key : "";
}

// Raises the message with the position of the function `level` steps up the stack.
static int raise_at(lua_State *L, int level, const char *fmt, const char *a, const char *b)
{
  luaL_where(L, level);
  lua_pushfstring(L, fmt, a, b);
  lua_concat(L, 2);
  return lua_error(L);
}

// Upvalues: the class, its metatable, its name; with the method cache also the class table as
// registered and, for a class with a first step, the cache's table of known keys. `learn`: whether
// a string key sent to the class table joins the known keys.
static int class_index_native(lua_State *L, bool learn)
{
  const LuaGuiClass &c = upvalue_class(L, 1);
  void *object = c.index ? self_of(L, c, 2) : nullptr;
  lua_remove(L, 1);
  if (object)
    if (int pushed = c.index(object, L))
      return pushed;
  // The class table as the global holds it now; the key as its text.
  lua_pushvalue(L, lua_upvalueindex(3));
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (lua_istable(L, -1))
  {
    if (lua_type(L, 1) == LUA_TSTRING)
      lua_pushvalue(L, 1);
    else
      lua_pushstring(L, key_text(L));
    lua_gettable(L, -2);
  }
  if (lua_isnil(L, -1))
    return raise_at(L, 1, "field or method '%s' in class '%s' does not exist!", key_text(L), c.name);
  // The class check passed and the first step (asked of an object) did not answer: no object of
  // the class answers this key, so the cache may send it to the class table from now on.
  if (learn && lua_type(L, 1) == LUA_TSTRING && object)
  {
    lua_pushvalue(L, 1);
    lua_pushboolean(L, 1);
    lua_rawset(L, lua_upvalueindex(5));
  }
  return 1;
}

static int lua_gui_class_index(lua_State *L) { return class_index_native(L, false); }

// The method cache: a string key is read from the class table straight away while the global
// holds the table it held at registration and, for a class with a first step, once the native
// step has sent that key there; every other read takes the native step (which raises the errors).
template <bool firstStep>
static int class_index_cached(lua_State *L)
{
  // The known keys are strings: with a first step they decide alone.
  if (firstStep || lua_type(L, 2) == LUA_TSTRING)
  {
    lua_pushvalue(L, lua_upvalueindex(3));
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_rawequal(L, 3, lua_upvalueindex(4)))
    {
      if (firstStep)
      {
        lua_pushvalue(L, 2);
        lua_rawget(L, lua_upvalueindex(5));
      }
      if (!firstStep || lua_toboolean(L, 4))
      {
        lua_pushvalue(L, 2);
        lua_gettable(L, 3);
        if (!lua_isnil(L, -1))
          return 1;
      }
    }
    lua_settop(L, 2);
  }
  return class_index_native(L, firstStep);
}

static int lua_gui_class_newindex(lua_State *L)
{
  const LuaGuiClass &c = upvalue_class(L, 1);
  void *object = self_of(L, c, 2);
  lua_remove(L, 1);
  if (object && c.newIndex && c.newIndex(object, L))
    return 0;
  return luaL_error(L, "can't set '%s' in class '%s'!", key_text(L), c.name);
}

static int lua_gui_class_tostring(lua_State *L)
{
  const LuaGuiClass &c = upvalue_class(L, 1);
  void **slot = check_slot(L, 1, c.name);
  void *object = slot ? *slot : nullptr;
  if (!object)
    lua_pushfstring(L, "<%s (NULL)>", c.name);
  else if (c.liveText)
    lua_pushstring(L, c.liveText);
  else
  {
    char address[2 * sizeof(uintptr_t) + 1];
    snprintf(address, sizeof(address), "%" PRIXPTR, uintptr_t(object));
    if (c.objectName)
      lua_pushfstring(L, "<%s (%s) '%s'>", c.name, address, c.objectName(object));
    else
      lua_pushfstring(L, "<%s (%s)>", c.name, address);
  }
  return 1;
}

// `delete` clears only the value it is called through.
int lua_gui_class_delete(lua_State *L)
{
  const LuaGuiClass &c = upvalue_class(L, 1);
  void **slot = lua_find_class_udata(L, 1, c.name);
  if (!slot)
    luaL_typerror(L, 1, c.name);
  void *object = *slot;
  *slot = nullptr;
  lua_remove(L, 1);
  if (object && c.destroy)
    c.destroy(object);
  return 0;
}

static void copy_entries(lua_State *L, int from, int to)
{
  lua_pushnil(L);
  while (lua_next(L, from))
  {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, to);
  }
}

// Up to two light userdata upvalues, then the class metatable (at index meta) as the last one.
static void set_closure(lua_State *L, int table, const char *name, lua_CFunction f, int meta, const void *up1, const void *up2 = nullptr)
{
  lua_pushlightuserdata(L, const_cast<void *>(up1));
  if (up2)
    lua_pushlightuserdata(L, const_cast<void *>(up2));
  lua_pushvalue(L, meta);
  lua_pushcclosure(L, f, up2 ? 3 : 2);
  lua_setfield(L, table, name);
}

// Whether every object of a class answers the same keys in the first step of `__index`: none, or
// the property accessors of nodes and visuals, whose names are their class's (a class that adds
// properties is bound and pushes its objects under its own name).
static bool answers_fixed_by_class(const LuaGuiClass &c)
{
  return !c.index || c.index == lua_gui_node_index || c.index == lua_gui_visual_index;
}

// The class's `__index`: the native step, behind the method cache where the class allows it.
static void push_index(lua_State *L, const LuaGuiClass &c, int meta, int class_table)
{
  lua_pushlightuserdata(L, const_cast<LuaGuiClass *>(&c));
  lua_pushvalue(L, meta);
  lua_pushstring(L, c.name);
  if (!answers_fixed_by_class(c))
  {
    lua_pushcclosure(L, lua_gui_class_index, 3);
    return;
  }
  lua_pushvalue(L, class_table);
  if (!c.index)
  {
    lua_pushcclosure(L, class_index_cached<false>, 4);
    return;
  }
  lua_newtable(L);
  lua_pushcclosure(L, class_index_cached<true>, 5);
}

void lua_register_gui_class(lua_State *L, const LuaGuiClass &c)
{
  int top = lua_gettop(L);
  lua_newtable(L);
  const int classTable = top + 1;
  lua_pushvalue(L, classTable);
  lua_setglobal(L, c.name);
  luaL_newmetatable(L, c.name);
  const int meta = top + 2;
  if (*c.parent)
  {
    lua_getglobal(L, c.parent);
    if (lua_istable(L, -1))
      copy_entries(L, lua_gettop(L), classTable);
    luaL_getmetatable(L, c.parent);
    if (lua_istable(L, -1))
      copy_entries(L, lua_gettop(L), meta);
    lua_settop(L, meta);
  }
  lua_pushvalue(L, classTable);
  lua_setfield(L, meta, "__metatable");
  // A function value of its own per registration: Lua compares only values of one class.
  lua_pushcfunction(L, lua_class_eq);
  lua_setfield(L, meta, "__eq");
  push_index(L, c, meta, classTable);
  lua_setfield(L, meta, "__index");
  set_closure(L, meta, "__newindex", lua_gui_class_newindex, meta, &c);
  set_closure(L, meta, "__tostring", lua_gui_class_tostring, meta, &c);
  lua_pushstring(L, c.name);
  lua_setfield(L, meta, "__name");
  lua_pushstring(L, c.parent);
  lua_setfield(L, meta, "__parent");
  for (const luaL_Reg *r = c.metaEntries; r && r->name; r++)
  {
    lua_pushcfunction(L, r->func);
    lua_setfield(L, meta, r->name);
  }
  if (c.construct)
  {
    lua_newtable(L);
    set_closure(L, lua_gettop(L), "__call", lua_gui_class_new, meta, &c);
    lua_getfield(L, -1, "__call");
    lua_setfield(L, classTable, "new");
    lua_setmetatable(L, classTable);
    set_closure(L, classTable, "delete", lua_gui_class_delete, meta, &c);
  }
  for (const LuaGuiMethod *m = c.methods; m && m->name; m++)
    set_closure(L, classTable, m->name, lua_gui_class_call_method, meta, m, &c);
  lua_settop(L, top);
}

int32_t gui_float_to_int(float value)
{
  if (std::isnan(value))
    return 0;
  if (value >= 2147483648.0f)
    return INT32_MAX;
  if (value <= -2147483648.0f)
    return INT32_MIN;
  return int32_t(value);
}

int32_t gui_float_to_nearest_int(float value) { return gui_float_to_int(std::nearbyint(value)); }
