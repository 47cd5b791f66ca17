// The Lua value class GuiDistance: its values own their objects (`delete` or `__gc`), and the
// operators make new ones. Functions called by Lua allocate only after everything that can raise.
#include <guiLua/mvu_guiRect.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <cstring>

// Every distance that reaches Lua is a copy of its own, owned by the value.
void GuiDistance::pushToLua(lua_State *L) { lua_gui_push(L, new GuiDistance(*this), "GuiDistance"); }

namespace
{
// The order must match the pointer table in terms(), since new_distance reads a value by this
// index and stores it by the other.
const char *const term_keys[] = {"pixels", "fontWidth", "fontHeight", "screenWidth", "screenHeight", "parentWidth", "parentHeight"};

// Lets the fields be walked by number; i must stay within 0 to 6.
float *terms(GuiDistance &d, int i)
{
  float *t[] = {&d.pixels, &d.fontWidth, &d.fontHeight, &d.screenWidth, &d.screenHeight, &d.parentWidth, &d.parentHeight};
  return t[i];
}

void *new_distance(lua_State *L)
{
  // lua_gui_class_new has already taken the first value off the stack, so the script's table is
  // argument 1.
  int args = lua_gettop(L);
  if (args > 1)
    luaL_error(L, "expected single table or no arguments in GuiDistance constructor");
  // Terms start at 0 and only numeric entries replace them: {pixels = 4, screenWidth = 0.5} gives
  // 4, 0, 0, 0.5, 0, 0, 0. With a plain array, an error raised while the table is read leaves no
  // object behind.
  float values[7] = {};
  if (args == 1)
  {
    if (!lua_istable(L, 1))
      luaL_error(L, "expected table in GuiDistance constructor");
    for (int i = 0; i < 7; i++)
    {
      lua_getfield(L, 1, term_keys[i]);
      if (lua_isnumber(L, -1))
        values[i] = lua_gui_to_float(L, -1);
      lua_pop(L, 1);
    }
  }
  GuiDistance *d = new GuiDistance;
  for (int i = 0; i < 7; i++)
    *terms(*d, i) = values[i];
  return d;
}

void destroy_distance(void *d) { delete static_cast<GuiDistance *>(d); }

int lua_gui_distance_gc(lua_State *L)
{
  if (void **slot = lua_find_class_udata(L, 1, "GuiDistance"))
  {
    // After `delete` the slot is null already, and deleting null does nothing, so the object is
    // freed once.
    void *d = *slot;
    *slot = nullptr;
    destroy_distance(d);
  }
  return 0;
}

GuiDistance *operand(lua_State *L, int i) { return lua_gui_check<GuiDistance>(L, i, "GuiDistance"); }

// Builds a new distance term by term. op gets the value from a and the term's number, so it can
// fetch the matching term of a second operand. a is only read; the const_cast is there because
// terms() takes a non-const reference.
template <class Op>
int push_combined(lua_State *L, const GuiDistance &a, Op op)
{
  GuiDistance *r = new GuiDistance;
  for (int i = 0; i < 7; i++)
    *terms(*r, i) = op(*terms(const_cast<GuiDistance &>(a), i), i);
  lua_gui_push(L, r, "GuiDistance");
  return 1;
}

int distance_add(lua_State *L)
{
  GuiDistance *a = operand(L, 1), *b = operand(L, 2);
  // With a null operand no result is returned, which Lua turns into nil for the expression.
  if (!a || !b)
    return 0;
  return push_combined(L, *a, [b](float v, int i) { return v + *terms(*b, i); });
}

int distance_sub(lua_State *L)
{
  GuiDistance *a = operand(L, 1), *b = operand(L, 2);
  if (!a || !b)
    return 0;
  return push_combined(L, *a, [b](float v, int i) { return v - *terms(*b, i); });
}

int distance_mul(lua_State *L)
{
  GuiDistance *a = operand(L, 1);
  // Looked up without raising, because a number is allowed here too. A distance multiplies term by
  // term, a number scales all terms: pixels 10 and fontWidth 2 times 1.5 give 15 and 3.
  void **slot = lua_find_class_udata(L, 2, "GuiDistance");
  GuiDistance *b = slot ? static_cast<GuiDistance *>(*slot) : nullptr;
  float k = 0;
  if (!b)
  {
    if (!lua_isnumber(L, 2))
      luaL_error(L, "arg #2 must be GuiDistance or number!");
    k = lua_gui_to_float(L, 2);
  }
  if (!a)
    return 0;
  if (b)
    return push_combined(L, *a, [b](float v, int i) { return v * *terms(*b, i); });
  return push_combined(L, *a, [k](float v, int) { return v * k; });
}

int distance_unm(lua_State *L)
{
  GuiDistance *a = operand(L, 1);
  if (!a)
    return 0;
  // Subtracting from 0 keeps a zero term at plain 0, where a minus sign would make it -0.
  return push_combined(L, *a, [](float v, int) { return 0.f - v; });
}

int distance_index(void *d, lua_State *L)
{
  PropertiesAccess *pa = static_cast<GuiDistance *>(d)->getPropertiesAccess();
  if (lua_type(L, 1) == LUA_TSTRING && strcmp(lua_tostring(L, 1), "__properties") == 0)
  {
    pa->pushToLua(L);
    return 1;
  }
  return pa->luaIndex(L);
}

bool distance_newindex(void *d, lua_State *L) { return static_cast<GuiDistance *>(d)->getPropertiesAccess()->luaNewIndex(L); }

const luaL_Reg distance_meta_entries[] = {
  {"__gc", lua_gui_distance_gc}, {"__add", distance_add}, {"__sub", distance_sub}, {"__mul", distance_mul}, {"__unm", distance_unm}, {nullptr, nullptr}};
} // namespace

const LuaGuiClass lua_gui_distance_class = {"GuiDistance", "", new_distance, destroy_distance, nullptr, distance_index,
  distance_newindex, nullptr, distance_meta_entries, ""};
