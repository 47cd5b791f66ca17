// The Lua classes of the input, visual-list and property-editor events: constructors from Lua and
// isKeyPressed. Everything that can raise runs before an id takes its reference or anything is
// allocated.
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_inputEvents.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <guiLua/mvu_widgetEvents.h>
#include "luaEvents_local.h"

namespace
{
// As Event's constructor; no snapshots, no window, no button.
void *new_std_pc_input_event(lua_State *L)
{
  EventHandlerNode *from = lua_event_sender(L, 2);
  int id = lua_get_event_id(L, 1);
  Event *e = new StdPcInputEvent(id, -1, -1, 0, nullptr, nullptr, false, from, lua_toboolean(L, 3));
  release_lua_event_id(id);
  return lua_script_event(e);
}

void *new_joystick_input_event(lua_State *L)
{
  EventHandlerNode *from = lua_event_sender(L, 2);
  int id = lua_get_event_id(L, 1);
  Event *e = new JoystickInputEvent(id, 0, -1, -1, 0, nullptr, false, from, lua_toboolean(L, 3));
  release_lua_event_id(id);
  return lua_script_event(e);
}

void *new_visual_list_event(lua_State *L)
{
  EventHandlerNode *from = lua_event_sender(L, 2);
  GuiVisual *item = lua_gui_has_arg(L, 3) ? lua_gui_check<GuiVisual>(L, 3, "GuiVisual") : nullptr;
  int id = lua_get_event_id(L, 1);
  Event *e = new GuiVisualListEvent(id, item, -1, from);
  release_lua_event_id(id);
  return lua_script_event(e);
}

// An accessor, or an object read through its "__properties" (a node, a visual): none when it has
// none; a value that is no object at all is the type error.
PropertiesAccess *edited_properties(lua_State *L, int index)
{
  if (lua_isnil(L, index))
    return nullptr;
  if (lua_type(L, index) != LUA_TUSERDATA && lua_type(L, index) != LUA_TTABLE)
    luaL_typerror(L, index, "PropertiesAccess");
  return lua_get_properties_access(L, index);
}

// Argument 3 has no effect; the accessor and the name count only in a call of five arguments.
void *new_prop_edit_event(lua_State *L)
{
  EventHandlerNode *from = lua_event_sender(L, 2);
  bool full = lua_gettop(L) >= 5;
  PropertiesAccess *accessor = full ? edited_properties(L, 4) : nullptr;
  const char *name = full ? lua_tostring(L, 5) : nullptr;
  int id = lua_get_event_id(L, 1);
  Event *e = new GuiPropEditEvent(id, accessor, name, from);
  release_lua_event_id(id);
  return lua_script_event(e);
}

int std_pc_is_key_pressed(StdPcInputEvent &e, lua_State *L)
{
  lua_pushboolean(L, e.isKeyPressed(lua_gui_to_nearest_int(L, 1)));
  return 1;
}

int joystick_is_key_pressed(JoystickInputEvent &e, lua_State *L)
{
  lua_pushboolean(L, e.isKeyPressed(lua_gui_to_nearest_int(L, 1)));
  return 1;
}

const LuaGuiMethod std_pc_input_event_methods[] = {{"isKeyPressed", lua_gui_method<StdPcInputEvent, std_pc_is_key_pressed>}, {nullptr, nullptr}};
const LuaGuiMethod joystick_input_event_methods[] = {{"isKeyPressed", lua_gui_method<JoystickInputEvent, joystick_is_key_pressed>},
  {nullptr, nullptr}};
} // namespace

const LuaGuiClass lua_gui_std_pc_input_event_class = {"StdPcInputEvent", "Event", new_std_pc_input_event, lua_gui_event_destroy,
  std_pc_input_event_methods, lua_gui_event_index, lua_gui_event_newindex, nullptr, nullptr, nullptr};
const LuaGuiClass lua_gui_joystick_input_event_class = {"JoystickInputEvent", "Event", new_joystick_input_event,
  lua_gui_event_destroy, joystick_input_event_methods, lua_gui_event_index, lua_gui_event_newindex, nullptr, nullptr, nullptr};
const LuaGuiClass lua_gui_visual_list_event_class = {"GuiVisualListEvent", "Event", new_visual_list_event, lua_gui_event_destroy,
  nullptr, lua_gui_event_index, lua_gui_event_newindex, nullptr, nullptr, nullptr};
const LuaGuiClass lua_gui_prop_edit_event_class = {"GuiPropEditEvent", "Event", new_prop_edit_event, lua_gui_event_destroy,
  nullptr, lua_gui_event_index, lua_gui_event_newindex, nullptr, nullptr, nullptr};
