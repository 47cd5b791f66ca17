// call_squirrel (Lua -> a function of the Squirrel root table) and call_gui_lua (Squirrel -> a
// global function of the game GUI's state). Only null, booleans, numbers and strings cross; each
// side leaves the other machine's stack as it found it.
#include "shop.h"
#include <console/mvu_console.h>
#include <debug/mvu_fatal.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <sqplus/mvu_sqplus.h>
#include <squirrel.h>
#include <lua.hpp>

namespace
{
// The bridges' fatal errors name the GUI module's unit, as its other errors do.
#define SHOP_FATAL(...) (set_fatal_location("gui/shop", __LINE__), fatal_error(__VA_ARGS__))

void push_lua_to_squirrel(lua_State *L, int index, HSQUIRRELVM v)
{
  switch (lua_type(L, index))
  {
    case LUA_TNIL: sq_pushnull(v); break;
    case LUA_TBOOLEAN: sq_pushbool(v, lua_toboolean(L, index) ? SQTrue : SQFalse); break;
    case LUA_TNUMBER: sq_pushfloat(v, float(lua_tonumber(L, index))); break;
    case LUA_TSTRING: sq_pushstring(v, lua_tostring(L, index), -1); break;
    default: SHOP_FATAL("Unsupported type %s", lua_typename(L, lua_type(L, index)));
  }
}

void push_squirrel_to_lua(HSQUIRRELVM v, SQInteger index, lua_State *L)
{
  const SQObjectType type = sq_gettype(v, index);
  switch (type)
  {
    case OT_NULL: lua_pushnil(L); break;
    case OT_BOOL:
    {
      SQBool b = SQFalse;
      sq_getbool(v, index, &b);
      lua_pushboolean(L, b ? 1 : 0);
      break;
    }
    case OT_INTEGER:
    {
      SQInteger i = 0;
      sq_getinteger(v, index, &i);
      lua_pushnumber(L, float(i));
      break;
    }
    case OT_FLOAT:
    {
      SQFloat f = 0;
      sq_getfloat(v, index, &f);
      lua_pushnumber(L, float(f));
      break;
    }
    case OT_STRING:
    {
      const SQChar *s = "";
      sq_getstring(v, index, &s);
      lua_pushstring(L, s);
      break;
    }
    default: SHOP_FATAL("Unsupported type %X", unsigned(type));
  }
}

// call_squirrel(name, wantResult, ...)
int call_squirrel(lua_State *L)
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  const char *name = lua_tostring(L, 1);
  const bool wantResult = lua_toboolean(L, 2);
  if (!v || !name)
    return 0;
  const SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  if (SQ_FAILED(sq_get(v, -2)) || sq_gettype(v, -1) == OT_NULL)
  {
    sq_settop(v, top);
    return 0;
  }
  sq_pushroottable(v);
  const int args = lua_gettop(L);
  for (int i = 3; i <= args; i++)
    push_lua_to_squirrel(L, i, v);
  const bool ok = SQ_SUCCEEDED(sq_call(v, args >= 3 ? args - 1 : 1, wantResult ? SQTrue : SQFalse, SQTrue));
  int results = 0;
  if (ok && wantResult)
  {
    push_squirrel_to_lua(v, -1, L);
    results = 1;
  }
  sq_settop(v, top);
  return results;
}
} // namespace

void register_call_squirrel(lua_State *L) { lua_register(L, "call_squirrel", call_squirrel); }

// call_gui_lua(name, wantResult, ...): no value for the Squirrel caller.
int32_t call_gui_lua_native(HSQUIRRELVM v)
{
  lua_State *L = shop_gui_scene().luaState;
  const SQChar *name = nullptr;
  if (sq_gettop(v) < 2 || SQ_FAILED(sq_getstring(v, 2, &name)))
    return 0;
  if (!L)
  {
    console::print("call_gui_lua(%s): no GUI script runs", name);
    return 0;
  }
  SQBool wantResult = SQFalse;
  sq_getbool(v, 3, &wantResult);
  const int luaTop = lua_gettop(L);
  lua_getglobal(L, name);
  if (lua_isnil(L, -1))
  {
    lua_settop(L, luaTop);
    return 0;
  }
  const SQInteger args = sq_gettop(v);
  for (SQInteger i = 4; i <= args; i++)
    push_squirrel_to_lua(v, i, L);
  gui_lua_pcall(L, args >= 4 ? int(args - 3) : 0, wantResult ? 1 : 0); // an error ends the program inside
  lua_settop(L, luaTop);
  return 0;
}
