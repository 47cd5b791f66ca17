// The Lua side of events and receivers: event ids from arguments, the event classes, and the
// handler methods of hubs. Functions called by Lua keep no C++ object with a destructor alive
// across a call that can raise.
#include <guiLua/mvu_eventSys.h>
#include <guiLua/mvu_luaGuiCore.h>
#include <guiLua/mvu_scriptEventHandler.h>
#include <nameMap/mvu_nameMap.h>
#include "luaEvents_local.h"
#include <cstring>

// Lets scripts create events, send them, use their fields, and add or remove handlers on hubs. An
// id from lua_get_event_id carries a reference, which the caller gives back through
// release_lua_event_id when it is done with the id. Events made by a script are marked as its own,
// and lua_dispatch_event counts the sends in progress, so that a destroy asked for during a send
// waits for the last one to end. The class tables at the end bind these functions to their Lua
// names.
int lua_get_event_id(lua_State *L, int index)
{
  GlobalNameMap &map = event_class_name_map();
  if (!lua_gui_has_arg(L, index))
    return -1;
  if (lua_type(L, index) == LUA_TNUMBER)
  {
    int id = lua_gui_to_int(L, index);
    // A number counts only if the map already holds references to it, so a script can't make up an
    // id. A string, in contrast, is added when it is new.
    if (map.getRefCount(id) <= 0)
      return -1;
    map.addRef(id);
    return id;
  }
  // The exact type decides: the number 12 is an id, the string "12" is a name.
  if (lua_type(L, index) == LUA_TSTRING)
    return map.addNameId(lua_tostring(L, index));
  return -1;
}

void release_lua_event_id(int id)
{
  // The -1 of lua_get_event_id holds no reference, so callers can release without testing.
  if (id >= 0)
    event_class_name_map().delRef(id);
}

EventHandlerNode *lua_event_sender(lua_State *L, int index)
{
  return lua_gui_has_arg(L, index) ? lua_gui_check<EventHandlerNode>(L, index, "EventHandlerNode") : nullptr;
}

void *lua_script_event(Event *event)
{
  // Without this mark lua_gui_event_destroy would leave the event alone. The void pointer is made
  // from an Event pointer because the field and destroy functions cast it back to that type.
  event->scriptOwned = true;
  return event;
}

int lua_dispatch_event(EventHandlerNode &receiver, Event &event)
{
  // Counted out also when the send is left by an exception (a Lua error, a fatal error thrown to a
  // catcher): the event's delete asked for meanwhile is still carried out.
  struct Send
  {
    explicit Send(Event &e) : event(e) { event.luaDispatches++; }
    ~Send()
    {
      // A handler may send the same event again: the count goes to 2, the inner end brings it to 1
      // and keeps the event, and the outer end brings it to 0 and deletes it.
      if (--event.luaDispatches == 0 && event.deletePending)
        delete &event;
    }
    Event &event;
  } send(event);
  // The result is taken before the Send object is destroyed, so it doesn't depend on the event
  // still existing.
  return receiver.handleEvent(event, nullptr);
}

void Event::pushToLua(lua_State *L) { lua_gui_push(L, this, "Event"); }
// The template argument is the root class rather than the type of this, to agree with the casts to
// Event in lua_gui_event_index and lua_gui_event_newindex.
void PassUpEvent::pushToLua(lua_State *L) { lua_gui_push<Event>(L, this, "PassUpEvent"); }
void TimeStepEvent::pushToLua(lua_State *L) { lua_gui_push<Event>(L, this, "TimeStepEvent"); }
void EventWithText::pushToLua(lua_State *L) { lua_gui_push<Event>(L, this, "EventWithText"); }
void EventHandlerNode::pushToLua(lua_State *L) { lua_gui_push(L, this, "EventHandlerNode"); }
void EventHandlerHub::pushToLua(lua_State *L) { lua_gui_push<EventHandlerNode>(L, this, "EventHandlerHub"); }

// Only string and number keys name fields.
const char *lua_event_field_key(lua_State *L) { return lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER ? lua_tostring(L, 1) : nullptr; }

// True means that a value was pushed, be it nil, and lua_gui_event_index reports it as one result;
// false means that the key is unknown and nothing was pushed. Subclasses try their own keys first
// and end here.
bool Event::luaGetField(lua_State *L)
{
  const char *key = lua_event_field_key(L);
  if (!key)
    return false;
  if (strcmp(key, "classId") == 0)
    lua_gui_push_float(L, float(eventId));
  else if (strcmp(key, "className") == 0)
    lua_pushstring(L, event_class_name_map().getName(eventId));
  else if (strcmp(key, "from") == 0)
  {
    if (from)
      from->pushToLua(L);
    else
      lua_pushnil(L);
  }
  else
    return false;
  return true;
}

