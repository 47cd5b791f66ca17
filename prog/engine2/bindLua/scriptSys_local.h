// Inside the script system: the C functions that create_lua_state installs and the include that
// the engine table offers.
#pragma once

struct lua_State;

int __registerSystemFunctions(lua_State *L);
int __registerDebugFunctions(lua_State *L);

// morvu.include (name): finds the file as named, in the current script folder, in the default
// folder, or in both combined, and runs it.
int lua_include_script(lua_State *L);

// Back to "" (no file running), as at program start.
void reset_lua_current_script_folder();
