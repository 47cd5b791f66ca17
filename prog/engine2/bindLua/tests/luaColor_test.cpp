/*
 * Runs short Lua scripts against the Color class and compares their joined results or error text
 * with tables of expected strings. Each row goes from its table through INSTANTIATE_TEST_SUITE_P
 * to check(), in a Lua state built for that row alone. The ColorNative tests work from the C++
 * side instead: they push colours, read them back and test types by stack index, so the height of
 * the stack is part of what they check. Calls expected to raise go through run_snippet, whose
 * protected call turns the error into text.
 */
#include "luaSnippet.h"
#include <bindLua/mvu_luaColorVector3.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
class ColorCases : public SnippetCases
{
};

TEST_P(ColorCases, GiveTheExpectedValueOrError) { check(); }

// Channels are cut to whole numbers and then wrapped to a byte: 300 gives 44, -1 gives 255, and
// -2.9 becomes -2 and then 254. 1e20 and NaN both give 0, as does an argument that is no number.
// Alpha defaults to 255 when it is missing or when three values are given. A single argument has
// to be a Color or nil, so Color(5) raises.
const SnippetCase constructors[] = {
  {"return tostring(Color())", "Color(0 0 0 255)"},
  {"local c = Color(300, -1, 2.9) return c.r, c.g, c.b, c.a", "44 255 2 255"},
  {"return tostring(Color(1, 2, 3, 4))", "Color(1 2 3 4)"},
  {"return tostring(Color(-2.9, 256, 1e20, 0/0))", "Color(254 0 0 0)"},
  {"return tostring(Color('7', {}, nil))", "Color(7 0 0 255)"},
  {"return tostring(Color(Color(1, 2, 3, 4)))", "Color(1 2 3 4)"},
  {"return tostring(Color(nil))", "Color(0 0 0 255)"},
  {"return tostring(Color:new(5, 6, 7))", "Color(5 6 7 255)"},
  {"return tostring(Color(1, 2, 3):new(8, 9, 10, 11))", "Color(8 9 10 11)"},
  {"return Color(1, 2)", "error: expected Color(), Color(Color from) or Color(r, g, b [,a])!"},
  {"return Color(1, 2, 3, 4, 5)", "error: expected Color(), Color(Color from) or Color(r, g, b [,a])!"},
  {"return Color(5)", "error: Color expected, got number"},
  {"return Color(Vector3())", "error: Color expected, got userdata"},
  {"return getmetatable(Color()) == Color", "true"},
};
INSTANTIATE_TEST_SUITE_P(Constructors, ColorCases, ::testing::ValuesIn(constructors));

// Results wrap to a byte instead of saturating, and alpha takes part like the other channels: 255
// * 255 = 65025 leaves 1, 10 - 20 leaves 246, and the default alpha times 2 is 510, which leaves
// 254. A nil operand on either side makes the result nil without an error. A number may stand to
// the right of * and /, but not to the left. Division by 1e-19 passes the zero check, and its huge
// quotients end as 0.
const SnippetCase arithmetic[] = {
  {"return (Color(200, 0, 0) + Color(100, 0, 0)).r", "44"},
  {"return tostring(Color(10, 10, 10) - Color(20, 0, 0))", "Color(246 10 10 0)"},
  {"local w = Color(255, 255, 255) return tostring(w * w)", "Color(1 1 1 1)"},
  {"return tostring(Color(255, 255, 255) * 0.5)", "Color(127 127 127 127)"},
  {"return tostring(Color(1, 2, 3) * '2')", "Color(2 4 6 254)"},
  {"return tostring(Color(1, 2, 3) * -1)", "Color(255 254 253 1)"},
  {"return tostring(-Color(0, 1, 255, 128))", "Color(0 255 1 128)"},
  {"return tostring(Color(10, 20, 30, 40) / 2)", "Color(5 10 15 20)"},
  {"return tostring(Color(10, 20, 30, 40) / Color(3, 3, 3, 3))", "Color(3 6 10 13)"},
  {"return tostring(Color(10, 20, 30, 40) / 1e-19)", "Color(0 0 0 0)"},
  {"return Color(1, 2, 3) + nil", "nil"},
  {"return nil - Color(1, 2, 3)", "nil"},
  {"return nil * Color(1, 2, 3)", "nil"},
  {"return Color(1, 2, 3) + 1", "error: Color expected, got number"},
  {"return 2 * Color(1, 2, 3)", "error: Color expected, got number"},
  {"return Color(1, 2, 3) * 'x'", "error: arg #2 must be Color or number!"},
  {"return Color(1, 2, 3) / {}", "error: arg #2 must be Color or number!"},
  {"return Color(1, 2, 3) * Vector3()", "error: Color expected, got userdata"},
  {"local a, b = Color(1, 2, 3), Color(4, 5, 6) local c = a + b return tostring(a), tostring(b)",
    "Color(1 2 3 255) Color(4 5 6 255)"},
};
INSTANTIATE_TEST_SUITE_P(Arithmetic, ColorCases, ::testing::ValuesIn(arithmetic));

