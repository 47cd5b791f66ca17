#include "luaErrors.h"
#include <bindLua/mvu_scriptSys.h>
#include <console/mvu_console.h>
#include <debug/mvu_fatal.h>
#include <ctype.h>
#include <cstdlib>
#include <stdio.h>
#include <string>

namespace
{
// The fatal error on its way out of Lua: set when an error must pass every error function, with
// a text of its own when the raiser gave one (else the library's exception text is reported).
struct PendingFatal
{
  bool active = false;
  const char *file = nullptr;
  int line = -1;
  std::string text;
};
PendingFatal pending;

[[noreturn]] void end_with_fatal()
{
  PendingFatal p = std::move(pending);
  pending = PendingFatal();
  if (p.file)
  {
    set_fatal_location(p.file, p.line);
    fatal_error("%s", p.text.c_str());
  }
  set_fatal_location("prog/3rdPartyLibs/scripts/lua-5.0.2/src/luaExcept", 32);
  fatal_error("exception: LuaException(L, errcode)");
}
} // namespace

namespace
{
// Whether the first line of an error text holds a position as Lua writes it ("name:12:").
bool has_position(const char *text)
{
  for (const char *p = text; *p && *p != '\n'; p++)
    if (*p == ':' && isdigit((unsigned char)p[1]))
    {
      const char *q = p + 1;
      while (isdigit((unsigned char)*q))
        q++;
      if (*q == ':')
        return true;
    }
  return false;
}

// "name:12: " of the innermost script line running, empty when none is.
std::string script_position(lua_State *L)
{
  lua_Debug ar;
  for (int level = 0; lua_getstack(L, level, &ar); level++)
    if (lua_getinfo(L, "Sl", &ar) && ar.currentline > 0)
      return std::string(ar.short_src) + ":" + std::to_string(ar.currentline) + ": ";
  return std::string();
}
} // namespace

void report_lua_error(lua_State *L)
{
  const char *text = lua_tostring(L, -1);
  std::string message = text ? text : "(error object is not a string)";
  if (!has_position(message.c_str()))
    message = script_position(L) + message;
  fprintf(stderr, "%s\n", message.c_str());
  console::print("\n%s", message.c_str());
}

void raise_lua_error_past_handlers(lua_State *L)
{
  pending.active = true;
  lua_error(L);
  std::abort();
}

