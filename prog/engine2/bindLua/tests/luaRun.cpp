/*
 * Loads and runs a Lua chunk in protected mode and turns its results or its error into one string,
 * putting the stack back to its former height either way.
 */
#include "luaRun.h"

std::string run_lua_code(lua_State *L, const std::string &code)
{
  const int base = lua_gettop(L);
  if (luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, LUA_MULTRET, 0))
  {
    // An error value that is no string or number has no text, so "?" stands for it.
    std::string message = std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    lua_settop(L, base);
    return message;
  }
  std::string out;
  for (int i = base + 1; i <= lua_gettop(L); i++)
  {
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    out += (out.empty() ? "" : " ") + std::string(lua_tostring(L, -1));
    lua_pop(L, 1);
  }
  lua_settop(L, base);
  return out;
}
