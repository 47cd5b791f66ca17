// The engine tables of every state: morvu (include, localized texts, logging, fatal stop, screen
// messages), console and game (random numbers), and the classes Color and Vector3.
#include <bindLua/mvu_luaColorVector3.h>
#include <bindLua/mvu_scriptSys.h>
#include "engineNeighbours.h"
#include <console/mvu_console.h>
#include <localization/mvu_localization.h>
#include <workCycle/mvu_fatalBox.h>
#include "luaErrors.h"
#include "luaNumbers.h"
#include "scriptSys_local.h"
#include <cstdint>

namespace
{
// Functions that take a text use their last argument; null when there is none or it has no text.
const char *last_text(lua_State *L) { return lua_gettop(L) ? lua_tostring(L, -1) : nullptr; }

int get_loc_text(lua_State *L)
{
  const char *key = last_text(L);
  lua_pushstring(L, key ? localization_entry_text(find_localization_entry(key)) : "");
  return 1;
}

int console_is_visible(lua_State *L)
{
  lua_pushboolean(L, console::isVisible());
  return 1;
}

int console_show(lua_State *)
{
  console::show();
  return 0;
}

int console_hide(lua_State *)
{
  console::hide();
  return 0;
}

int console_puts(lua_State *L)
{
  // A colon call, console:puts(text), passes the table first; taking the last argument makes both
  // call forms work. Without a text nothing is printed.
  if (const char *text = last_text(L))
    console::puts(text);
  return 0;
}

int console_command(lua_State *L)
{
  if (const char *line = last_text(L))
    console::command(line);
  return 0;
}

int console_add_history_command(lua_State *L)
{
  if (const char *line = last_text(L))
    console::add_history_command(line);
  return 0;
}

int console_get_prev_command(lua_State *L)
{
  lua_pushstring(L, console::get_prev_command());
  return 1;
}

int console_get_next_command(lua_State *L)
{
  lua_pushstring(L, console::get_next_command());
  return 1;
}

// Rounds to the nearest whole number, halves to even in the default rounding mode: 2.5 gives 2,
// 3.5 gives 4. NaN and values outside int32 become INT32_MIN.
int32_t whole_argument(lua_State *L, int index) { return float_to_int_round(lua_to_float(L, index)); }

// A value between lo and hi, both included; the span is taken in 64 bits, as it may exceed int32.
int32_t random_between(int32_t lo, int32_t hi)
{
  // Equal bounds return without drawing a number, so the random sequence does not advance.
  if (lo == hi)
    return lo;
  // With lo 3 and hi 7 the span is 5, the remainder runs from 0 to 4 and the result from 3 to 7.
  return int32_t(lo + engine_rand() % (int64_t(hi) - lo + 1));
}

// random() gives a fraction, random(n) a whole number from 1 to n, random(a, b) one between the
// bounds; further arguments are ignored.
int game_random(lua_State *L)
{
  int args = lua_gettop(L);
  if (args == 0)
  {
    // The factor is a power of two, so the scaling adds no rounding: a draw of 16384 gives 0.5.
    lua_push_float(L, float(engine_rand()) * (1.0f / 32768.0f));
    return 1;
  }
  int32_t result;
  if (args == 1)
  {
    int32_t n = whole_argument(L, 1);
    // The test for n <= 1 also keeps zero out of the modulo; it answers 1 without a draw.
    result = n <= 1 ? 1 : engine_rand() % n + 1;
  }
  else
  {
    int32_t a = whole_argument(L, 1), b = whole_argument(L, 2);
    // random_between needs lo <= hi, so bounds given in reverse are swapped.
    result = a < b ? random_between(a, b) : random_between(b, a);
  }
  lua_push_float(L, float(result));
  return 1;
}

int accept_arguments(lua_State *) { return 0; }

int stop_with_message(lua_State *L)
{
  if (lua_gettop(L) == 1)
  {
    const char *text = lua_tostring(L, 1);
    // Unwinds with longjmp to the outermost entry and does not return, so no object with a
    // destructor may live in this frame. A null text is replaced because raise_lua_fatal assigns
    // it to a std::string.
    raise_lua_fatal(L, "prog/engine2/bindLua/ScriptSys", 186, text ? text : "");
  }
  return 0;
}

int screen_log(lua_State *L)
{
  if (lua_gettop(L) == 1)
    add_screen_message(lua_tostring(L, 1), nullptr, 0, E3DCOLOR(0xFFFFFFFFu));
  return 0;
}

int screen_log_colored(lua_State *L)
{
  if (lua_gettop(L) == 2)
  {
    E3DCOLOR color;
    lua_get_color(color, L, 1);
    add_screen_message(lua_tostring(L, 2), nullptr, 0, color);
  }
  return 0;
}

void register_into(lua_State *L, const char *table, const luaL_Reg *functions)
{
  // The list must end with an entry whose name is null, or the loop runs past it.
  for (const luaL_Reg *f = functions; f->name; f++)
    lua_register_table_function(L, table, f->name, f->func);
}
} // namespace

int __registerSystemFunctions(lua_State *L)
{
  static const luaL_Reg engine[] = {{"include", lua_include_script}, {"getLocText", get_loc_text}, {nullptr, nullptr}};
  static const luaL_Reg consoleFunctions[] = {{"isVisible", console_is_visible}, {"show", console_show}, {"hide", console_hide},
    {"puts", console_puts}, {"command", console_command}, {"add_history_command", console_add_history_command},
    {"get_prev_command", console_get_prev_command}, {"get_next_command", console_get_next_command}, {nullptr, nullptr}};
  static const luaL_Reg gameFunctions[] = {{"random", game_random}, {nullptr, nullptr}};
  lua_create_global_table(L, "morvu", false);
  register_into(L, "morvu", engine);
  lua_create_global_table(L, "console", false);
  register_into(L, "console", consoleFunctions);
  lua_create_global_table(L, "game", false);
  register_into(L, "game", gameFunctions);
  register_lua_color_class(L);
  register_lua_vector3_class(L);
  return 0;
}

// Logging that this system does not keep: the functions accept their arguments and do nothing.
int __registerDebugFunctions(lua_State *L)
{
  static const luaL_Reg debugFunctions[] = {{"__DEBUG", accept_arguments}, {"__LOG", accept_arguments},
    {"__SCRIPTLOG", accept_arguments}, {"__FATAL", stop_with_message}, {"__SCREENLOG", screen_log},
    {"__SCREENLOGC", screen_log_colored}, {"debugFlush", accept_arguments}, {nullptr, nullptr}};
  // The morvu table is created in __registerSystemFunctions, not here, so that function has to run
  // earlier.
  register_into(L, "morvu", debugFunctions);
  return 0;
}
