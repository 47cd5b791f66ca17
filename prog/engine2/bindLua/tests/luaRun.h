// A Lua snippet run under the test's own protected call: the bindings' error texts can be compared.
#pragma once
#include <lua.hpp>
#include <string>

// The snippet's results, each through tostring, joined by " "; or "error: " and the message. The
// stack is left as it was.
std::string run_lua_code(lua_State *L, const std::string &code);
