/*
 * Checks the conversion between DataBlock trees and Lua tables in both directions. push_as_t turns
 * a block into the global t, which snippets then inspect; fill_from runs a snippet and pours the
 * table it returns into a block, which C++ then inspects. Both conversions answer false when
 * something had to be left out, yet still convert the rest. The last tests drive the recursion
 * until the Lua stack is exhausted, from inside C functions so that the error can be caught.
 */
#include "luaSnippet.h"
#include <bindLua/mvu_luaColorVector3.h>
#include <bindLua/mvu_luaDataBlock.h>
#include <dataBlock/mvu_dataBlock.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
class LuaDataBlock : public ::testing::Test
{
protected:
  void SetUp() override { L = new_state_with_classes(); }
  void TearDown() override { lua_close(L); }

  // Pushes the block's table as the global t and answers the conversion's result.
  bool push_as_t(const DataBlock &block)
  {
    bool converted = lua_push_datablock_table(L, block);
    // This height holds only when the stack was empty before the call, so callers must not leave
    // values on it.
    EXPECT_EQ(lua_gettop(L), 1);
    lua_setglobal(L, "t");
    return converted;
  }

  // Fills the block from the table the snippet returns.
  bool fill_from(DataBlock &block, const char *code)
  {
    add_to_fuzz_corpus(std::string("return roundTrip((function() ") + code + " end)())");
    EXPECT_EQ(luaL_dostring(L, code), 0) << code;
    // The extra string puts the table at -2. The conversion thus has to cope with a relative index
    // while it pushes values of its own, and must leave what lies above the table untouched.
    lua_pushstring(L, "above");
    bool used = create_datablock_from_lua_table(block, L, -2);
    EXPECT_EQ(lua_gettop(L), 2);
    EXPECT_STREQ(lua_tostring(L, -1), "above");
    lua_settop(L, 0);
    return used;
  }

  lua_State *L = nullptr;
};

// Integers pass through a single-precision float: 16777217 is 2^24 + 1, which a float cannot hold,
// so Lua sees 16777216. The real 0.1f likewise shows its float digits.
TEST_F(LuaDataBlock, EveryConvertibleTypeBecomesItsLuaValue)
{
  DataBlock block;
  block.addStr("s", "text");
  block.addInt("i", 16777217);
  block.addReal("r", 0.1f);
  block.addPoint3("p", Point3(1, 2, 3));
  block.addBool("b", true);
  block.addColor("c", E3DCOLOR(10, 20, 30, 40));
  block.addBlock("sub")->addInt("n", -5);
  EXPECT_TRUE(push_as_t(block));
  EXPECT_EQ(run_snippet(L, "return t.s, t.i, t.r, tostring(t.p), t.b, tostring(t.c), t.sub.n"),
    "text 16777216 0.10000000149012 Vector3(1.0000 2.0000 3.0000) true Color(10 20 30 40) -5");
}

// Point2, TMatrix and IPoint3 parameters get no Lua value. One of them two levels down is enough
// to make the whole conversion answer false, while its neighbours still arrive.
TEST_F(LuaDataBlock, UnconvertibleParametersAreSkippedAndReported)
{
  DataBlock block;
  block.addPoint2("p2", Point2(1, 2));
  block.addStr("s", "kept");
  EXPECT_FALSE(push_as_t(block));
  EXPECT_EQ(run_snippet(L, "return t.p2, t.s"), "nil kept");

  DataBlock deep;
  deep.addStr("top", "x");
  DataBlock *sub = deep.addBlock("a")->addBlock("b");
  sub->addTm("tm", TMatrix());
  sub->addIPoint3("ip", IPoint3());
  sub->addInt("ok", 1);
  EXPECT_FALSE(push_as_t(deep));
  EXPECT_EQ(run_snippet(L, "return t.top, t.a.b.ok, t.a.b.tm, t.a.b.ip"), "x 1 nil nil");
}

// A Lua table holds one value per key, so repeated names collapse: the second "x" replaces the
// first, the block "cfg" replaces the parameter "cfg", and the second "twice" block replaces the
// table of the first.
TEST_F(LuaDataBlock, LaterEntriesOfOneNameWin)
{
  DataBlock block;
  block.addStr("x", "a");
  block.addStr("x", "b");
  block.addInt("cfg", 1);
  block.addBlock("cfg")->addInt("from", 1);
  block.addNewBlock("twice")->addInt("n", 1);
  block.addNewBlock("twice")->addInt("n", 2);
  EXPECT_TRUE(push_as_t(block));
  EXPECT_EQ(run_snippet(L, "return t.x, type(t.cfg), t.cfg.from, t.twice.n"), "b table 1 2");
}

