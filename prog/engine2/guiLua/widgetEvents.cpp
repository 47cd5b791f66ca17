// The visual lists' and the property editor's events and their Lua fields.
#include <guiLua/mvu_widgetEvents.h>
#include <guiLua/mvu_guiVisual.h>
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_propertiesAccess.h>
#include <memory/mvu_mem.h>
#include "luaEvents_local.h"
#include <cstring>

// The item is kept as a bare pointer without a reference, so it has to outlive the event.
GuiVisualListEvent::GuiVisualListEvent(int event_id, GuiVisual *list_item, int item_index, EventHandlerNode *sender)
  : Event(event_id, sender, true), item(list_item), itemIndex(item_index)
{
}

void GuiVisualListEvent::pushToLua(lua_State *L) { lua_gui_push<Event>(L, this, "GuiVisualListEvent"); }

bool GuiVisualListEvent::luaGetField(lua_State *L)
{
  const char *key = lua_event_field_key(L);
  if (!key)
    return false;
  if (strcmp(key, "item") == 0)
  {
    // An event without an item reads as nil in Lua.
    if (item)
      item->pushToLua(L);
    else
      lua_pushnil(L);
  }
  else if (strcmp(key, "itemIndex") == 0)
    lua_gui_push_float(L, float(itemIndex + 1));
  else if (strcmp(key, "canSelect") == 0)
    lua_pushboolean(L, canSelect);
  else
    return Event::luaGetField(L);
  return true;
}

bool GuiVisualListEvent::luaSetField(lua_State *L)
{
  // canSelect is the one field a script may write; for other keys the answer is false.
  const char *key = lua_event_field_key(L);
  if (!key || strcmp(key, "canSelect") != 0)
    return false;
  // Lua's rule for truth applies: only nil and false clear the flag, while 0 sets it.
  canSelect = lua_toboolean(L, 2);
  return true;
}

// The event keeps its own copy of the name, so the caller's string may go away, and a reference on
// the accessor until the destructor. A null or empty name is stored as null.
GuiPropEditEvent::GuiPropEditEvent(int event_id, PropertiesAccess *accessor, const char *prop_name, EventHandlerNode *sender)
  : Event(event_id, sender, true), properties(accessor), propName(prop_name && *prop_name ? clone_string(prop_name, main_allocator) : nullptr)
{
  if (properties)
    properties->addRef();
}

GuiPropEditEvent::~GuiPropEditEvent()
{
  free_anywhere(propName);
  if (properties)
    properties->delRef();
}

void GuiPropEditEvent::pushToLua(lua_State *L) { lua_gui_push<Event>(L, this, "GuiPropEditEvent"); }

bool GuiPropEditEvent::luaGetField(lua_State *L)
{
  // Keys that are not handled here fall through to the fields of the base event.
  const char *key = lua_event_field_key(L);
  if (!key)
    return false;
  if (strcmp(key, "properties") == 0)
  {
    if (properties)
      properties->pushToLua(L);
    else
      lua_pushnil(L);
  }
  else if (strcmp(key, "propName") == 0)
    lua_pushstring(L, getPropName());
  else
    return Event::luaGetField(L);
  return true;
}
