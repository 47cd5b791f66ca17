/*
 * Runs script text against the functions offered in the game, console and morvu tables and
 * compares what comes back. Each test gets a new state whose common.lua, written to the test's
 * folder, registers those tables. Snippets return their results as one text joined by spaces,
 * while console and screen effects are read from fake_neighbours. Scripts that must stop the
 * program go through fatal_of_script. The random tests set random_seed directly and check how far
 * it moved.
 */
#include "fakeNeighbours.h"
#include "luaSnippet.h"
#include "scriptFolder.h"
#include <cfgReader/mvu_cfgReader.h>
#include <localization/mvu_localization.h>
#include <workCycle/mvu_fatalBox.h>
#include <bindLua/mvu_scriptSys.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace
{
// The system functions come first, because registering the debug functions fails without the morvu
// table.
const char *const startup = "__registerSystemFunctions() __registerDebugFunctions() __registerGUIFunctions()\n";

class EngineFunctions : public ::testing::Test
{
protected:
  void SetUp() override
  {
    reset_fake_neighbours();
    // Must precede create_lua_state, which runs common.lua while it builds the state.
    folder.write("scripts/LuaSys/common.lua", startup);
    L = create_lua_state();
    ASSERT_NE(L, nullptr);
  }
  void TearDown() override { lua_close(L); }

  std::string fatal_of_script(const std::string &text)
  {
    folder.write("main.lua", text);
    return mvu::fatal_text_of([&] { lua_run_file(L, "main.lua"); });
  }

  ScriptFolder folder;
  lua_State *L = nullptr;
};

// The shared generator as the engine defines it, in 32-bit unsigned arithmetic.
uint32_t next_draw(uint32_t &state)
{
  state = state * 1103515245u + 12345u;
  // The draw is bits 16 to 30 of the new state. State 1 becomes 1103527590, whose draw is 16838;
  // state 0 becomes 12345, whose draw is 0.
  return state >> 16 & 0x7FFF;
}

TEST_F(EngineFunctions, RandomWithoutArgumentsFromStartValuesZeroAndOne)
{
  random_seed = 0;
  EXPECT_EQ(run_snippet(L, "return game.random()"), "0");
  EXPECT_EQ(random_seed, 12345u);
  random_seed = 1;
  // 16838 / 32768: without arguments the draw is scaled into 0 up to, but not including, 1.
  EXPECT_EQ(run_snippet(L, "return game.random()"), "0.51385498046875");
  EXPECT_EQ(random_seed, 1103527590u);
}

struct RandomCase
{
  uint32_t start;
  const char *args;
  int draws; // how far the state advances
  int64_t lo, hi; // the range the expected value is drawn into (lo + d mod (hi - lo + 1))
};

class RandomCases : public EngineFunctions, public ::testing::WithParamInterface<RandomCase>
{
};

TEST_P(RandomCases, MatchTheGenerator)
{
  const RandomCase &c = GetParam();
  uint32_t state = c.start;
  int64_t expected = c.lo;
  // The width is computed in 64 bits, as the widest case has 4294967169 values. For -3 to 3 from
  // state 1, 16838 mod 7 is 3, giving 0.
  if (c.draws)
    expected = c.lo + next_draw(state) % (c.hi - c.lo + 1);
  random_seed = c.start;
  // The result crosses as a 32-bit float.
  EXPECT_EQ(std::stod(run_snippet(L, std::string("return game.random(") + c.args + ")")), double(float(expected))) << c.args;
  EXPECT_EQ(random_seed, state) << c.args;
}

// Bounds round to the nearest integer with halves to even, so 2.5 ends at 2 and 3.5 at 4. An upper
// bound below 1, as from 0, -7, 'x' or the out-of-range 1e20, leaves just 1 and no draw. Reversed
// bounds act as if swapped. 2147483647 becomes 2147483648 as a float, outside int32, so it turns
// into the minimum, both bounds agree and the state stays put; 2147483520 is the largest float
// that still fits.
const RandomCase random_cases[] = {
  {0, "1", 0, 1, 1},
  {0, "0", 0, 1, 1},
  {0, "-7", 0, 1, 1},
  {0, "'x'", 0, 1, 1},
  {0, "1e20", 0, 1, 1},
  {1, "6", 1, 1, 6},
  {1, "2.5", 1, 1, 2},
  {1, "3.5", 1, 1, 4},
  {7, "'10'", 1, 1, 10},
  {1, "100000", 1, 1, 100000},
  {5, "5, 5", 0, 5, 5},
  {1, "1, 10", 1, 1, 10},
  {1, "10, 1", 1, 1, 10},
  {1, "-3, 3, 1000", 1, -3, 3},
  {1, "-2147483648, 2147483520", 1, -2147483648LL, 2147483520},
  {1, "-2147483648, 2147483647", 0, -2147483648LL, -2147483648LL},
  {2, "0.5, 1.5", 1, 0, 2},
};
INSTANTIATE_TEST_SUITE_P(Arguments, RandomCases, ::testing::ValuesIn(random_cases));

// A draw is at most 32767, so a range of 100000 leaves it unreduced and the result is at most 1 +
// 32767.
TEST_F(EngineFunctions, RandomOverAWideRangeStaysBelowTheLowerBoundPlus32768)
{
  for (uint32_t start : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu})
  {
    random_seed = start;
    EXPECT_EQ(run_snippet(L, "local lo, hi = math.huge, -math.huge"
                             " for i = 1, 1000 do local v = game.random(100000) lo = math.min(lo, v) hi = math.max(hi, v) end"
                             " return lo >= 1, hi <= 32768"),
      "true true");
  }
}