// Lua numbers become reals even when they are whole, as speed = 3 does. The nested table becomes a
// block and is not among the 5 parameters. The defaults passed to the getters differ from the
// expected values, so a missing entry cannot pass for a converted one.
TEST_F(LuaDataBlock, TableValuesBecomeParametersAndSubBlocks)
{
  DataBlock block;
  EXPECT_TRUE(fill_from(block, "return {speed = 3, name = 'car', on = false, tint = Color(1, 2, 3, 4), at = Vector3(1, 2, 3),"
                               " gear = {ratio = 2.5}}"));
  EXPECT_EQ(block.getParamType(block.findParam("speed")), DataBlock::TYPE_REAL);
  EXPECT_EQ(block.getReal("speed", 0), 3.0f);
  EXPECT_STREQ(block.getStr("name", ""), "car");
  EXPECT_EQ(block.getParamType(block.findParam("on")), DataBlock::TYPE_BOOL);
  EXPECT_FALSE(block.getBool("on", true));
  EXPECT_EQ(block.getColor("tint", E3DCOLOR(0u)), E3DCOLOR(1, 2, 3, 4));
  EXPECT_EQ(block.getPoint3("at", Point3()), Point3(1, 2, 3));
  ASSERT_NE(block.getBlockByName("gear"), nullptr);
  EXPECT_EQ(block.getBlockByName("gear")->getReal("ratio", 0), 2.5f);
  EXPECT_EQ(block.paramCount(), 5);
}

TEST_F(LuaDataBlock, NumberKeysAreNamedAsLuaWritesThem)
{
  DataBlock block;
  EXPECT_TRUE(fill_from(block, "return {'first', 'second'}"));
  EXPECT_STREQ(block.getStr("1", ""), "first");
  EXPECT_STREQ(block.getStr("2", ""), "second");
  EXPECT_EQ(block.paramCount(), 2);
}

// A name with a hyphen and the keys 1.5 and -1 are refused, as are functions, userdata and
// coroutines as values. A refused entry inside a sub-table makes the outer call answer false too,
// but the sub-block keeps its usable entries.
TEST_F(LuaDataBlock, UnusableEntriesAreSkippedAndReported)
{
  DataBlock block;
  EXPECT_FALSE(fill_from(block, "return {['max-speed'] = 1, [1.5] = 2, [-1] = 3, ok = 4}"));
  EXPECT_EQ(block.paramCount(), 1);
  EXPECT_EQ(block.getReal("ok", 0), 4.0f);

  DataBlock other;
  EXPECT_FALSE(fill_from(other, "return {f = print, u = io.stdout, co = coroutine.create(function() end), ok = 'yes', [''] = 'empty'}"));
  EXPECT_EQ(other.paramCount(), 2);
  EXPECT_STREQ(other.getStr("ok", ""), "yes");
  EXPECT_STREQ(other.getStr("", "none"), "empty");

  DataBlock nested;
  EXPECT_FALSE(fill_from(nested, "return {sub = {f = print, a = 1}}"));
  EXPECT_EQ(nested.getBlockByName("sub")->getReal("a", 0), 1.0f);
}

// Unlike a refused name, a boolean or table key does not turn the answer false; its entry is just
// passed over.
TEST_F(LuaDataBlock, KeysWithoutTextAreIgnored)
{
  DataBlock block;
  EXPECT_TRUE(fill_from(block, "return {[true] = 1, [{}] = 2}"));
  EXPECT_EQ(block.paramCount(), 0);
  EXPECT_EQ(block.blockCount(), 0);
}

// An existing real is overwritten in place, at index 0. The integer count does not match the type
// of the Lua number, so the 8 is added as a new real at index 2 and getInt still finds the old 7.
// The existing sub-block is filled further, not replaced.
TEST_F(LuaDataBlock, FillingMergesIntoTheBlock)
{
  DataBlock block;
  block.addReal("speed", 1);
  block.addInt("count", 7);
  block.addBlock("sub")->addReal("b", 2);
  EXPECT_TRUE(fill_from(block, "return {speed = 5, count = 8, sub = {a = 1}}"));
  EXPECT_EQ(block.paramCount(), 3);
  EXPECT_EQ(block.getReal(0), 5.0f);
  EXPECT_EQ(block.getInt("count", 0), 7);
  EXPECT_EQ(block.getParamType(2), DataBlock::TYPE_REAL);
  ASSERT_EQ(block.blockCount(), 1);
  EXPECT_EQ(block.getBlock(0)->getReal("a", 0), 1.0f);
  EXPECT_EQ(block.getBlock(0)->getReal("b", 0), 2.0f);
}

