// Test-side runs of Lua snippets under the test's own protected call, so that the Lua error texts
// of the bindings can be compared (the states' scripts could not catch them).
#pragma once
#include <lua.hpp>
#include <string>

// A state with the standard libraries and the classes Color and Vector3.
lua_State *new_state_with_classes();

// The snippet's results, each through tostring, joined by " "; or "error: " and the message.
// Every snippet also joins the starting corpus of the bindings' fuzz target.
std::string run_snippet(lua_State *L, const std::string &code);

// Writes a script into the starting corpus of fuzz_luaBindings, named after the running test.
void add_to_fuzz_corpus(const std::string &code);