// Channels are checked in the order R, G, B, A and the first zero is the one named: Color(1, 0, 0,
// 1) reports G. A plain number already counts as zero at 1e-20, while 1e-19 in the table above
// still divides.
const SnippetCase division_by_zero[] = {
  {"return Color(10, 20, 30, 40) / Color(0, 1, 1, 1)", "error: Color - divide by zero R!"},
  {"return Color(10, 20, 30, 40) / Color(1, 0, 0, 1)", "error: Color - divide by zero G!"},
  {"return Color(10, 20, 30, 40) / Color(1, 1, 0, 0)", "error: Color - divide by zero B!"},
  {"return Color(10, 20, 30, 40) / Color(1, 1, 1, 0)", "error: Color - divide by zero A!"},
  {"return Color(10, 20, 30, 40) / 1e-20", "error: Color - divide by zero number!"},
  {"return Color(10, 20, 30, 40) / -0.0", "error: Color - divide by zero number!"},
  {"return Color(10, 20, 30, 40) / 0", "error: Color - divide by zero number!"},
};
INSTANTIATE_TEST_SUITE_P(DivisionByZero, ColorCases, ::testing::ValuesIn(division_by_zero));

// Numeric keys are cut to whole numbers before the lookup, so 1.9 reads channel 1 and 0.5 fails as
// index 0; the string '2' works as an index too. Writes convert like the constructor, which is why
// 'x' stores 0.
const SnippetCase fields[] = {
  {"local c = Color(1, 2, 3, 4) return c[1.9], c[2], c[3], c[4], c['2'], c.R, c.g, c.B, c.A", "1 2 3 4 2 1 2 3 4"},
  {"return Color(1, 2, 3)[5]", "error: Color - invalid index: 5"},
  {"return Color(1, 2, 3)[0.5]", "error: Color - invalid index: 0"},
  {"return Color(1, 2, 3).w", "error: field or method 'w' in class 'Color' does not exist!"},
  {"return Color(1, 2, 3).red", "error: field or method 'red' in class 'Color' does not exist!"},
  {"local c = Color() c.r = 300 c[2] = -1 c.B = 2.9 c.a = 'x' return tostring(c)", "Color(44 255 2 0)"},
  {"local c = Color() c.w = 1", "error: can't set 'w' to class 'Color'!"},
  {"local c = Color() c[7] = 1", "error: Color - invalid index: 7"},
  {"return tostring(Color(1, 2, 3).new(Color, 4, 5, 6))", "Color(4 5 6 255)"},
};
INSTANTIATE_TEST_SUITE_P(Fields, ColorCases, ::testing::ValuesIn(fields));

// The sum and the average leave alpha out: three channels of 255 give 765 although alpha is 255 as
// well, and (1 + 2 + 4) / 3 shows the digits of a single-precision float. Two colours with equal
// channels are not equal, since == goes by the object.
const SnippetCase methods[] = {
  {"local c = Color(1, 2, 3, 4) c:zero() return tostring(c)", "Color(0 0 0 0)"},
  {"return Color(255, 255, 255):rgbsum(), Color(1, 2, 4):average()", "765 2.3333332538605"},
  {"return Color(100, 0, 0):brightness(), Color(0, 0, 0):brightness()", "29.89999961853 0"},
  {"return Color(1, 2, 3) == Color(1, 2, 3)", "false"},
  {"local c = Color(1, 2, 3) return c == c", "true"},
  {"return Color.zero(Vector3())", "error: Color expected, got userdata"},
  {"return Color.rgbsum(nil)", "error: Color expected, got nil"},
};
INSTANTIATE_TEST_SUITE_P(Methods, ColorCases, ::testing::ValuesIn(methods));

