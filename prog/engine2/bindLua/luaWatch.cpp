// The Lua state that runs on the main thread, for the watchdog: asked about a stalled step, it sets a
// count hook on that state, which tells the running line from the main thread itself.
#include <bindLua/mvu_scriptSys.h>
#include <osApiWrappers/mvu_watchdog.h>
#include <lua.hpp>
#include <cstring>
#include <mutex>

namespace
{
std::mutex running_lock; // held while the probe touches the running state, which may end otherwise
lua_State *running = nullptr;

// The chunk's name as the script files are loaded (their paths), else Lua's short form of it.
const char *script_name(const lua_Debug &ar)
{
  if (ar.source[0] == '@' || ar.source[0] == '=')
    return ar.source + 1;
  return strchr(ar.source, '\n') ? ar.short_src : ar.source;
}

void report_line(lua_State *L, lua_Debug *)
{
  lua_sethook(L, nullptr, 0, 0);
  lua_Debug ar;
  if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "Sl", &ar))
    watchdog_report_stall(script_name(ar), ar.currentline);
}

// lua_sethook is the one call made for use from outside the running thread.
void probe()
{
  std::lock_guard<std::mutex> hold(running_lock);
  if (running)
    lua_sethook(running, report_line, LUA_MASKCOUNT, 1);
}
} // namespace

LuaRunningScope::LuaRunningScope(lua_State *L)
{
  static bool probing = (watchdog_add_probe(probe), true);
  (void)probing;
  std::lock_guard<std::mutex> hold(running_lock);
  previous = running;
  running = L;
}

LuaRunningScope::~LuaRunningScope()
{
  std::lock_guard<std::mutex> hold(running_lock);
  running = previous;
}
