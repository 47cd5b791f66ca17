/*
 * Runs script files through the script system and checks where they are found, which folder is
 * current meanwhile, and how errors end the program. Each test writes its scripts into a fresh
 * folder, creates a state from common.lua there and reads the outcome from the calls recorded by
 * the fake neighbours. A recorded "puts:x@folder/" holds the printed text and, after the @, the
 * script folder current at that moment. Fatal ends are mostly caught as text, so the test goes on;
 * the death tests at the end let a process really exit.
 */
#include "fakeNeighbours.h"
#include "luaSnippet.h"
#include "scriptFolder.h"
#include <bindLua/mvu_scriptSys.h>
#include <debug/mvu_fatal.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <algorithm>

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace
{
// The same text is expected for syntax errors, raised errors and missing files alike, so it proves
// that the program ended on a Lua error but not on which one.
const char *const lua_exception = "prog/3rdPartyLibs/scripts/lua-5.0.2/src/luaExcept,32:\n    exception: LuaException(L, errcode)";
// The common.lua texts that go on to use console or morvu begin with these calls.
const char *const startup = "__registerSystemFunctions() __registerDebugFunctions() __registerGUIFunctions()\n";

// Records what the script system tells the owner on whose behalf scripts run.
class RecordingOwner : public LuaScriptOwner
{
public:
  void watchFile(lua_State *, const char *path) override { watched.push_back(path); }
  void watchFailedFile(lua_State *L, const char *path) override
  {
    failed.push_back(path);
    state = L;
  }
  std::vector<std::string> watched, failed;
  // When the startup script fails, create_lua_state does not return its state, so this is how a
  // test gets hold of it.
  lua_State *state = nullptr;
};

class ScriptSys : public ::testing::Test
{
protected:
  void SetUp() override { reset_fake_neighbours(); }
  void TearDown() override
  {
    // The owner is a local object of the test body and no longer exists here, so the pointer to it
    // is dropped before the state is closed.
    set_current_lua_scene(nullptr);
    if (L)
      lua_close(L);
  }

  // A state made from the folder's common.lua (the standard start-up unless the test wrote one).
  void start(const std::string &common = startup)
  {
    folder.write("scripts/LuaSys/common.lua", common);
    L = create_lua_state();
    ASSERT_NE(L, nullptr);
  }

  // Writes a script, runs it and returns the text of the fatal end it causes, so one test can try
  // several failing scripts in a row on the same state.
  std::string fatal_of_file(const std::string &path, const std::string &text)
  {
    folder.write(path, text);
    return mvu::fatal_text_of([&] { lua_run_file(L, path.c_str()); });
  }

  ScriptFolder folder;
  lua_State *L = nullptr;
};

TEST_F(ScriptSys, StateRunsCommonFromTheDefaultFolderWithThatFolderCurrent)
{
  start(std::string(startup) + "console.puts('common')");
  EXPECT_THAT(fake_neighbours.calls, ElementsAre("puts:common@scripts/LuaSys/"));
  EXPECT_EQ(fake_neighbours.guiRegistrations, 1);
  EXPECT_STREQ(lua_current_script_folder_text(), "");
  EXPECT_EQ(lua_gettop(L), 0);
}

// Both places hold a common.lua, since start() writes the one in the default folder. The file
// found under the bare name runs, and nothing follows the @ because that name has no folder part.
TEST_F(ScriptSys, StartupScriptAsNamedWinsOverTheDefaultFolder)
{
  folder.write("common.lua", std::string(startup) + "console.puts('top')");
  start(std::string(startup) + "console.puts('default')");
  EXPECT_THAT(fake_neighbours.calls, ElementsAre("puts:top@"));
}

TEST_F(ScriptSys, IncludeRunsTheNeighbourAndRestoresTheFolder)
{
  folder.write("scripts/LuaSys/x.lua", "console.puts('x')");
  start(std::string(startup) + "morvu.include('x.lua') console.puts('after')");
  EXPECT_THAT(fake_neighbours.calls, ElementsAre("puts:x@scripts/LuaSys/", "puts:after@scripts/LuaSys/"));
  EXPECT_STREQ(lua_current_script_folder_text(), "");
}

// The chain is common, menu/a, menu/b, then ../c, which leads back up to scripts/LuaSys/. Once b
// and c are done, a must see menu/ again, and common its own folder after that; otherwise their
// next relative include would search the wrong place.
TEST_F(ScriptSys, NestedIncludesRestoreTheFolderOfEachRunningFile)
{
  folder.write("scripts/LuaSys/menu/a.lua", "console.puts('a') morvu.include('b.lua') console.puts('a again')");
  folder.write("scripts/LuaSys/menu/b.lua", "console.puts('b') morvu.include('../c.lua')");
  folder.write("scripts/LuaSys/c.lua", "console.puts('c')");
  start(std::string(startup) + "morvu.include('menu/a.lua') console.puts('common again')");
  EXPECT_THAT(fake_neighbours.calls, ElementsAre("puts:a@scripts/LuaSys/menu/", "puts:b@scripts/LuaSys/menu/", "puts:c@scripts/LuaSys/",
                                       "puts:a again@scripts/LuaSys/menu/", "puts:common again@scripts/LuaSys/"));
}

// Each name exists in a chosen place and, but for the last, also in the next one of the search
// order, so the output shows which came first: a as named before sub/, b in sub/ before the
// default folder, c in the default folder before the default folder plus sub/, and d in that last
// place alone.
TEST_F(ScriptSys, IncludeTriesNameThenCurrentThenDefaultThenBoth)
{
  start();
  folder.write("sub/main.lua", "morvu.include('a.lua') morvu.include('b.lua') morvu.include('c.lua') morvu.include('d.lua')");
  folder.write("a.lua", "console.puts('a as named')");
  folder.write("sub/a.lua", "console.puts('a in current')");
  folder.write("sub/b.lua", "console.puts('b in current')");
  folder.write("scripts/LuaSys/b.lua", "console.puts('b in default')");
  folder.write("scripts/LuaSys/c.lua", "console.puts('c in default')");
  folder.write("scripts/LuaSys/sub/c.lua", "console.puts('c in both')");
  folder.write("scripts/LuaSys/sub/d.lua", "console.puts('d in both')");
  EXPECT_TRUE(lua_run_file(L, "sub/main.lua"));
  EXPECT_THAT(fake_neighbours.calls, ElementsAre("puts:a as named@", "puts:b in current@sub/", "puts:c in default@scripts/LuaSys/",
                                       "puts:d in both@scripts/LuaSys/sub/"));
}

TEST_F(ScriptSys, IncludedFileFoundThroughTheDefaultFolderIncludesFromThere)
{
  start();
  folder.write("scripts/LuaSys/menu/main.lua", "morvu.include('part.lua')");
  folder.write("scripts/LuaSys/menu/part.lua", "console.puts('part')");
  EXPECT_TRUE(lua_run_file(L, "menu/main.lua"));
  EXPECT_THAT(fake_neighbours.calls, ElementsAre("puts:part@scripts/LuaSys/menu/"));
}

// The escapes pass through C++ and then Lua, so the four backslashes reach include as a single
// one. Blanks at the ends, enclosing double quotes, "./" and a doubled slash are dropped too, and
// both names come down to a/b.lua.
TEST_F(ScriptSys, IncludeNormalisesBackslashesAndBlanks)
{
  start();
  folder.write("a/b.lua", "console.puts('b')");
  folder.write("main.lua", "morvu.include('  a\\\\b.lua ') morvu.include('\"./a//b.lua\"')");
  EXPECT_TRUE(lua_run_file(L, "main.lua"));
  EXPECT_THAT(fake_neighbours.calls, ElementsAre("puts:b@a/", "puts:b@a/"));
}

// select('#') counts the returned values, here none. x.lua does exist, so its missing output shows
// that the call with two arguments never ran it.
TEST_F(ScriptSys, IncludeWithoutExactlyOneArgumentDoesNothing)
{
  start();
  folder.write("x.lua", "console.puts('x')");
  folder.write("main.lua", "console.puts(select('#', morvu.include())) console.puts(select('#', morvu.include('x.lua', 'x.lua')))");
  EXPECT_TRUE(lua_run_file(L, "main.lua"));
  EXPECT_THAT(fake_neighbours.calls, ElementsAre("puts:0@", "puts:0@"));
}

TEST_F(ScriptSys, IncludeOfAMissingFileEndsTheProgram)
{
  start();
  EXPECT_EQ(fatal_of_file("main.lua", "morvu.include('no\\\\such.lua')"), lua_exception);
  EXPECT_EQ(fatal_of_file("long.lua", "morvu.include(string.rep('a', 600))"), lua_exception);
}

TEST_F(ScriptSys, RunFileFallsBackToTheDefaultFolderAndTellsTheOwner)
{
  start();
  RecordingOwner owner;
  set_current_lua_scene(&owner);
  folder.write("scripts/LuaSys/only.lua", "console.puts('only')");
  folder.write("here.lua", "return 1, 2, 3");
  // The 7 stands for a value left on the stack by earlier code. Running a file empties the whole
  // stack, this value and the three results of here.lua included.
  lua_pushnumber(L, 7);
  EXPECT_TRUE(lua_run_file(L, "only.lua"));
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_TRUE(lua_run_file(L, "here.lua"));
  EXPECT_EQ(lua_gettop(L), 0);
  // The owner is told the path under which the file was opened, not the name that was asked for.
  EXPECT_THAT(owner.watched, ElementsAre("scripts/LuaSys/only.lua", "here.lua"));
  EXPECT_TRUE(owner.failed.empty());
  EXPECT_THAT(fake_neighbours.calls, ElementsAre("puts:only@scripts/LuaSys/"));
}

TEST_F(ScriptSys, RunFileOnANullStateIsFalse) { EXPECT_FALSE(lua_run_file(nullptr, "common.lua")); }

// Neither list gets an entry, as no file was opened. The next test is the counterpart: a file that
// opens but does not compile is reported as failed, and not as watched.
TEST_F(ScriptSys, FileThatOpensNowhereEndsTheProgramWithoutTellingTheOwner)
{
  start();
  RecordingOwner owner;
  set_current_lua_scene(&owner);
  EXPECT_EQ(mvu::fatal_text_of([&] { lua_run_file(L, "missing.lua"); }), lua_exception);
  EXPECT_TRUE(owner.watched.empty());
  EXPECT_TRUE(owner.failed.empty());
}

TEST_F(ScriptSys, SyntaxErrorEndsTheProgramAfterTellingTheOwner)
{
  start();
  RecordingOwner owner;
  set_current_lua_scene(&owner);
  EXPECT_EQ(fatal_of_file("scripts/LuaSys/bad.lua", "x = = 1"), lua_exception);
  EXPECT_THAT(owner.failed, ElementsAre("scripts/LuaSys/bad.lua"));
  EXPECT_TRUE(owner.watched.empty());
}

TEST_F(ScriptSys, SyntaxErrorInTheStartupScriptEndsTheProgram)
{
  // The owner has to be set before the state is created, because the failing script runs during
  // the creation.
  RecordingOwner owner;
  set_current_lua_scene(&owner);
  folder.write("scripts/LuaSys/common.lua", "if then");
  EXPECT_EQ(mvu::fatal_text_of([] { create_lua_state(); }), lua_exception);
  EXPECT_THAT(owner.failed, ElementsAre("scripts/LuaSys/common.lua"));
  L = owner.state; // the program would have ended; the test closes the state
}

struct ErrorCase
{
  const char *name, *script;
  const char *message; // a part of the error's text, as a protected call of the test sees it
};

// Each row is used twice: once as a file, where the program must end, and once under run_snippet,
// where the message tells which error it was. The state is ready before either test begins, and
// raise.lua serves the row that includes a file.
class ScriptErrors : public ScriptSys, public ::testing::WithParamInterface<ErrorCase>
{
protected:
  void SetUp() override
  {
    ScriptSys::SetUp();
    start();
    folder.write("scripts/LuaSys/raise.lua", "error('x')");
  }
};

// Whatever protection a script puts around an error, the program ends; nothing after it runs.
TEST_P(ScriptErrors, EndTheProgram)
{
  EXPECT_EQ(fatal_of_file("main.lua", std::string(GetParam().script) + "\nconsole.puts('went on')"), lua_exception);
  EXPECT_THAT(fake_neighbours.calls, ::testing::Not(::testing::Contains(HasSubstr("went on"))));
}

// The error itself is told, with its script line, before the fatal report that names only the
// Lua exception.
TEST_F(ScriptSys, ErrorThatEndsTheProgramIsToldWithItsLine)
{
  start();
  const struct
  {
    const char *script, *told;
  } cases[] = {
    {"x = 1\nlocal t = nil; t.x = 1", "main.lua\"]:2: attempt to index local 't' (a nil value)"},
    {"x = 1\n\nstring.rep()", "main.lua\"]:3: bad argument #1 to 'rep'"}, // raised natively: the script's line
    {"x = = 1", "main.lua\"]:1: unexpected symbol near '='"},
  };
  for (const auto &c : cases)
  {
    // Without clearing, a message recorded for the previous script could satisfy the check for
    // this one.
    fake_neighbours.calls.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(fatal_of_file("main.lua", c.script), lua_exception);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(c.told));
    EXPECT_THAT(fake_neighbours.calls, ::testing::Contains(HasSubstr(c.told)));
  }
}

