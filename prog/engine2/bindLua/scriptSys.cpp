// States, script files and includes. Functions that Lua calls may leave by a Lua error (a
// longjmp): across a call that can raise they keep their texts on the Lua stack, never in C++
// objects with destructors.
#include <bindLua/mvu_scriptSys.h>
#include "engineNeighbours.h"
#include "luaErrors.h"
#include "luaNumbers.h"
#include "scriptSys_local.h"
#include <ioSys/mvu_fileIo.h>
#include <osApiWrappers/mvu_files.h>
#include <osApiWrappers/mvu_path.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The closing slash matters, because file names are appended to this text directly.
static const std::string lua_default_script_folder = "scripts/LuaSys/";
// Folder of the script now running, shared by all states. run_file_unprotected sets it before the
// chunk and puts the old one back afterwards.
static std::string lua_current_script_folder;
static LuaScriptOwner *current_lua_scene = nullptr;

void set_current_lua_scene(LuaScriptOwner *scene) { current_lua_scene = scene; }
LuaScriptOwner *get_current_lua_scene() { return current_lua_scene; }

// The pointer goes stale once the folder changes, so it must not be kept across running a file.
const char *lua_current_script_folder_text() { return lua_current_script_folder.c_str(); }
void reset_lua_current_script_folder() { lua_current_script_folder.clear(); }

// The whole file as one chunk named by its path; LUA_ERRFILE (stack untouched) when none opens.
// Loading raises nothing, so the stream and buffer may live here.
static int load_script_chunk(lua_State *L, const char *path)
{
  NamedFileLoadStream stream(path);
  if (!stream.fileHandle())
    return LUA_ERRFILE;
  int length = file_length(stream.fileHandle());
  if (length < 0)
    return LUA_ERRFILE;
  std::vector<char> text(length + 1);
  // A failed read counts as zero bytes: a negative count must not reach luaL_loadbuffer, which
  // takes an unsigned size.
  int got = std::max(stream.readUpTo(text.data(), length), 0);
  text[got] = 0;
  return luaL_loadbuffer(L, text.data(), got, path);
}

static void set_current_folder_of(const char *path)
{
  // get_folder is given no buffer size, so the buffer has room for the whole path and its
  // terminator, and never less than 260 bytes.
  std::vector<char> folder(std::max<size_t>(strlen(path) + 1, 260));
  get_folder(folder.data(), path);
  lua_current_script_folder = folder.data();
}

static void run_file_unprotected(lua_State *L, void *arg)
{
  lua_pushstring(L, static_cast<const char *>(arg));
  int pathSlot = lua_gettop(L);
  int status = load_script_chunk(L, lua_tostring(L, pathSlot));
  if (status == LUA_ERRFILE)
  {
    lua_pushfstring(L, "%s%s", lua_default_script_folder.c_str(), lua_tostring(L, pathSlot));
    // The fallback path takes over the same slot, so the chunk name, the messages, the watcher and
    // the current folder all use the path tried last: main.lua becomes scripts/LuaSys/main.lua.
    lua_replace(L, pathSlot);
    status = load_script_chunk(L, lua_tostring(L, pathSlot));
  }
  const char *path = lua_tostring(L, pathSlot);
  if (status == LUA_ERRFILE)
    luaL_error(L, "LUA load file: cannot open %s\n", path);
  if (status != 0)
  {
    // The library's own load failure: no error function sees it.
    if (current_lua_scene)
      current_lua_scene->watchFailedFile(L, path);
    lua_pushfstring(L, "LUA load file: %s\n", lua_tostring(L, -1));
    raise_lua_error_past_handlers(L);
  }
  if (current_lua_scene)
    current_lua_scene->watchFile(L, path);
  lua_pushstring(L, lua_current_script_folder.c_str());
  int savedFolderSlot = pathSlot + 1;
  // The loaded chunk is on top and lua_call needs it there, so the saved folder goes beneath it:
  // path, folder, chunk. Results then land above the folder, whose slot number stays valid.
  lua_insert(L, savedFolderSlot);
  set_current_folder_of(path);
  lua_call(L, 0, LUA_MULTRET);
  // An included file changed the folder to its own; this gives the including script its folder
  // back for its next include.
  lua_current_script_folder = lua_tostring(L, savedFolderSlot);
}

