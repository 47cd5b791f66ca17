// Inside the GUI's Lua side: the hub's handler methods, shared by every class table that has them.
#pragma once

struct lua_State;

int lua_hub_handle_event(void *receiver, lua_State *L);
int lua_hub_add_handler(void *hub, lua_State *L);
int lua_hub_add_handler_last(void *hub, lua_State *L);
int lua_hub_remove_handler(void *hub, lua_State *L);