namespace
{
struct OutermostCall
{
  LuaBody body;
  void *arg;
};

// The message handler of the outermost call: the error is told while its script line is known.
int report_outermost_error(lua_State *L)
{
  if (!pending.file)
    report_lua_error(L);
  return 1;
}

int run_outermost_call(lua_State *L)
{
  const OutermostCall *call = static_cast<const OutermostCall *>(lua_touserdata(L, 1));
  lua_remove(L, 1);
  call->body(L, call->arg);
  return 0;
}

// pcall (f, ...): f runs unprotected; when it returns, the call succeeded.
int pcall_letting_errors_through(lua_State *L)
{
  luaL_checkany(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  luaL_checkstack(L, 1, "too many results");
  lua_pushboolean(L, 1);
  lua_insert(L, 1);
  return lua_gettop(L);
}

// The error function of xpcall: the script's handler runs for an ordinary error, as it did before
// the program ended; an error already bound for the fatal path passes it by.
int call_error_function(lua_State *L)
{
  if (pending.active)
    return 1;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// No error is on its way out when a script starts an xpcall: any mark left is stale (an error
// caught by a protected call of native code) and is dropped.
int xpcall_letting_errors_through(lua_State *L)
{
  pending = PendingFatal();
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_pushcclosure(L, call_error_function, 1);
  lua_insert(L, 1);
  if (lua_pcall(L, 0, LUA_MULTRET, 1) != 0)
    raise_lua_error_past_handlers(L);
  luaL_checkstack(L, 1, "too many results");
  lua_pushboolean(L, 1);
  lua_replace(L, 1);
  return lua_gettop(L);
}

// Why a coroutine cannot be resumed (answered, not raised, as the library does); null when it can.
const char *resume_refusal(lua_State *L, lua_State *co)
{
  lua_Debug ar;
  int status = lua_status(co);
  if (co != L && status == 0 && lua_gettop(co) == 0)
    return "cannot resume dead coroutine";
  if (co == L || (status != LUA_YIELD && (status != 0 || lua_getstack(co, 0, &ar))))
    return "cannot resume non-suspended coroutine";
  return nullptr;
}

// Resumes with the arguments above `first` and moves the results over; an error inside the
// coroutine goes on in the resuming thread as it is, past every error function.
int resume_moving_results(lua_State *L, lua_State *co, int first)
{
  int args = lua_gettop(L) - first + 1;
  if (!lua_checkstack(co, args))
    luaL_error(L, "too many arguments to resume");
  lua_xmove(L, co, args);
  int status = lua_resume(co, args);
  if (status != 0 && status != LUA_YIELD)
  {
    lua_xmove(co, L, 1);
    raise_lua_error_past_handlers(L);
  }
  int results = lua_gettop(co);
  if (!lua_checkstack(L, results + 1))
    luaL_error(L, "too many results to resume");
  lua_xmove(co, L, results);
  return results;
}

int resume_letting_errors_through(lua_State *L)
{
  lua_State *co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  if (const char *refusal = resume_refusal(L, co))
  {
    lua_pushboolean(L, 0);
    lua_pushstring(L, refusal);
    return 2;
  }
  lua_pushboolean(L, 1);
  lua_insert(L, 2);
  return resume_moving_results(L, co, 3) + 1;
}

// The function that coroutine.wrap makes: a refusal is an ordinary error of the caller.
int resume_wrapped(lua_State *L)
{
  lua_State *co = lua_tothread(L, lua_upvalueindex(1));
  if (const char *refusal = resume_refusal(L, co))
    luaL_error(L, "%s", refusal);
  return resume_moving_results(L, co, 1);
}

int wrap_letting_errors_through(lua_State *L)
{
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_State *co = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  lua_pushcclosure(L, resume_wrapped, 1);
  return 1;
}

int loadstring_letting_errors_through(lua_State *L)
{
  size_t size;
  const char *text = luaL_checklstring(L, 1, &size);
  const char *chunkName = luaL_optstring(L, 2, text);
  if (luaL_loadbuffer(L, text, size, chunkName) != 0)
    raise_lua_error_past_handlers(L);
  return 1;
}

// A file that does not open is still an answer (nil and the message), not an error.
int loadfile_letting_errors_through(lua_State *L)
{
  int status = luaL_loadfile(L, luaL_optstring(L, 1, nullptr));
  if (status == LUA_ERRFILE)
  {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }
  if (status != 0)
    raise_lua_error_past_handlers(L);
  return 1;
}

// load (reader [, name]) through the library's own, whose failure answer becomes the error.
int load_letting_errors_through(lua_State *L)
{
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 2);
  if (lua_isnil(L, -2))
    raise_lua_error_past_handlers(L);
  lua_pop(L, 1);
  return 1;
}
} // namespace

void run_lua_outermost(lua_State *L, LuaBody body, void *arg)
{
  lua_Debug ar;
  if (lua_getstack(L, 0, &ar))
  {
    body(L, arg);
    return;
  }
  pending = PendingFatal();
  OutermostCall call{body, arg};
  LuaRunningScope watched(L);
  lua_pushcfunction(L, report_outermost_error);
  lua_pushcfunction(L, run_outermost_call);
  lua_pushlightuserdata(L, &call);
  if (lua_pcall(L, 1, 0, -3) != 0)
    end_with_fatal();
  lua_pop(L, 1);
}

void raise_lua_fatal(lua_State *L, const char *file, int line, const char *text)
{
  pending.file = file;
  pending.line = line;
  pending.text = text;
  lua_pushstring(L, text);
  raise_lua_error_past_handlers(L);
}

int lua_panic_handler(lua_State *L)
{
  if (!pending.file)
    report_lua_error(L);
  end_with_fatal();
}

void keep_lua_errors_fatal(lua_State *L)
{
  lua_register(L, "pcall", pcall_letting_errors_through);
  lua_register(L, "xpcall", xpcall_letting_errors_through);
  lua_register(L, "loadstring", loadstring_letting_errors_through);
  lua_register(L, "loadfile", loadfile_letting_errors_through);
  lua_getglobal(L, "load");
  lua_pushcclosure(L, load_letting_errors_through, 1);
  lua_setglobal(L, "load");
  lua_getglobal(L, "coroutine");
  lua_pushcfunction(L, resume_letting_errors_through);
  lua_setfield(L, -2, "resume");
  lua_pushcfunction(L, wrap_letting_errors_through);
  lua_setfield(L, -2, "wrap");
  lua_pop(L, 1);
}