// The same scripts under the test's own protected call show which error it was.
TEST_P(ScriptErrors, RaiseTheIntendedError)
{
  EXPECT_THAT(run_snippet(L, GetParam().script), ::testing::AllOf(::testing::StartsWith("error: "), HasSubstr(GetParam().message)));
}

// The scripts wrap their errors in pcall, xpcall or coroutines, and still run_snippet has to see
// the error, so that protection lets it through. In InCoroutineResume the first resume ends at the
// yield and the second meets the error. In InXpcall, level 0 adds no position and the handler's
// return value is the message that arrives. SyntaxInLoad delivers 'if' and then nil, so the parser
// meets the end of the text. In FromTheStackCheck the "+ 1" prevents a tail call, so the frames
// pile up.
const ErrorCase script_errors[] = {
  {"Plain", "local t = nil; t.x = 1", "attempt to index local 't'"},
  {"Raised", "error('stop')", "stop"},
  {"InPcall", "pcall(error, 'stop')", "stop"},
  {"InNestedPcall", "pcall(pcall, function() local x = {} .. 1 end)", "attempt to concatenate"},
  {"InXpcall", "xpcall(function() error('xp', 0) end, function(e) return e .. ' seen by the handler' end)", "xp seen by the handler"},
  {"InCoroutineResume", "local co = coroutine.create(function() coroutine.yield(1) error('late') end) coroutine.resume(co) "
                        "pcall(coroutine.resume, co)", "late"},
  {"InCoroutineWrap", "pcall(coroutine.wrap(function() error('wrapped') end))", "wrapped"},
  {"WrappedCoroutineCalledWhenDead", "local f = coroutine.wrap(function() end) f() pcall(f)", "cannot resume dead coroutine"},
  {"InNestedCoroutines", "coroutine.resume(coroutine.create(function() coroutine.resume(coroutine.create(function() error('x') end)) end))", "x"},
  {"SyntaxInLoadstring", "pcall(loadstring, 'x = = 1')", "near '='"},
  {"SyntaxInLoad", "local done = false pcall(load, function() if done then return nil end done = true return 'if' end)", "<eof>"},
  {"InALibraryFunction", "pcall(string.rep)", "string expected"},
  {"InAnIncludedFile", "morvu.include('scripts/LuaSys/raise.lua')", "x"},
  {"FromTheStackCheck", "local function deep(n) return deep(n + 1) + 1 end pcall(deep, 1)", "stack overflow"},
};
INSTANTIATE_TEST_SUITE_P(All, ScriptErrors, ::testing::ValuesIn(script_errors), [](const auto &info) { return info.param.name; });

