// Every Lua error ends the program with "exception: LuaException(L, errcode)". The Lua library
// unwinds with longjmp, so the fatal error is raised only from C++ frames outside every Lua call:
// the outermost entry runs under one protected call and raises it when that call fails; an error
// with no protection at all reaches the panic function. Inside Lua, the libraries' own protected
// calls (pcall, xpcall, coroutine.resume and wrap, the loaders) are replaced by forms that let
// errors through.
#pragma once
#include <lua.hpp>

using LuaBody = void (*)(lua_State *L, void *arg);

// Runs body in the state: directly when a Lua call is already running there (its errors then reach
// the outermost entry), otherwise protected, ending in the fatal error when the body fails.
void run_lua_outermost(lua_State *L, LuaBody body, void *arg);

// Raises the value on top the way the library's own failures (a syntax error, exhausted memory)
// were raised: no error function of an enclosing xpcall runs for it.
[[noreturn]] void raise_lua_error_past_handlers(lua_State *L);

// From inside a Lua call: unwinds to the outermost entry, which then ends the program with this
// location and text (taken verbatim); no error function of an xpcall runs on the way.
[[noreturn]] void raise_lua_fatal(lua_State *L, const char *file, int line, const char *text);

int lua_panic_handler(lua_State *L);

// Puts the fatal forms of pcall, xpcall, coroutine.resume and wrap, load, loadstring and loadfile
// in place.
void keep_lua_errors_fatal(lua_State *L);
