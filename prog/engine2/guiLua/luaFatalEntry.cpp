// Native entries into Lua: protected calls whose message handler ends the program before the
// stack unwinds, or, in the tests' capture mode, records the message.
#include <guiLua/mvu_luaGuiClass.h>
#include <bindLua/mvu_scriptSys.h>
#include <debug/mvu_fatal.h>
#include <string>
#include <vector>

// Calls Lua from native code under a message handler that either reports the error and ends the
// program or stores its text in a list shared by all calls.
static bool capture_errors = false;
static std::vector<std::string> &captured()
{
  static std::vector<std::string> *messages = new std::vector<std::string>;
  return *messages;
}

void set_gui_lua_error_capture(bool on)
{
  capture_errors = on;
  // Switching either way empties the list, so messages must be read before capture is turned off.
  captured().clear();
}

int gui_lua_captured_error_count() { return int(captured().size()); }
const char *gui_lua_captured_error(int i) { return i >= 0 && i < gui_lua_captured_error_count() ? captured()[i].c_str() : ""; }

static int fatal_message_handler(lua_State *L)
{
  const char *message = lua_tostring(L, 1);
  if (capture_errors)
  {
    captured().push_back(message ? message : "?");
    return 1;
  }
  report_lua_error(L);
  push_fatal_context(message ? message : "?");
  MVU_FATAL("exception: LuaException(L, errcode)");
}

bool gui_lua_pcall(lua_State *L, int nargs, int nresults)
{
  // The handler goes in below the function: with top 5 and 2 arguments it takes index 3 and the
  // function moves to 4.
  int function = lua_gettop(L) - nargs;
  lua_pushcfunction(L, fatal_message_handler);
  lua_insert(L, function);
  LuaRunningScope watched(L);
  int status = lua_pcall(L, nargs, nresults, function);
  lua_remove(L, function);
  if (status == 0)
    return true;
  // On failure one error value is left, and popping it leaves nothing of the call on the stack.
  lua_pop(L, 1);
  return false;
}