// The fields classId, className and from can be read but not set; a subclass that has a writable
// field overrides this.
bool Event::luaSetField(lua_State *) { return false; }

bool TimeStepEvent::luaGetField(lua_State *L)
{
  const char *key = lua_event_field_key(L);
  if (key && strcmp(key, "dt") == 0)
  {
    lua_gui_push_float(L, dt);
    return true;
  }
  return Event::luaGetField(L);
}

bool TimeStepEvent::luaSetField(lua_State *L)
{
  const char *key = lua_event_field_key(L);
  if (!key || strcmp(key, "dt") != 0)
    return false;
  // The key is at index 1 and the new value at index 2.
  dt = lua_gui_to_float(L, 2);
  return true;
}

bool EventWithText::luaGetField(lua_State *L)
{
  const char *key = lua_event_field_key(L);
  if (key && strcmp(key, "text") == 0)
  {
    lua_pushstring(L, getText());
    return true;
  }
  return Event::luaGetField(L);
}

bool EventWithText::luaSetField(lua_State *L)
{
  const char *key = lua_event_field_key(L);
  if (!key || strcmp(key, "text") != 0)
    return false;
  setText(lua_tostring(L, 2));
  return true;
}

int lua_gui_event_index(void *event, lua_State *L) { return static_cast<Event *>(event)->luaGetField(L) ? 1 : 0; }
bool lua_gui_event_newindex(void *event, lua_State *L) { return static_cast<Event *>(event)->luaSetField(L); }
// Native events belong to their senders; a script's event sent from Lua goes when its send returns.
void lua_gui_event_destroy(void *object)
{
  Event *event = static_cast<Event *>(object);
  if (!event->scriptOwned)
    return;
  // A send further up the call stack still uses the event, so the delete is left to the end of the
  // outermost send.
  if (event->luaDispatches > 0)
    event->deletePending = true;
  else
    delete event;
}

namespace
{
// The sender is checked before the id takes its reference, so a wrong sender leaks nothing.
void *new_event(lua_State *L)
{
  EventHandlerNode *from = lua_event_sender(L, 2);
  int id = lua_get_event_id(L, 1);
  Event *e = new Event(id, from, lua_toboolean(L, 3));
  // The local reference is held until the event is built, so the id stays registered while the
  // constructor runs.
  release_lua_event_id(id);
  return lua_script_event(e);
}

void *new_pass_up_event(lua_State *L)
{
  EventHandlerNode *from = lua_event_sender(L, 2);
  int id = lua_get_event_id(L, 1);
  // A missing argument 3 means true here, while in new_event it means false.
  Event *e = new PassUpEvent(id, from, lua_gui_has_arg(L, 3) ? bool(lua_toboolean(L, 3)) : true);
  release_lua_event_id(id);
  return lua_script_event(e);
}

void *new_time_step_event(lua_State *L)
{
  EventHandlerNode *from = lua_event_sender(L, 2);
  // Argument 1 is the time step, not an id, so there is no reference to release.
  return lua_script_event(new TimeStepEvent(lua_gui_to_float(L, 1), from));
}

void *new_event_with_text(lua_State *L)
{
  EventHandlerNode *from = lua_event_sender(L, 3);
  // The pointer belongs to the Lua value at index 2 and stays valid while that is on the stack,
  // which covers the constructor call below.
  const char *text = lua_gui_has_arg(L, 2) ? lua_tostring(L, 2) : nullptr;
  bool pass_up = lua_gui_has_arg(L, 4) ? bool(lua_toboolean(L, 4)) : true;
  int id = lua_get_event_id(L, 1);
  Event *e = new EventWithText(id, text, from, pass_up);
  release_lua_event_id(id);
  return lua_script_event(e);
}

int receiver_handle_event(EventHandlerNode &receiver, lua_State *L)
{
  Event *event = lua_gui_has_arg(L, 1) ? lua_gui_check<Event>(L, 1, "Event") : nullptr;
  // luaL_error doesn't return, so the event is never null below.
  if (!event)
    return luaL_error(L, "handleEvent: an event expected");
  lua_gui_push_float(L, float(lua_dispatch_event(receiver, *event)));
  return 1;
}

EventDelegateList &chosen_list(EventHandlerHub &hub, int id)
{
  // Two reserved ids choose the hub's own lists; any other id gets the delegate list of that
  // event.
  if (same_event_id(id, EVENT_HUB_PRE_LIST))
    return hub.preList;
  if (same_event_id(id, EVENT_HUB_OTHER_LIST))
    return hub.otherList;
  return hub.getEventDelegates(id);
}

void add_handler(EventHandlerHub &hub, lua_State *L, bool last)
{
  // Pads with nil so that index 2 exists for the handler: one argument becomes two, while four
  // stay four.
  lua_settop(L, lua_gettop(L) < 2 ? 2 : lua_gettop(L));
  int id = lua_get_event_id(L, 1);
  ScriptEventHandler *handler = new ScriptEventHandler(L, 2);
  EventDelegateList &list = chosen_list(hub, id);
  // The position in the list runs against the name: last puts the handler at the front, and the
  // default appends it.
  if (last)
    list.insertFirst(handler, forward_to_handle_event, 8);
  else
    list.append(handler, forward_to_handle_event, 8);
  release_lua_event_id(id);
}

int hub_add_handler(EventHandlerHub &hub, lua_State *L)
{
  add_handler(hub, L, false);
  return 0;
}

int hub_add_handler_last(EventHandlerHub &hub, lua_State *L)
{
  add_handler(hub, L, true);
  return 0;
}

int hub_remove_handler(EventHandlerHub &hub, lua_State *L)
{
  int id = lua_get_event_id(L, 1);
  // An id without a list gives null here, and there is nothing to remove. chosen_list can't
  // express that, since it returns a reference.
  EventDelegateList *list = same_event_id(id, EVENT_HUB_PRE_LIST)     ? &hub.preList
                            : same_event_id(id, EVENT_HUB_OTHER_LIST) ? &hub.otherList
                                                                      : hub.findEventDelegates(id);
  // Released before the early return, so both ways out give the reference back.
  release_lua_event_id(id);
  if (!list)
    return 0;
  // The address identifies the Lua value, so a new closure with the same body doesn't count as the
  // one that was added.
  ScriptEventHandlerQuery query{CLSID_ScriptEventHandler, lua_gui_has_arg(L, 2) ? lua_topointer(L, 2) : nullptr};
  list->removeIf([&query](const EventDelegate &d) {
    // This test has to come before the cast: the object is a bare pointer, and the function tells
    // that it is an EventHandlerNode. isSubOf then keeps native receivers away from the script
    // handler query.
    if (d.func != forward_to_handle_event)
      return false;
    EventHandlerNode *receiver = static_cast<EventHandlerNode *>(d.object);
    return receiver->isSubOf(CLSID_ScriptEventHandler) && receiver->queryById(&query);
  });
  return 0;
}

} // namespace