// The handler of the innermost xpcall still runs, exactly once, before the program ends.
TEST_F(ScriptSys, XpcallHandlerRunsBeforeTheEndAsInTheOriginalBuild)
{
  start();
  EXPECT_EQ(fatal_of_file("main.lua", "xpcall(function() error('e') end, function(e) console.puts('handler') return e end)"),
    lua_exception);
  EXPECT_EQ(std::count(fake_neighbours.calls.begin(), fake_neighbours.calls.end(), "puts:handler@"), 1);
}

// In each script the printing handler belongs to an outer xpcall, and the error starts further in:
// in an inner xpcall, a resumed coroutine, loadstring, a wrapped coroutine or an included file. In
// a.lua the inner handler prints nothing, so any "handler" in the record could come from the outer
// one alone.
TEST_F(ScriptSys, ErrorsPassingOuterHandlersOnTheirWayOutRunNoHandler)
{
  start();
  const char *handler = "function(e) console.puts('handler') return e end";
  EXPECT_EQ(fatal_of_file("a.lua", std::string("xpcall(function() xpcall(error, function(e) return e end) end, ") + handler + ")"),
    lua_exception);
  EXPECT_EQ(fatal_of_file("b.lua", std::string("xpcall(function() coroutine.resume(coroutine.create(function() error('x') end)) end, ") + handler + ")"),
    lua_exception);
  EXPECT_EQ(fatal_of_file("c.lua", std::string("xpcall(function() loadstring('x = = 1') end, ") + handler + ")"), lua_exception);
  EXPECT_EQ(fatal_of_file("d.lua", std::string("xpcall(coroutine.wrap(function() error('x') end), ") + handler + ")"), lua_exception);
  folder.write("bad.lua", "x = = 1");
  EXPECT_EQ(fatal_of_file("e.lua", std::string("xpcall(function() morvu.include('bad.lua') end, ") + handler + ")"), lua_exception);
  EXPECT_THAT(fake_neighbours.calls, ::testing::Not(::testing::Contains("puts:handler@")));
}

