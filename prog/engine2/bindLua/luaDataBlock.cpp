#include <bindLua/mvu_luaDataBlock.h>
#include <bindLua/mvu_luaColorVector3.h>
#include "luaNumbers.h"
#include <dataBlock/mvu_dataBlock.h>
#include <cstdio>

// Pushes the parameter's value; false (nothing pushed) for a type that has no Lua form.
static bool push_param_value(lua_State *L, const DataBlock &block, int i)
{
  switch (block.getParamType(i))
  {
    case DataBlock::TYPE_STRING: lua_pushstring(L, block.getStr(i)); return true;
    case DataBlock::TYPE_INT: lua_push_float(L, float(block.getInt(i))); return true;
    case DataBlock::TYPE_REAL: lua_push_float(L, block.getReal(i)); return true;
    case DataBlock::TYPE_POINT3: lua_push_vector3(L, block.getPoint3(i)); return true;
    case DataBlock::TYPE_BOOL: lua_pushboolean(L, block.getBool(i)); return true;
    case DataBlock::TYPE_E3DCOLOR: lua_push_color(L, block.getColor(i)); return true;
    default: return false;
  }
}

// Later entries overwrite earlier ones of the same name: the last parameter wins, and a sub-block
// wins over parameters.
bool lua_push_datablock_table(lua_State *L, const DataBlock &block)
{
  luaL_checkstack(L, 3, "lua_push_datablock_table");
  lua_newtable(L);
  bool converted = true;
  for (int i = 0; i < block.paramCount(); i++)
  {
    lua_pushstring(L, block.getParamName(i));
    if (!push_param_value(L, block, i))
    {
      lua_pop(L, 1);
      converted = false;
      continue;
    }
    lua_settable(L, -3);
  }
  for (int i = 0; i < block.blockCount(); i++)
    if (const DataBlock *sub = block.getBlock(i))
    {
      lua_pushstring(L, sub->getBlockName());
      converted = lua_push_datablock_table(L, *sub) && converted;
      lua_settable(L, -3);
    }
  return converted;
}

static bool is_name_char(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

static bool is_valid_name(const char *name)
{
  for (; *name; name++)
    if (!is_name_char(*name))
      return false;
  return true;
}

// Stores the value on top under the name; false for a value that has no block form.
static bool store_value(DataBlock &block, lua_State *L, const char *name)
{
  if (lua_is_color(L, -1))
  {
    E3DCOLOR c;
    lua_get_color(c, L, -1);
    block.setColor(name, c);
    return true;
  }
  if (lua_is_vector3(L, -1))
  {
    Point3 p;
    lua_get_vector3(p, L, -1);
    block.setPoint3(name, p);
    return true;
  }
  switch (lua_type(L, -1))
  {
    case LUA_TNUMBER: block.setReal(name, lua_to_float(L, -1)); return true;
    case LUA_TSTRING: block.setStr(name, lua_tostring(L, -1)); return true;
    case LUA_TBOOLEAN: block.setBool(name, lua_toboolean(L, -1)); return true;
    case LUA_TTABLE: return create_datablock_from_lua_table(*block.addBlock(name), L, lua_gettop(L));
    default: return false;
  }
}

bool create_datablock_from_lua_table(DataBlock &block, lua_State *L, int index)
{
  if (index < 0 && index > LUA_REGISTRYINDEX)
    index += lua_gettop(L) + 1;
  if (!lua_istable(L, index))
    return false;
  luaL_checkstack(L, 2, "create_datablock_from_lua_table");
  bool used = true;
  lua_pushnil(L);
  while (lua_next(L, index))
  {
    // A number key is written as the library writes numbers, without touching the key itself.
    char number[32];
    const char *name = nullptr;
    if (lua_type(L, -2) == LUA_TSTRING)
      name = lua_tostring(L, -2);
    else if (lua_type(L, -2) == LUA_TNUMBER)
    {
      std::snprintf(number, sizeof(number), LUA_NUMBER_FMT, double(lua_to_float(L, -2)));
      name = number;
    }
    if (name)
      used = is_valid_name(name) && store_value(block, L, name) && used;
    lua_pop(L, 1);
  }
  return used;
}
