// Each case defines run() in both languages doing the same work (globals where the other side has
// globals, the same operators, the same data); the benchmark times one call of run().
#include <benchmark/benchmark.h>
#include <fairRounds.h>
#include <squirrel.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// Both scripts must define a global run() that takes no arguments, because the two runners look it
// up by that name. Top-level code in a script is setup and is not timed.
struct Case {
  const char* name;
  const char* squirrel;
  const char* lua;
};

// The runners throw away what run() returns, so nothing checks that the two sides agree, and an
// edit to one script has to be carried over by hand. Indices shift by one between the languages:
// in the sort case a[100] + b[200] in Squirrel is a[101] + b[201] in Lua. That case fills its
// array from a fixed generator, so both sides sort the same numbers: 12345 * 75 + 74 = 925949, and
// modulo 65537 the first element is 8431.
const Case kCases[] = {
    {"fib",
     "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
     "function run() { return fib(27); }",
     "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "function run() return fib(27) end"},
    {"loops",
     "function run() { local s = 0; for (local i = 0; i < 1000; i++) for (local j = 0; j < 1000; j++) s += j; return s; }",
     "function run() local s = 0 for i = 0, 999 do for j = 0, 999 do s = s + j end end return s end"},
    {"while_loops",
     "function run() { local s = 0, i = 0; while (i < 1000000) { s += i % 8; i++; } return s; }",
     "function run() local s, i = 0, 0 while i < 1000000 do s = s + i % 8; i = i + 1 end return s end"},
    {"string_build",
     "function run() { local parts = []; for (local i = 0; i < 20000; i++) parts.append(\"item\" + i); local s = \"\"; "
     "for (local i = 0; i < 2000; i++) s += parts[i]; return s.len(); }",
     "function run() local parts = {} for i = 0, 19999 do parts[i + 1] = \"item\" .. i end local s = \"\" "
     "for i = 1, 2000 do s = s .. parts[i] end return #s end"},
    {"table_access",
     "function run() { local t = {}; for (local i = 0; i < 100000; i++) t[i] <- i; local s = 0; "
     "for (local k = 0; k < 5; k++) for (local i = 0; i < 100000; i++) s += t[i]; "
     "local o = { x = 1, y = 2, z = 3 }; for (local i = 0; i < 300000; i++) o.x = o.y + o.z; return s; }",
     "function run() local t = {} for i = 0, 99999 do t[i] = i end local s = 0 "
     "for k = 1, 5 do for i = 0, 99999 do s = s + t[i] end end "
     "local o = { x = 1, y = 2, z = 3 } for i = 1, 300000 do o.x = o.y + o.z end return s end"},
    {"array_access",
     "function run() { local a = array(100000); for (local i = 0; i < 100000; i++) a[i] = 1; local s = 0; for (local k = 0; k < 10; k++) "
     "for (local i = 0; i < 100000; i++) { a[i] = a[i] + k; s += a[i]; } return s; }",
     "function run() local a = {} for i = 1, 100000 do a[i] = 1 end local s = 0 for k = 0, 9 do "
     "for i = 1, 100000 do a[i] = a[i] + k; s = s + a[i] end end return s end"},
    {"method_calls",
     "class Acc { total = 0; function add(n) { total += n; return this; } function get() { return total; } }\n"
     "function run() { local a = Acc(); for (local i = 0; i < 500000; i++) a.add(i); return a.get(); }",
     "local Acc = {} Acc.__index = Acc\n"
     "function Acc.new() return setmetatable({ total = 0 }, Acc) end\n"
     "function Acc:add(n) self.total = self.total + n return self end\n"
     "function Acc:get() return self.total end\n"
     "function run() local a = Acc.new() for i = 0, 499999 do a:add(i) end return a:get() end"},
    {"sort",
     "function qsort(a, lo, hi) { if (lo >= hi) return; local p = a[(lo + hi) / 2], i = lo, j = hi;\n"
     "  while (i <= j) { while (a[i] < p) i++; while (a[j] > p) j--; if (i <= j) { local t = a[i]; a[i] = a[j]; a[j] = t; i++; j--; } }\n"
     "  qsort(a, lo, j); qsort(a, i, hi); }\n"
     "function run() { local a = array(30000); local x = 12345; for (local i = 0; i < 30000; i++) "
     "{ x = (x * 75 + 74) % 65537; a[i] = x; } qsort(a, 0, 29999); "
     "local b = array(30000); for (local i = 0; i < 30000; i++) b[i] = a[i]; b.sort(); return a[100] + b[200]; }",
     "function qsort(a, lo, hi) if lo >= hi then return end local p = a[math.floor((lo + hi) / 2)] local i, j = lo, hi\n"
     "  while i <= j do while a[i] < p do i = i + 1 end while a[j] > p do j = j - 1 end if i <= j then a[i], a[j] = a[j], a[i]; i = i + 1; j = j - 1 end end\n"
     "  qsort(a, lo, j) qsort(a, i, hi) end\n"
     "function run() local a = {} local x = 12345 for i = 1, 30000 do "
     "x = (x * 75 + 74) % 65537 a[i] = x end qsort(a, 1, 30000) "
     "local b = {} for i = 1, 30000 do b[i] = a[i] end table.sort(b) return a[101] + b[201] end"},
    // Globals read from methods of objects whose _get does not know them: the _get says "not
    // found" and the read goes on to the root table (Lua: an __index function falling back to _G).
    {"get_miss_delegate",
     "g <- 1; finder <- delegate { _get = function(k) { throw null; } } : { function sum() { local s = 0; "
     "for (local i = 0; i < 20000; i++) s += g; return s; } };\n"
     "function run() { return finder.sum(); }",
     "g = 1 local finder = setmetatable({}, { __index = function(t, k) return _G[k] end })\n"
     "function finder.sum() local s = 0 for i = 1, 20000 do s = s + finder.g end return s end\n"
     "function run() return finder.sum() end"},
    {"get_miss_class",
     "g <- 1; class Finder { function _get(k) { throw null; } function sum() { local s = 0; "
     "for (local i = 0; i < 20000; i++) s += g; return s; } } finder <- Finder();\n"
     "function run() { return finder.sum(); }",
     "g = 1 local finder = setmetatable({}, { __index = function(t, k) return _G[k] end })\n"
     "function finder.sum() local s = 0 for i = 1, 20000 do s = s + finder.g end return s end\n"
     "function run() return finder.sum() end"},
    // the binding layer's member variables: a native _get that knows only its own names
    {"get_miss_native",
     "g <- 1; class Finder extends Host { function sum() { local s = 0; "
     "for (local i = 0; i < 20000; i++) s += g + num; return s; } } finder <- Finder();\n"
     "function run() { return finder.sum(); }",
     "g = 1 local finder = setmetatable({}, { __index = hostget })\n"
     "function finder.sum() local s = 0 for i = 1, 20000 do s = s + finder.g + finder.num end return s end\n"
     "function run() return finder.sum() end"},
};

// "num" is the host's member; any other name is not found, which a lookup takes as a miss.
SQInteger sqHostGet(HSQUIRRELVM v) {
  // The starting value keeps k a valid string for strcmp when the key is not a string and
  // sq_getstring is not called.
  const SQChar* k = "";
  if (sq_gettype(v, 2) == OT_STRING) sq_getstring(v, 2, &k);
  if (std::strcmp(k, "num") == 0) {
    // The same value as in luaHostGet, so each pass of get_miss_native adds g + num = 1 + 2 = 3 in
    // both languages, 60,000 after 20,000 passes.
    sq_pushinteger(v, 2);
    return 1;
  }
  // Clearing the last error before returning SQ_ERROR is the native form of the "throw null" in
  // the script finders. With another error value left in place, reading g would fail instead of
  // going on to the root table.
  sq_reseterror(v);
  return SQ_ERROR;
}

// Must run before a case is executed, since get_miss_native extends Host in its top-level code.
// The first sq_newslot finds the class at -3 and stores _get in it; each one pops its key and
// value, so for the second the root table is at -3 and receives Host. The final pop leaves the
// stack as it was.
void sqDefineHost(HSQUIRRELVM v) {
  sq_pushroottable(v);
  sq_pushstring(v, "Host", -1);
  sq_newclass(v, SQFalse);
  sq_pushstring(v, "_get", -1);
  sq_newclosure(v, sqHostGet, 0);
  sq_newslot(v, -3, SQFalse);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
}

// Lua does not go on to the globals by itself after an __index function, so this one does the
// fallback that Squirrel's lookup does after a miss. An unknown name gives nil.
int luaHostGet(lua_State* L) {
  const char* k = lua_tostring(L, 2);
  if (k && std::strcmp(k, "num") == 0) {
    lua_pushinteger(L, 2);
    return 1;
  }
  // lua_rawget replaces the key on top of the stack with the value found, so it is given a copy of
  // the argument.
  lua_pushvalue(L, 2);
  lua_rawget(L, LUA_GLOBALSINDEX);
  return 1;
}

// Goes to stderr so that script output and errors do not mix with the results the benchmark
// library prints on stdout.
void sqPrint(HSQUIRRELVM, const SQChar* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
}

// Opens a fresh virtual machine for each run of the benchmark, so no case sees another's globals.
// Compiling and the top-level code stay outside the timed loop; an iteration covers finding run()
// in the root table, calling it and clearing the stack.
void BM_Squirrel(benchmark::State& state, const Case* c) {
  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, sqPrint);
  sqDefineHost(v);
  if (SQ_FAILED(sq_compilebuffer(v, c->squirrel, SQInteger(std::strlen(c->squirrel)), c->name, SQTrue))) {
    state.SkipWithError("compile failed");
    sq_close(v);
    return;
  }
  // The compiled script is already on the stack, and the root table pushed here becomes its
  // "this". The call removes its arguments but leaves the closure, which the pop takes off.
  sq_pushroottable(v);
  sq_call(v, 1, SQFalse, SQTrue);
  sq_pop(v, 1);
  for (auto _ : state) {
    sq_pushroottable(v);
    sq_pushstring(v, "run", -1);
    sq_get(v, -2);
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQTrue, SQTrue))) {
      state.SkipWithError("run failed");
      break;
    }
    // Three values are left after the call: the root table, the function that sq_get put in place
    // of its name, and the result. Popping fewer would make the stack grow with each iteration.
    sq_pop(v, 3);
  }
  sq_close(v);
}