// A deleted colour stays a userdata that prints as "NULL value". Color.delete(c) may be repeated
// because it takes the function from the class table, whereas a second c:delete() must first look
// up the name in the deleted object, and that raises.
const SnippetCase deletion[] = {
  {"local c = Color(1, 2, 3) c:delete() return tostring(c)", "NULL value"},
  {"local c = Color(1, 2, 3) c:delete() return c.r", "error: Color expected, got userdata"},
  {"local c = Color(1, 2, 3) c:delete() return c + c", "error: Color expected, got userdata"},
  {"local c = Color(1, 2, 3) c:delete() Color.delete(c) c = nil collectgarbage() return 'collected'", "collected"},
  {"local c = Color(1, 2, 3) c:delete() c:delete()", "error: Color expected, got userdata"},
  {"return Color.delete({})", "error: Color expected, got table"},
};
INSTANTIATE_TEST_SUITE_P(Deletion, ColorCases, ::testing::ValuesIn(deletion));

using ColorNative = ClassesState;

TEST_F(ColorNative, PushedColourIsAFreshCopyReadBackExactly)
{
  E3DCOLOR mine(10, 20, 30, 40);
  lua_push_color(L, mine);
  lua_setglobal(L, "c");
  // Changing r to 99 in Lua must leave the C++ colour alone, which shows that the push made a
  // copy.
  EXPECT_EQ(run_snippet(L, "c.r = 99 return tostring(c)"), "Color(99 20 30 40)");
  EXPECT_EQ(mine, E3DCOLOR(10, 20, 30, 40));
  lua_getglobal(L, "c");
  E3DCOLOR back;
  lua_get_color(back, L, -1);
  EXPECT_EQ(back, E3DCOLOR(99, 20, 30, 40));
  EXPECT_TRUE(lua_is_color(L, -1));
  EXPECT_FALSE(lua_is_vector3(L, -1));
  EXPECT_EQ(lua_gettop(L), 1);
}

// The four values are nil, a table, a light userdata and a full userdata that has the size of a
// pointer but no metatable. With the colour at 5 and the boolean at 6, index -2 names the colour.
TEST_F(ColorNative, TypeTestsNeverRaise)
{
  lua_pushnil(L);
  lua_newtable(L);
  lua_pushlightuserdata(L, L);
  lua_newuserdata(L, sizeof(void *));
  for (int i = 1; i <= 4; i++)
    EXPECT_FALSE(lua_is_color(L, i));
  lua_push_color(L, E3DCOLOR(1, 2, 3));
  lua_pushboolean(L, 1);
  EXPECT_TRUE(lua_is_color(L, -2));
  EXPECT_EQ(lua_gettop(L), 6);
  EXPECT_EQ(run_snippet(L, "local c = Color() c:delete() return c"), "NULL value");
}

// Puts lua_get_color behind a Lua function, so that its error is raised inside the protected call
// of run_snippet. It returns no results, hence the empty string on success.
int get_color_from_first(lua_State *L)
{
  E3DCOLOR c;
  lua_get_color(c, L, 1);
  return 0;
}

TEST_F(ColorNative, GetOnAnotherValueRaisesTheWrongTypeError)
{
  lua_register(L, "getColor", get_color_from_first);
  EXPECT_THAT(run_snippet(L, "getColor(Vector3())"), ::testing::HasSubstr("Color expected, got userdata"));
  EXPECT_THAT(run_snippet(L, "getColor(nil)"), ::testing::HasSubstr("Color expected, got nil"));
  EXPECT_THAT(run_snippet(L, "local c = Color() c:delete() getColor(c)"), ::testing::HasSubstr("Color expected, got userdata"));
  EXPECT_EQ(run_snippet(L, "getColor(Color())"), "");
}

// The two userdata carry no metatable, so the answer depends on the stored pointers: different
// objects holding &x are equal, and so are two null pointers. Arguments of other types give false,
// even nil against nil.
TEST_F(ColorNative, ClassEqComparesStoredPointers)
{
  lua_pushcfunction(L, lua_class_eq);
  lua_setglobal(L, "classEq");
  void **a = static_cast<void **>(lua_newuserdata(L, sizeof(void *)));
  void **b = static_cast<void **>(lua_newuserdata(L, sizeof(void *)));
  // The second userdata is on top of the stack, so b has to be named before a.
  lua_setglobal(L, "b");
  lua_setglobal(L, "a");
  int x, y;
  *a = &x;
  *b = &y;
  EXPECT_EQ(run_snippet(L, "return classEq(a, a), classEq(a, b)"), "true false");
  *b = &x;
  EXPECT_EQ(run_snippet(L, "return classEq(a, b)"), "true");
  *a = *b = nullptr;
  EXPECT_EQ(run_snippet(L, "return classEq(a, b), classEq(a, {}), classEq(nil, nil)"), "true false false");
}
} // namespace
