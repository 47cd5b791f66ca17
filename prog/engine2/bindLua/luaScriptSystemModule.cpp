// The script system's place in the start-up list: it needs nothing brought up before it, the module
// only marks it started so that a termination pass can take it out again.
#include <bindLua/mvu_scriptSys.h>
#include "scriptSys_local.h"
#include <workCycle/mvu_startupModules.h>

namespace
{
class LuaScriptSystemModule final : public StartupModule
{
public:
  LuaScriptSystemModule() : StartupModule(200, 0x40) {}
  const char *getModuleName() override { return "lua_script_system"; }
  void init() override { init_lua_script_system(); }
  void term() override { term_lua_script_system(); }
};

bool lua_script_system_started = false;
// Made on the first start and kept: the list may still point at it during a termination pass.
LuaScriptSystemModule *lua_script_system_module = nullptr;
} // namespace

bool init_lua_script_system()
{
  if (lua_script_system_started)
    return true;
  lua_script_system_started = true;
  reset_lua_current_script_folder();
  if (!lua_script_system_module)
    lua_script_system_module = new LuaScriptSystemModule;
  register_startup_module(lua_script_system_module);
  return true;
}

bool term_lua_script_system()
{
  if (!lua_script_system_started)
    return false;
  lua_script_system_started = false;
  return unregister_startup_module(lua_script_system_module);
}
