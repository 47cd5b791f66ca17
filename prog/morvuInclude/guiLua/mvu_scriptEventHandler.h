// ScriptEventHandler: a Lua function as an event receiver that hubs keep in their lists. The
// function lives in the Lua registry under the handler's address; the hub methods addHandler,
// addHandlerFirst and addHandlerLast make handlers, removeHandler finds them by the function.
// Hub lists do not own handlers: handlers are kept for the rest of the run (hubs may still hold
// them), and a state is closed through close_gui_lua_state, which disables its handlers first.
#pragma once
#include <guiLua/mvu_eventSys.h>

class ScriptEventHandler : public EventHandlerNode
{
public:
  // Any value at the index is kept; its identity is lua_topointer of it.
  ScriptEventHandler(lua_State *L, int index);
  ~ScriptEventHandler() override;

  // Calls function(event, hub) under gui_lua_pcall and answers the number result rounded to the
  // nearest integer (halves to even; a non-number gives 0). Without a state: 0, nothing called.
  // The event's value is emptied when the call returns: the event lives for its dispatch only.
  int handleEvent(Event &event, EventHandlerHub *hub) override;
  // query: a ScriptEventHandlerQuery.
  bool queryById(const void *query) override;
  bool isSubOf(int class_id) override;
  void getClassId(int &class_id) override;
  const char *getClassName() override { return "ScriptEventHandler"; }

  lua_State *getLuaState() const { return luaState; }
  const void *getFunctionIdentity() const { return identity; }

private:
  friend void close_gui_lua_state(lua_State *L);
  lua_State *luaState;
  const void *identity;
};

struct ScriptEventHandlerQuery
{
  int classId;
  const void *function;
};

// The state's handlers forget it (they answer 0 and never call into it again), then the state is
// closed. Hubs outside the state may still hold them, so they are not freed.
void close_gui_lua_state(lua_State *L);
// Live handlers (for tests and the console's statistics).
int script_event_handler_count();