// Counterpart to the error rows: what succeeds must answer as plain Lua does. Some failures also
// come back as values without ending the program, namely resuming a dead or a running coroutine
// and loading a file that does not exist.
TEST_F(ScriptSys, ProtectedCallsThatSucceedAnswerAsUsual)
{
  start();
  // show prints its arguments as one line; the extra parentheses around select keep just the first
  // of the values it returns. The coroutine co gets 1 and yields 1 + 1 = 2, then gets 10 as the
  // result of that yield and returns 10 * 2 = 20, after which it is dead.
  folder.write("main.lua", R"(
    local function show(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end console.puts(table.concat(t, ' ')) end
    show(pcall(function(a, b) return a + b, 'sum' end, 1, 2))
    show(xpcall(function() return 'x', 'y' end, print))
    local co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2 end)
    show(coroutine.resume(co, 1))
    show(coroutine.resume(co, 10))
    show(coroutine.resume(co))
    show(coroutine.status(co))
    local gen = coroutine.wrap(function(a) local b = coroutine.yield(a, 1) coroutine.yield(b) end)
    show(gen('first'))
    show(gen('second'))
    show(loadstring('return 5')())
    show(loadfile('no such file') == nil)
    coroutine.wrap(function() show(coroutine.resume(coroutine.running())) end)()
  )");
  EXPECT_TRUE(lua_run_file(L, "main.lua"));
  EXPECT_THAT(fake_neighbours.calls,
    ElementsAre("puts:true 3 sum@", "puts:true x y@", "puts:true 2@", "puts:true 20@", "puts:false cannot resume dead coroutine@",
      "puts:dead@", "puts:first 1@", "puts:second@", "puts:5@", "puts:true@", "puts:false cannot resume non-suspended coroutine@"));
}

