// The events that the visual lists and the property editor send up to their parents, with their
// Lua fields: GuiVisualListEvent (an item about to be selected, which a handler may refuse) and
// GuiPropEditEvent (a property changed in an editor).
#pragma once
#include <guiLua/mvu_eventSys.h>

class GuiVisual;
class PropertiesAccess;

class GuiVisualListEvent : public Event
{
public:
  // Sent with the pass-up flag and canSelect true.
  GuiVisualListEvent(int event_id, GuiVisual *list_item, int item_index, EventHandlerNode *from = nullptr);
  void pushToLua(lua_State *L) override;
  bool luaGetField(lua_State *L) override;
  bool luaSetField(lua_State *L) override;

  bool canSelect = true;
  GuiVisual *item;
  int itemIndex; // 0-based; -1 for a script-made event
};

class GuiPropEditEvent : public Event
{
public:
  // Holds one reference on the accessor (null: none); the name is copied.
  GuiPropEditEvent(int event_id, PropertiesAccess *accessor, const char *prop_name, EventHandlerNode *from = nullptr);
  ~GuiPropEditEvent() override;
  void pushToLua(lua_State *L) override;
  bool luaGetField(lua_State *L) override;

  const char *getPropName() const { return propName ? propName : ""; }
  PropertiesAccess *properties;

private:
  char *propName; // owned; null reads as ""
};
