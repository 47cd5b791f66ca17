// The accessor base: lookup by name, data-block loading and the Lua side (field reads and writes,
// the five accessor functions). Lua-side functions may raise: no C++ object with a destructor is
// alive across a call that can raise.
#include <guiLua/mvu_propertiesAccess.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <bindLua/mvu_luaColorVector3.h>
#include <dataBlock/mvu_dataBlock.h>
#include <cstring>

// Gives scripts and data blocks access to an object's properties by name. getPropIndex turns a
// name into an index, with -1 for a null or unknown one, and the typed getters and setters work on
// that index. Lua reads enter through luaIndex, which tries the properties before the accessor
// functions; writes enter through luaNewIndex. The accessor functions find their object again
// through its "__properties" field, by way of lua_get_properties_access.
int PropertiesAccess::getPropIndex(const char *name)
{
  if (!name)
    return -1;
  for (int i = 0, n = getPropCount(); i < n; i++)
    if (const char *p = getPropName(i))
      if (p[0] == name[0] && strcmp(p, name) == 0)
        return i;
  return -1;
}

// The parameter's type in the block picks the setter, not the property's own type: an integer
// written for a real property goes to setInt. Unknown names are skipped and a setter's refusal is
// ignored. Sub-blocks are loaded after all the parameters.
void PropertiesAccess::loadFromBlk(const DataBlock &blk)
{
  for (int i = 0; i < blk.paramCount(); i++)
  {
    int index = getPropIndex(blk.getParamName(i));
    if (index < 0)
      continue;
    switch (blk.getParamType(i))
    {
      case DataBlock::TYPE_STRING: setText(index, blk.getStr(i)); break;
      case DataBlock::TYPE_INT: setInt(index, blk.getInt(i)); break;
      case DataBlock::TYPE_REAL: setReal(index, blk.getReal(i)); break;
      case DataBlock::TYPE_POINT3: setPoint3(index, blk.getPoint3(i)); break;
      case DataBlock::TYPE_BOOL: setBool(index, blk.getBool(i)); break;
      case DataBlock::TYPE_E3DCOLOR: setColor(index, blk.getColor(i)); break;
      default: break;
    }
  }
  for (int i = 0; i < blk.blockCount(); i++)
    loadSubBlock(*blk.getBlock(i));
}

bool PropertiesAccess::loadSubBlock(const DataBlock &blk)
{
  int index = getPropIndex(blk.getBlockName());
  if (index < 0 || getPropType(index) != PROPTYPE_SUBPROP)
    return false;
  PropertiesAccess *sub = getSubProp(index);
  if (!sub)
    return false;
  sub->loadFromBlk(blk);
  return true;
}

// Takes a reference for the value given to Lua, so the object outlives an owner that lets go of
// it.
void PropertiesAccess::pushToLua(lua_State *L)
{
  addRef();
  lua_gui_push(L, this, "PropertiesAccess");
}

// Detaches before dropping the reference, as delRef may destroy the object. A script may still
// hold it; accessor_argument then raises an error for a detached accessor.
void PropertiesAccess::releaseOwned(PropertiesAccess *&owned)
{
  if (!owned)
    return;
  owned->detach();
  owned->delRef();
  owned = nullptr;
}

// Calls make only while the slot is empty and keeps one reference, the one releaseOwned gives
// back. make must not return null.
PropertiesAccess *PropertiesAccess::cached(PropertiesAccess *&slot, PropertiesAccess *(*make)(void *), void *of)
{
  if (!slot)
  {
    slot = make(of);
    slot->addRef();
  }
  return slot;
}

// A number key is looked up by its text, 3 as "3"; a key that is neither string nor number gives
// -1.
int PropertiesAccess::luaKeyIndex(lua_State *L) { return getPropIndex(lua_tostring(L, 1)); }

