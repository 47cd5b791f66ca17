// Script event handlers and the closing of the states they live in.
#include <guiLua/mvu_luaGuiClass.h>
#include <guiLua/mvu_scriptEventHandler.h>
#include <nameMap/mvu_nameMap.h>
#include <vector>

namespace
{
std::vector<ScriptEventHandler *> &live_handlers()
{
  static std::vector<ScriptEventHandler *> *handlers = new std::vector<ScriptEventHandler *>;
  return *handlers;
}
} // namespace

int script_event_handler_count() { return int(live_handlers().size()); }

ScriptEventHandler::ScriptEventHandler(lua_State *L, int index) : luaState(L), identity(lua_topointer(L, index))
{
  lua_pushlightuserdata(L, this);
  lua_pushvalue(L, index);
  lua_settable(L, LUA_REGISTRYINDEX);
  live_handlers().push_back(this);
}

ScriptEventHandler::~ScriptEventHandler()
{
  std::vector<ScriptEventHandler *> &all = live_handlers();
  std::erase(all, this);
  if (!luaState)
    return;
  lua_pushlightuserdata(luaState, this);
  lua_pushnil(luaState);
  lua_settable(luaState, LUA_REGISTRYINDEX);
}

// The event value lives for the call only: a copy under the call keeps its block reachable, and
// the block is cleared afterwards, so a value kept by the script never reaches the event again.
static void clear_kept_event_value(lua_State *L)
{
  if (lua_type(L, -1) == LUA_TUSERDATA && lua_objlen(L, -1) >= sizeof(void *))
    *static_cast<void **>(lua_touserdata(L, -1)) = nullptr;
  lua_pop(L, 1);
}

int ScriptEventHandler::handleEvent(Event &event, EventHandlerHub *hub)
{
  lua_State *L = luaState;
  if (!L || !lua_checkstack(L, 5))
    return CONT_HANDLING;
  event.pushToLua(L);
  lua_pushlightuserdata(L, this);
  lua_gettable(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, -2);
  if (hub)
    hub->pushToLua(L);
  else
    lua_pushnil(L);
  int result = CONT_HANDLING;
  if (gui_lua_pcall(L, 2, 1))
  {
    result = gui_float_to_nearest_int(float(lua_tonumber(L, -1)));
    lua_pop(L, 1);
  }
  clear_kept_event_value(L);
  return result;
}

bool ScriptEventHandler::queryById(const void *query)
{
  const ScriptEventHandlerQuery *q = static_cast<const ScriptEventHandlerQuery *>(query);
  return q && same_class_id(q->classId, CLSID_ScriptEventHandler) && q->function == identity;
}

bool ScriptEventHandler::isSubOf(int class_id)
{
  return same_class_id(class_id, CLSID_ScriptEventHandler) || EventHandlerNode::isSubOf(class_id);
}

void ScriptEventHandler::getClassId(int &class_id)
{
  event_handler_class_name_map().addRef(CLSID_ScriptEventHandler);
  class_id = CLSID_ScriptEventHandler;
}

void close_gui_lua_state(lua_State *L)
{
  if (!L)
    return;
  for (ScriptEventHandler *h : live_handlers())
    if (h->luaState == L)
      h->luaState = nullptr;
  lua_close(L);
}
