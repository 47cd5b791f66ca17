// The Lua side of the cursor: GuiCursor's methods, inherited by StdGuiCursor, and gui.cursor. Name
// ids taken from Lua are given back before anything can raise.
#include <guiBase/mvu_guiCursor.h>
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_guiRenderer.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <bindLua/mvu_scriptSys.h>
#include <nameMap/mvu_nameMap.h>

namespace
{
// Lets scripts switch the one cursor between modes and give each mode a visual. Modes are ids in
// gui_name_map: a method turns its name argument into an id, uses it and returns the reference
// through give_id, which ignores negative ids. Both classes lack a constructor and a destroyer, so
// scripts reach the cursor as gui.cursor and never own it.
void give_id(int id)
{
  if (id >= 0)
    gui_name_map().delRef(id);
}

int cursor_set_mode(GuiCursor &c, lua_State *L)
{
  const int id = lua_get_gui_name_id(L, 1);
  c.setMode(id);
  give_id(id);
  return 0;
}

int cursor_get_mode_name(GuiCursor &c, lua_State *L)
{
  // A negative mode has no entry in the name map and reads as the empty string.
  lua_pushstring(L, c.mode < 0 ? "" : gui_name_map().getName(c.mode));
  return 1;
}

int cursor_get_mode_id(GuiCursor &c, lua_State *L)
{
  lua_gui_push_float(L, float(c.mode));
  return 1;
}

int cursor_set_mode_visual(GuiCursor &c, lua_State *L)
{
  // Checked before the id is taken: a wrong type raises here, and after line order was swapped it
  // would skip give_id and leave the reference held.
  GuiVisual *v = lua_gui_has_arg(L, 2) ? lua_gui_check<GuiVisual>(L, 2, "GuiVisual") : nullptr;
  const int id = lua_get_gui_name_id(L, 1);
  c.setModeVisual(id, v);
  give_id(id);
  return 0;
}

int cursor_get_mode_visual(GuiCursor &c, lua_State *L)
{
  const int id = lua_get_gui_name_id(L, 1);
  GuiVisual *v = c.getModeVisual(id);
  give_id(id);
  if (v)
    v->pushToLua(L);
  else
    lua_pushnil(L);
  return 1;
}

const LuaGuiMethod cursor_methods[] = {{"setMode", lua_gui_method<GuiCursor, cursor_set_mode>},
  {"getModeName", lua_gui_method<GuiCursor, cursor_get_mode_name>}, {"getModeId", lua_gui_method<GuiCursor, cursor_get_mode_id>},
  {"setModeVisual", lua_gui_method<GuiCursor, cursor_set_mode_visual>},
  {"getModeVisual", lua_gui_method<GuiCursor, cursor_get_mode_visual>}, {nullptr, nullptr}};

const LuaGuiClass cursor_class = {"GuiCursor", "", nullptr, nullptr, cursor_methods, nullptr, nullptr, nullptr, nullptr, nullptr};
const LuaGuiClass std_cursor_class = {"StdGuiCursor", "GuiCursor", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
  nullptr};
} // namespace

void lua_register_gui_cursor(lua_State *L)
{
  lua_register_gui_class(L, cursor_class);
  lua_register_gui_class(L, std_cursor_class);
  // If no cursor exists at this moment, gui.cursor is not set by this call.
  if (GuiCursor *c = get_gui_cursor())
  {
    lua_create_global_table(L, "gui", false);
    lua_getglobal(L, "gui");
    c->pushToLua(L);
    // The table lies below the cursor just pushed, hence -2; setfield pops the cursor and lua_pop
    // then removes the table.
    lua_setfield(L, -2, "cursor");
    lua_pop(L, 1);
  }
}