namespace
{
// The accessor behind the first argument's "__properties", or a Lua error: the functions below
// never touch a missing accessor.
PropertiesAccess &accessor_argument(lua_State *L)
{
  PropertiesAccess *pa = lua_get_properties_access(L, 1);
  if (!pa || pa->isDetached())
    luaL_error(L, "object with properties expected");
  // Reached only with a usable accessor, since luaL_error does not return.
  return *pa;
}

// 1-based index argument, taken to the nearest integer.
int index_argument(lua_State *L) { return lua_gui_to_nearest_int(L, 2) - 1; }

int lua_pa_is_array(lua_State *L)
{
  lua_pushboolean(L, accessor_argument(L).isArray());
  return 1;
}

int lua_pa_subprop_is_array(lua_State *L)
{
  PropertiesAccess &pa = accessor_argument(L);
  int i = index_argument(L);
  PropertiesAccess *sub = pa.getPropType(i) == PROPTYPE_SUBPROP ? pa.getSubProp(i) : nullptr;
  lua_pushboolean(L, sub && sub->isArray());
  return 1;
}

int lua_pa_get_prop_count(lua_State *L)
{
  lua_gui_push_float(L, float(accessor_argument(L).getPropCount()));
  return 1;
}

int lua_pa_get_prop_name(lua_State *L)
{
  PropertiesAccess &pa = accessor_argument(L);
  const char *name = pa.getPropName(index_argument(L));
  if (name)
    lua_pushstring(L, name);
  else
    lua_pushnil(L);
  return 1;
}

int lua_pa_get_prop_type(lua_State *L)
{
  PropertiesAccess &pa = accessor_argument(L);
  lua_gui_push_float(L, float(pa.getPropType(index_argument(L))));
  return 1;
}

const luaL_Reg accessor_functions[] = {{"isArray", lua_pa_is_array}, {"subpropIsArray", lua_pa_subprop_is_array},
  {"getPropCount", lua_pa_get_prop_count}, {"getPropName", lua_pa_get_prop_name}, {"getPropType", lua_pa_get_prop_type},
  {nullptr, nullptr}};

// Pushes exactly one value in every case, because luaIndex reports one result. Types without a
// case of their own are treated as sub-properties, with nil when there is none.
void push_value(lua_State *L, PropertiesAccess &pa, int i)
{
  switch (pa.getPropType(i))
  {
    case PROPTYPE_BOOL: lua_pushboolean(L, pa.getBool(i)); break;
    case PROPTYPE_INT: lua_gui_push_float(L, float(pa.getInt(i))); break;
    case PROPTYPE_REAL: lua_gui_push_float(L, pa.getReal(i)); break;
    case PROPTYPE_POINT3: lua_push_vector3(L, pa.getPoint3(i)); break;
    case PROPTYPE_E3DCOLOR: lua_push_color(L, pa.getColor(i)); break;
    case PROPTYPE_TEXT: lua_pushstring(L, pa.getText(i)); break;
    default:
      if (PropertiesAccess *sub = pa.getSubProp(i))
        sub->pushObject(L);
      else
        lua_pushnil(L);
      break;
  }
}
} // namespace

// Returns how many values were pushed; 0 lets the lookup go on. A property named like an accessor
// function hides that function.
int PropertiesAccess::luaIndex(lua_State *L)
{
  int i = luaKeyIndex(L);
  if (i >= 0 && getPropType(i) != PROPTYPE_NONE)
  {
    push_value(L, *this, i);
    return 1;
  }
  return luaAccessorKey(L);
}

// The first-letter test must cover every name handled below: '_' for "__properties", 'i', 's' and
// 'g' for accessor_functions. A new function starting with another letter is not found until its
// letter is added.
int PropertiesAccess::luaAccessorKey(lua_State *L)
{
  const char *key = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
  // Method names go on to the class table: a cheap first test keeps them fast.
  if (!key || (key[0] != '_' && key[0] != 'i' && key[0] != 's' && key[0] != 'g'))
    return 0;
  if (strcmp(key, "__properties") == 0)
  {
    pushToLua(L);
    return 1;
  }
  for (const luaL_Reg *f = accessor_functions; f->name; f++)
    if (f->name[0] == key[0] && strcmp(key, f->name) == 0)
    {
      lua_pushcfunction(L, f->func);
      return 1;
    }
  return 0;
}

// Expects the key at 1 and the value at 2. False means the name is no property here. A setter that
// refuses, or a sub-property, which has no case, ends in the read-only error.
bool PropertiesAccess::luaNewIndex(lua_State *L)
{
  int i = luaKeyIndex(L);
  int type = i >= 0 ? getPropType(i) : PROPTYPE_NONE;
  if (type == PROPTYPE_NONE)
    return false;
  bool done = false;
  switch (type)
  {
    // By Lua's rules only nil and false are false, so assigning 0 sets true.
    case PROPTYPE_BOOL: done = setBool(i, lua_toboolean(L, 2)); break;
    case PROPTYPE_INT: done = setInt(i, lua_gui_to_int(L, 2)); break;
    case PROPTYPE_REAL: done = setReal(i, lua_gui_to_float(L, 2)); break;
    case PROPTYPE_POINT3:
    {
      Point3 p;
      lua_get_vector3(p, L, 2);
      done = setPoint3(i, p);
      break;
    }
    case PROPTYPE_E3DCOLOR:
    {
      E3DCOLOR c;
      lua_get_color(c, L, 2);
      done = setColor(i, c);
      break;
    }
    case PROPTYPE_TEXT:
    {
      const char *text = lua_tostring(L, 2);
      done = setText(i, text ? text : "");
      break;
    }
    default: break;
  }
  if (!done)
  {
    const char *key = lua_tostring(L, 1);
    luaL_error(L, "cannot assign read-only property '%s'", key ? key : "");
  }
  return true;
}

// Gives null for a value that is neither userdata nor table or has no "__properties", but raises
// an error when that field holds something else. The accessor is popped before returning, so a
// caller that keeps the pointer needs its own reference.
PropertiesAccess *lua_get_properties_access(lua_State *L, int index)
{
  if (lua_type(L, index) != LUA_TUSERDATA && lua_type(L, index) != LUA_TTABLE)
    return nullptr;
  lua_getfield(L, index, "__properties");
  if (lua_isnil(L, -1))
  {
    lua_pop(L, 1);
    return nullptr;
  }
  void **slot = lua_find_class_udata(L, -1, "PropertiesAccess");
  if (!slot)
    luaL_typerror(L, index, "PropertiesAccess");
  lua_pop(L, 1);
  // The slot holds an untyped pointer to the LuaRoot base, so it must be cast back to that type
  // first; going straight to PropertiesAccess could give a wrong address.
  return static_cast<PropertiesAccess *>(static_cast<PropertiesAccess::LuaRoot *>(*slot));
}