// The libraries of the original build, with 5.0's names kept; no package library.
TEST_F(ScriptSys, StatesOfferTheOriginalLibraries)
{
  start();
  // The expected words in order: arg.n counts 3 variable arguments, gfind finds the 2 letters,
  // math.mod(7, 3) is 1, four library functions exist, and require and package are nil. The nils
  // go through tostring because table.concat accepts strings and numbers only.
  folder.write("main.lua", R"(
    local function count(...) return arg.n end
    local words = {} for w in string.gfind('a b', '%a') do table.insert(words, w) end
    console.puts(table.concat({count(1, 2, 3), table.getn(words), math.mod(7, 3), type(io.write), type(os.time),
      type(debug.traceback), type(coroutine.create), tostring(require), tostring(package)}, ' '))
  )");
  EXPECT_TRUE(lua_run_file(L, "main.lua"));
  EXPECT_THAT(fake_neighbours.calls, ElementsAre("puts:3 2 1 function function function function nil nil@"));
}

TEST_F(ScriptSys, RegistrationHelpers)
{
  start();
  lua_pushnumber(L, 5);
  lua_setglobal(L, "kept");
  // With false as the last argument an existing value is kept, whatever its type: kept stays the
  // number 5, and x in fresh survives the second call below.
  lua_create_global_table(L, "kept", false);
  lua_create_global_table(L, "fresh", false);
  lua_getglobal(L, "fresh");
  lua_pushnumber(L, 1);
  lua_setfield(L, -2, "x");
  lua_pop(L, 1);
  lua_create_global_table(L, "fresh", false);
  lua_set_global_number(L, "tenth", 0.1f);
  lua_register_function(L, "gui_random", [](lua_State *s) {
    lua_pushnumber(s, 4);
    return 1;
  });
  lua_register_table_function(L, "fresh", "f", [](lua_State *s) {
    lua_pushstring(s, "f");
    return 1;
  });
  EXPECT_EQ(lua_gettop(L), 0);
  folder.write("main.lua", "console.puts(kept .. ' ' .. fresh.x .. ' ' .. tenth .. ' ' .. gui_random() .. fresh.f())");
  EXPECT_TRUE(lua_run_file(L, "main.lua"));
  // With true the number gives way to a new table. This has to come after main.lua, which still
  // reads kept as 5.
  lua_create_global_table(L, "kept", true);
  lua_getglobal(L, "kept");
  EXPECT_TRUE(lua_istable(L, -1));
  EXPECT_THAT(fake_neighbours.calls, ElementsAre("puts:5 1 0.10000000149012 4f@"));
}

