// The Lua script system: makes the Lua states of the GUI (standard libraries, the engine's three
// registration functions, the start-up script "common.lua"), runs and includes script files, and
// registers native functions, tables and numbers in a state. Any Lua error ends the program with
// the fatal error "exception: LuaException(L, errcode)"; no caller ever sees a failed run.
#pragma once

struct lua_State;
typedef int (*lua_CFunction)(lua_State *L);

// The owner on whose behalf scripts run (a LuaGuiScene), told about the script files it runs so
// that it can watch them and reload them when they change.
class LuaScriptOwner
{
public:
  // Before a script file runs.
  virtual void watchFile(lua_State *L, const char *path) = 0;
  // A script file that was found but did not load.
  virtual void watchFailedFile(lua_State *L, const char *path) = 0;

protected:
  ~LuaScriptOwner() = default;
};

// Called once by the game initialisation: puts the module "lua_script_system" (priority 200,
// flags 0x40) in the start-up list; true. A second call while started does nothing.
bool init_lua_script_system();
// Takes the module out of the start-up list; false when not started.
bool term_lua_script_system();

void set_current_lua_scene(LuaScriptOwner *scene);
LuaScriptOwner *get_current_lua_scene();

// The Lua error on top of the stack, as a script's author needs it before the fatal report (which
// names only the Lua exception): its text, with the innermost script line's "file:line: " when the
// text has no position, on standard error and in the console. Call it where the error is raised.
void report_lua_error(lua_State *L);

// A new state that has run "common.lua"; null when the library cannot allocate one. The caller
// owns it and closes it with lua_close.
lua_State *create_lua_state();

// Runs a script file found as named or under the default folder "scripts/LuaSys/"; while it runs,
// its folder is the current script folder. False only for a null state; the stack is left empty.
bool lua_run_file(lua_State *L, const char *path);

// The folder of the script file running now ("" outside every run).
const char *lua_current_script_folder_text();

void lua_register_function(lua_State *L, const char *name, lua_CFunction f);
// Without replace, a non-nil global of that name stays.
void lua_create_global_table(lua_State *L, const char *name, bool replace);
// The global table must exist.
void lua_register_table_function(lua_State *L, const char *table, const char *name, lua_CFunction f);
void lua_set_global_number(lua_State *L, const char *name, float value);

// Marks the state as the one running on the main thread for the life of the scope (nested scopes
// give it back), so that the watchdog can ask it for the line of a stalled step.
class LuaRunningScope
{
public:
  explicit LuaRunningScope(lua_State *L);
  ~LuaRunningScope();
  LuaRunningScope(const LuaRunningScope &) = delete;
  LuaRunningScope &operator=(const LuaRunningScope &) = delete;

private:
  lua_State *previous;
};