// The counterpart of BM_Squirrel with the same division: state, libraries and top-level code
// first, then only the lookup and call of run() in the timed loop.
void BM_Lua(benchmark::State& state, const Case* c) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  // Registered before the script runs, because get_miss_native reads hostget while building its
  // metatable at the top level.
  lua_register(L, "hostget", luaHostGet);
  if (luaL_dostring(L, c->lua) != 0) {
    // The message belongs to the Lua state, so it has to be handed over before lua_close.
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  for (auto _ : state) {
    lua_getglobal(L, "run");
    if (lua_pcall(L, 0, 1, 0) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    // lua_pcall takes the function off the stack itself, so only the one result is left, unlike
    // the three values in BM_Squirrel.
    lua_pop(L, 1);
  }
  lua_close(L);
}

// The benchmarks keep the address of each case, which works because kCases lives as long as the
// program. The names passed to fair_compare are built exactly like the registered ones, for
// example Squirrel/fib and Lua51/fib, and have to stay in step with them.
int registerAll() {
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark((std::string("Squirrel/") + c.name).c_str(), BM_Squirrel, &c)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Lua51/") + c.name).c_str(), BM_Lua, &c)->Unit(benchmark::kMillisecond);
    fair_compare(std::string("Squirrel/") + c.name, std::string("Lua51/") + c.name);
  }
  return 0;
}
// Initialising this constant is what runs registerAll, before main starts; the value itself
// carries nothing. kCases holds only literals and so is ready by then.
const int kRegistered = registerAll();

}  // namespace