// The real exit paths: the default fatal handler writes "fatalerr" and ends the process with 1.
class ScriptSysDeathTest : public ScriptSys
{
};

// EXPECT_EXIT runs its statement in a child process. The test itself goes on and can read the
// fatalerr file that the child left in the folder they share.
TEST_F(ScriptSysDeathTest, ScriptErrorEndsTheProcessWithExitCodeOne)
{
  start();
  folder.write("main.lua", "pcall(error, 'x')");
  EXPECT_EXIT(lua_run_file(L, "main.lua"), ::testing::ExitedWithCode(1), "");
  EXPECT_THAT(folder.read("fatalerr"), HasSubstr(lua_exception));
}

TEST_F(ScriptSysDeathTest, SyntaxErrorEndsTheProcessWithExitCodeOne)
{
  start();
  folder.write("main.lua", "x = = 1");
  EXPECT_EXIT(lua_run_file(L, "main.lua"), ::testing::ExitedWithCode(1), "");
  EXPECT_THAT(folder.read("fatalerr"), HasSubstr(lua_exception));
}

// __FATAL ends the program directly with the script's own text, under another heading than a Lua
// error, and the pcall around it does not hold it back.
TEST_F(ScriptSysDeathTest, FatalFunctionEndsTheProcessWithItsText)
{
  start();
  folder.write("main.lua", "pcall(morvu.__FATAL, 'stopped by the script')");
  EXPECT_EXIT(lua_run_file(L, "main.lua"), ::testing::ExitedWithCode(1), "");
  EXPECT_THAT(folder.read("fatalerr"), HasSubstr("prog/engine2/bindLua/ScriptSys,186:\n    stopped by the script"));
}

// A native owner calling a script function without any protection reaches the panic function.
TEST_F(ScriptSysDeathTest, UnprotectedErrorOfANativeCallerEndsTheProcess)
{
  start();
  EXPECT_EXIT(
    {
      lua_getglobal(L, "error");
      lua_pushstring(L, "raised from native code");
      lua_call(L, 1, 0);
    },
    ::testing::ExitedWithCode(1), "");
  // An error raised through a bare lua_call leaves the same report as one raised by a script file.
  EXPECT_THAT(folder.read("fatalerr"), HasSubstr(lua_exception));
}
} // namespace
