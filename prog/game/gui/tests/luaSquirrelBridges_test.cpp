// The bridges: call_squirrel's conversions, its result only when asked for, missing functions and
// unsupported types; call_gui_lua into the scene's state with balanced stacks and without a state.
#include "scriptTestVm.h"
#include <shop.h>
#include <lua.hpp>
#include <string>

namespace
{
// Joins a Squirrel machine from the base fixture with a Lua state made here, so that calls can be
// tested in both directions.
class Bridges : public GameScriptTest
{
protected:
  void SetUp() override
  {
    GameScriptTest::SetUp();
    L = luaL_newstate();
    luaL_openlibs(L);
    register_call_squirrel(L);
    register_shop_gui_module();
    // The scene is lent a state that the fixture owns and closes.
    shop_gui_scene().luaState = L;
  }
  void TearDown() override
  {
    // Cleared before lua_close, so that the scene never points at a closed state.
    shop_gui_scene().luaState = nullptr;
    lua_close(L);
    GameScriptTest::TearDown();
  }
  std::string lua(const std::string &code)
  {
    if (luaL_dostring(L, code.c_str()) != 0)
      return std::string("error: ") + lua_tostring(L, -1);
    std::string out = lua_isnil(L, -1) ? "nil" : (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    lua_settop(L, 0);
    return out;
  }
  lua_State *L = nullptr;
};
} // namespace

TEST_F(Bridges, CallSquirrelConvertsAndAnswersOnlyWhenAsked)
{
  // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold. It comes back as
  // 16777216, which shows that results pass through a float.
  run("function big() { return 16777217 } function kind(x) { return typeof x } function noarg() { return 5 }");
  const SQInteger top = sq_gettop(SquirrelVM::GetVMPtr());
  EXPECT_EQ(lua("return string.format('%.0f', call_squirrel('big', true))"), "16777216");
  EXPECT_EQ(lua("return call_squirrel('kind', true, 3)"), "float");
  EXPECT_EQ(lua("return call_squirrel('kind', true, 'x')"), "string");
  EXPECT_EQ(lua("return call_squirrel('kind', true, true)"), "bool");
  // Counting with select tells no result at all from a single nil.
  EXPECT_EQ(lua("return select('#', call_squirrel('noarg', false))"), "0");
  EXPECT_EQ(lua("return select('#', call_squirrel('nothing_here', true))"), "0");
  EXPECT_EQ(sq_gettop(SquirrelVM::GetVMPtr()), top);
}

TEST_F(Bridges, AFailingSquirrelCallGivesNoResultAndPlayGoesOn)
{
  run("function bad() { throw \"boom\" }");
  // The depth is taken before the call, so a throw that left values on the Squirrel stack would
  // show below.
  const SQInteger top = sq_gettop(SquirrelVM::GetVMPtr());
  EXPECT_EQ(lua("return select('#', call_squirrel('bad', true))"), "0");
  EXPECT_EQ(sq_gettop(SquirrelVM::GetVMPtr()), top);
}

TEST_F(Bridges, CallSquirrelWithATableIsFatal)
{
  run("function f(x) { }");
  EXPECT_THAT(mvu::fatal_text_of([this] { lua("call_squirrel('f', false, {})"); }), testing::ContainsRegex("gui/shop,[0-9]+:\n +Unsupported type table"));
}

TEST_F(Bridges, CallGuiLuaReachesTheStateWithBalancedStacks)
{
  // The function stores what it saw in a global, which can be read after the call has returned.
  lua("function seen(a, b) got = string.format('%s %s', type(a), tostring(b)) return 1 end");
  const int luaTop = lua_gettop(L);
  run("call_gui_lua(\"seen\", true, 7, \"s\")");
  EXPECT_EQ(lua("return got"), "number s");
  EXPECT_EQ(lua_gettop(L), luaTop);
  run("call_gui_lua(\"missing\", true, 1)");
  EXPECT_THAT(mvu::fatal_text_of([] { run("call_gui_lua(\"seen\", false, {})"); }), testing::ContainsRegex("gui/shop,[0-9]+:\n +Unsupported type A000020"));
}

TEST_F(Bridges, CallGuiLuaWithoutAStateCallsNothing)
{
  // TearDown closes the state through the fixture's own pointer, so clearing the scene's copy
  // loses nothing.
  shop_gui_scene().luaState = nullptr;
  EXPECT_EQ(error_of("call_gui_lua(\"seen\", false, 1)"), "ok");
}
