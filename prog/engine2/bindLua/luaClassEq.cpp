#include <bindLua/mvu_luaColorVector3.h>
#include <lua.hpp>

// The GUI's classes keep one object pointer in each userdata; two userdata of deleted objects
// (both null) are equal too.
static bool holds_pointer(lua_State *L, int index)
{
  return lua_type(L, index) == LUA_TUSERDATA && lua_objlen(L, index) >= sizeof(void *);
}

int lua_class_eq(lua_State *L)
{
  void *a = lua_touserdata(L, 1), *b = lua_touserdata(L, 2);
  bool same = a && a == b;
  if (!same && holds_pointer(L, 1) && holds_pointer(L, 2))
    same = *static_cast<void **>(a) == *static_cast<void **>(b);
  lua_pushboolean(L, same);
  return 1;
}