TEST_F(EngineFunctions, ConsoleFunctionsTakeTheirLastArgument)
{
  EXPECT_EQ(run_snippet(L, "console.puts('a', 'b') console.command('x', 'cls') console.add_history_command('older')"
                           " console.add_history_command('h') console.show() local shown = console.isVisible()"
                           " console.hide() console.puts() console.command(nil)"
                           " return shown, console.isVisible(), console.get_prev_command(), console.get_prev_command(),"
                           " console.get_next_command()"),
    "true false h older h");
  // Nothing follows the @ because no script file is running. The calls with no argument or nil
  // leave no record.
  EXPECT_THAT(fake_neighbours.calls, ElementsAre("puts:b@", "command:cls", "show", "hide"));
  // Hiding saved the history, newest first.
  EXPECT_THAT(folder.read("console_cmd.blk"), ::testing::MatchesRegex("[^o]*\"h\"[^h]*\"older\"[^h]*"));
}

TEST_F(EngineFunctions, LocalizedTextsOrTheEmptyText)
{
  // The table is global for the process: filled once, from a file of this test's folder.
  static const bool loaded = [this] {
    // Written inside the once-only initialiser, since later tests have other folders but the same
    // global table. The carriage returns must not show up in the texts.
    folder.write("texts.txt", "Error;Ошибка\r\nwindow_title;Kestrovan 2\r\n");
    CfgReader cfg;
    return cfg.parseAndSelect("[english]\n1 = texts.txt\n", "english") && load_localization(cfg);
  }();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(run_snippet(L, "return morvu.getLocText('Error'), morvu.getLocText('x', 'window_title'), '[' .. morvu.getLocText('none') .. ']'"),
    "Ошибка Kestrovan 2 []");
  EXPECT_EQ(run_snippet(L, "return '[' .. morvu.getLocText() .. ']'"), "[]");
}

TEST_F(EngineFunctions, ScreenMessages)
{
  EXPECT_EQ(run_snippet(L, "morvu.__SCREENLOG('white') morvu.__SCREENLOG() morvu.__SCREENLOG('a', 'b')"
                           " morvu.__SCREENLOGC(Color(1, 2, 3, 4), 'coloured') morvu.__SCREENLOGC(Color())"),
    "");
  using Message = std::pair<std::string, uint32_t>;
  // Alpha sits in the top byte, so Color(1, 2, 3, 4) packs to 0x04010203. The calls without a
  // text, and __SCREENLOG with two arguments, add no message.
  EXPECT_THAT(fake_neighbours.screenMessages, ElementsAre(Message("white", 0xFFFFFFFFu), Message("coloured", 0x04010203u)));
  EXPECT_THAT(run_snippet(L, "morvu.__SCREENLOGC('red', 'text')"), ::testing::HasSubstr("Color expected, got string"));
}

TEST_F(EngineFunctions, LoggingFunctionsDoNothing)
{
  // select('#', ...) counts returned values, nils included, so a sum of 0 proves that none of the
  // calls returns even a nil. __FATAL stops only when given exactly one argument here.
  EXPECT_EQ(run_snippet(L, "local calls = {function() return morvu.__DEBUG('x') end, function() return morvu.__LOG(1, 'x') end,"
                           " function() return morvu.__SCRIPTLOG('x') end, function() return morvu.__SCRIPTLOG(1, 'x') end,"
                           " function() return morvu.debugFlush() end, function() return morvu.__FATAL('x', 'y') end,"
                           " function() return morvu.__FATAL() end}"
                           " local results = 0 for _, f in ipairs(calls) do results = results + select('#', f()) end return results"),
    "0");
  EXPECT_TRUE(fake_neighbours.calls.empty());
}

TEST_F(EngineFunctions, FatalStopsWithTheTextVerbatim)
{
  EXPECT_EQ(fatal_of_script("morvu.__FATAL('100% done %s')"), "prog/engine2/bindLua/ScriptSys,186:\n    100% done %s");
  EXPECT_EQ(fatal_of_script("pcall(morvu.__FATAL, 'inside pcall')"), "prog/engine2/bindLua/ScriptSys,186:\n    inside pcall");
  EXPECT_EQ(fatal_of_script("xpcall(function() morvu.__FATAL('no handler') end, function(e) console.puts('handler') return e end)"),
    "prog/engine2/bindLua/ScriptSys,186:\n    no handler");
  EXPECT_EQ(fatal_of_script("coroutine.wrap(function() morvu.__FATAL('from a coroutine') end)()"),
    "prog/engine2/bindLua/ScriptSys,186:\n    from a coroutine");
  // The xpcall handler would have recorded a puts, so an empty list shows that the stop came
  // before it ran.
  EXPECT_TRUE(fake_neighbours.calls.empty());
}

TEST_F(EngineFunctions, SecondRegistrationKeepsTheTables)
{
  // The extra field and the identity of console show that the existing tables are reused, not
  // rebuilt.
  EXPECT_EQ(run_snippet(L, "game.extra = 1 local c = console __registerSystemFunctions() __registerDebugFunctions()"
                           " return game.extra, c == console, type(console.puts), type(morvu.__FATAL)"),
    "1 true function function");
}

TEST_F(EngineFunctions, DebugFunctionsNeedTheEngineTable)
{
  // The message names the Lua exception, because the missing table raises an ordinary Lua error
  // that nothing catches.
  EXPECT_EQ(fatal_of_script("morvu = nil __registerDebugFunctions()"),
    "prog/3rdPartyLibs/scripts/lua-5.0.2/src/luaExcept,32:\n    exception: LuaException(L, errcode)");
}
} // namespace