bool lua_run_file(lua_State *L, const char *path)
{
  if (!L)
    return false;
  run_lua_outermost(L, run_file_unprotected, const_cast<char *>(path));
  // Clears the caller's slots too. A C function called from Lua loses its arguments here, and
  // strings read from those slots may no longer be used.
  lua_settop(L, 0);
  return true;
}

int lua_include_script(lua_State *L)
{
  if (lua_gettop(L) != 1)
    return 0;
  const char *given = luaL_checkstring(L, 1);
  // A plain array, since luaL_error would jump past a std::string's destructor. Names of up to 511
  // characters fit.
  char name[512];
  if (strlen(given) >= sizeof(name))
    luaL_error(L, "cannot load file '%s'", given);
  strcpy(name, given);
  normalize_path(name);
  const char *current = lua_current_script_folder.c_str(), *fallback = lua_default_script_folder.c_str();
  lua_pushstring(L, name);
  lua_pushfstring(L, "%s%s", current, name);
  lua_pushfstring(L, "%s%s", fallback, name);
  lua_pushfstring(L, "%s%s%s", fallback, current, name);
  // Slots 2 to 5 hold the candidates and the first existing file wins. With current folder ai/ and
  // name a.lua they are a.lua, ai/a.lua, scripts/LuaSys/a.lua and scripts/LuaSys/ai/a.lua.
  for (int candidate = 2; candidate <= 5; candidate++)
    if (file_exists(lua_tostring(L, candidate)))
    {
      lua_run_file(L, lua_tostring(L, candidate));
      return 0;
    }
  return luaL_error(L, "cannot load file '%s'", name);
}

static void open_libraries_and_entry_points(lua_State *L, void *)
{
  static const luaL_Reg libraries[] = {{"", luaopen_base}, {LUA_TABLIBNAME, luaopen_table}, {LUA_IOLIBNAME, luaopen_io},
    {LUA_OSLIBNAME, luaopen_os}, {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math},
    {LUA_DBLIBNAME, luaopen_debug}};
  for (const luaL_Reg &lib : libraries)
  {
    lua_pushcfunction(L, lib.func);
    lua_pushstring(L, lib.name);
    lua_call(L, 1, 0);
    lua_settop(L, 0);
  }
  keep_lua_errors_fatal(L);
  // These calls only install the three names; their bodies run when a script calls them.
  lua_register(L, "__registerDebugFunctions", __registerDebugFunctions);
  lua_register(L, "__registerSystemFunctions", __registerSystemFunctions);
  lua_register(L, "__registerGUIFunctions", __registerGUIFunctions);
}

lua_State *create_lua_state()
{
  lua_State *L = luaL_newstate();
  if (!L)
    return nullptr;
  // Set before the first call that can raise, so an unprotected error meets this handler.
  lua_atpanic(L, lua_panic_handler);
  run_lua_outermost(L, open_libraries_and_entry_points, nullptr);
  lua_settop(L, 0);
  lua_run_file(L, "common.lua");
  return L;
}

void lua_register_function(lua_State *L, const char *name, lua_CFunction f) { lua_register(L, name, f); }

void lua_create_global_table(lua_State *L, const char *name, bool replace)
{
  if (!replace)
  {
    lua_pushstring(L, name);
    // A raw read avoids a metatable on the globals, whose __index could raise or invent a value.
    // Any value but nil counts as existing, not just a table.
    lua_rawget(L, LUA_GLOBALSINDEX);
    bool exists = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (exists)
      return;
  }
  lua_newtable(L);
  lua_setglobal(L, name);
}

// The table must exist already, as setting a field on a nil global raises a Lua error. An earlier
// function of that name is replaced.
void lua_register_table_function(lua_State *L, const char *table, const char *name, lua_CFunction f)
{
  lua_getglobal(L, table);
  lua_pushcfunction(L, f);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

void lua_set_global_number(lua_State *L, const char *name, float value)
{
  lua_push_float(L, value);
  lua_setglobal(L, name);
}