int lua_hub_handle_event(void *receiver, lua_State *L) { return lua_gui_method<EventHandlerNode, receiver_handle_event>(receiver, L); }
int lua_hub_add_handler(void *hub, lua_State *L) { return lua_gui_method<EventHandlerHub, hub_add_handler>(hub, L); }
int lua_hub_add_handler_last(void *hub, lua_State *L) { return lua_gui_method<EventHandlerHub, hub_add_handler_last>(hub, L); }
int lua_hub_remove_handler(void *hub, lua_State *L) { return lua_gui_method<EventHandlerHub, hub_remove_handler>(hub, L); }

static const LuaGuiMethod event_handler_node_lua_methods[] = {{"handleEvent", lua_hub_handle_event}, {nullptr, nullptr}};

// addHandler and addHandlerFirst are the same function, and both append. The null pair ends the
// table.
const LuaGuiMethod event_handler_hub_lua_methods[] = {{"handleEvent", lua_hub_handle_event}, {"addHandler", lua_hub_add_handler},
  {"addHandlerFirst", lua_hub_add_handler}, {"addHandlerLast", lua_hub_add_handler_last},
  {"removeHandler", lua_hub_remove_handler}, {nullptr, nullptr}};

const LuaGuiClass lua_event_handler_node_class = {"EventHandlerNode", "", nullptr, nullptr, event_handler_node_lua_methods,
  nullptr, nullptr, nullptr, nullptr, nullptr};
const LuaGuiClass lua_event_handler_hub_class = {"EventHandlerHub", "EventHandlerNode", nullptr, nullptr,
  event_handler_hub_lua_methods, nullptr, nullptr, nullptr, nullptr, nullptr};

// The event classes share the destroy and field functions; what differs by class comes from the
// overrides of luaGetField and luaSetField.
const LuaGuiClass lua_gui_event_class = {"Event", "", new_event, lua_gui_event_destroy, nullptr, lua_gui_event_index,
  lua_gui_event_newindex, nullptr, nullptr, nullptr};
const LuaGuiClass lua_gui_pass_up_event_class = {"PassUpEvent", "Event", new_pass_up_event, lua_gui_event_destroy, nullptr,
  lua_gui_event_index, lua_gui_event_newindex, nullptr, nullptr, nullptr};
const LuaGuiClass lua_gui_time_step_event_class = {"TimeStepEvent", "Event", new_time_step_event, lua_gui_event_destroy,
  nullptr, lua_gui_event_index, lua_gui_event_newindex, nullptr, nullptr, nullptr};
const LuaGuiClass lua_gui_event_with_text_class = {"EventWithText", "Event", new_event_with_text, lua_gui_event_destroy,
  nullptr, lua_gui_event_index, lua_gui_event_newindex, nullptr, nullptr, nullptr};
