// Inside the GUI's Lua side: the hub's handler methods, shared by every class table that has them,
// and what the event classes' Lua constructors share.
#pragma once

class Event;
class EventHandlerNode;
struct lua_State;

int lua_hub_handle_event(void *receiver, lua_State *L);
int lua_hub_add_handler(void *hub, lua_State *L);
int lua_hub_add_handler_last(void *hub, lua_State *L);
int lua_hub_remove_handler(void *hub, lua_State *L);

// The sender argument at the index: none when missing or nil; raises for a value of another class.
EventHandlerNode *lua_event_sender(lua_State *L, int index);
void release_lua_event_id(int id);
// A new event of a Lua constructor, made the script's; its root pointer.
void *lua_script_event(Event *event);
// The key at index 1 of an event's field access as text; null unless a string or a number.
const char *lua_event_field_key(lua_State *L);