// Index 1 holds a number and index 2 lies above the top of the stack; both answer false without
// changing the block or the stack.
TEST_F(LuaDataBlock, NonTableLeavesTheBlockAlone)
{
  DataBlock block;
  block.addInt("x", 1);
  lua_pushnumber(L, 5);
  EXPECT_FALSE(create_datablock_from_lua_table(block, L, 1));
  EXPECT_FALSE(create_datablock_from_lua_table(block, L, 2));
  EXPECT_EQ(block.paramCount(), 1);
  EXPECT_EQ(lua_gettop(L), 1);
}

// Integers are left out because they would come back as reals. The numbers used are exact in
// binary, so they can be compared for equality.
TEST_F(LuaDataBlock, RoundTripKeepsEveryConvertibleValue)
{
  DataBlock block;
  block.addStr("s", "text");
  block.addReal("r", -2.25f);
  block.addPoint3("p", Point3(1, -2, 0.5f));
  block.addBool("b", true);
  block.addColor("c", E3DCOLOR(1, 2, 3, 4));
  DataBlock *sub = block.addBlock("sub");
  sub->addStr("name", "inner");
  sub->addBlock("deeper")->addBool("flag", false);
  ASSERT_TRUE(lua_push_datablock_table(L, block));
  DataBlock back;
  EXPECT_TRUE(create_datablock_from_lua_table(back, L, -1));
  EXPECT_STREQ(back.getStr("s", ""), "text");
  EXPECT_EQ(back.getReal("r", 0), -2.25f);
  EXPECT_EQ(back.getPoint3("p", Point3()), Point3(1, -2, 0.5f));
  EXPECT_TRUE(back.getBool("b", false));
  EXPECT_EQ(back.getColor("c", E3DCOLOR(0u)), E3DCOLOR(1, 2, 3, 4));
  ASSERT_NE(back.getBlockByName("sub"), nullptr);
  EXPECT_STREQ(back.getBlockByName("sub")->getStr("name", ""), "inner");
  ASSERT_NE(back.getBlockByName("sub")->getBlockByName("deeper"), nullptr);
  EXPECT_EQ(back.getBlockByName("sub")->getBlockByName("deeper")->paramCount(), 1);
  EXPECT_EQ(back.paramCount(), 5);
}

// The block lives outside the C function, which the Lua error leaves by a longjmp.
DataBlock *fill_target = nullptr;

int fill_from_argument(lua_State *L)
{
  lua_pushboolean(L, create_datablock_from_lua_table(*fill_target, L, 1));
  return 1;
}

// The table is its own value, so each level adds another "again" block and descends again until
// the stack check raises. Blocks added before the error stay, which the last check relies on.
TEST_F(LuaDataBlock, ATableHoldingItselfRunsOutOfStack)
{
  DataBlock block;
  fill_target = &block;
  lua_register(L, "fill", fill_from_argument);
  EXPECT_THAT(run_snippet(L, "local t = {} t.again = t return fill(t)"),
    ::testing::HasSubstr("stack overflow (create_datablock_from_lua_table)"));
  EXPECT_GT(block.blockCount(), 0);
}
int push_nested_block(lua_State *L)
{
  lua_push_datablock_table(L, *fill_target);
  return 1;
}

// The tree is built in a loop, each new block becoming the parent of the next. Pushing it needs
// stack for the tables of all open levels at once, and 5000 of them are too many.
TEST_F(LuaDataBlock, ATreeDeeperThanTheStackRunsOutOfStack)
{
  DataBlock block;
  DataBlock *inner = &block;
  for (int depth = 0; depth < 5000; depth++)
    inner = inner->addBlock("deeper");
  fill_target = &block;
  lua_register(L, "push", push_nested_block);
  EXPECT_THAT(run_snippet(L, "return push()"), ::testing::HasSubstr("stack overflow (lua_push_datablock_table)"));
}
} // namespace
