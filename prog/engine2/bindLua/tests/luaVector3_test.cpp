/*
 * Checks the Vector3 class of the Lua bindings, mostly through rows of a script and its expected
 * text that check() runs in a state of their own. The last test uses the C++ functions directly,
 * to show that a point survives the way onto the Lua stack and back. Components are
 * single-precision floats, which shows wherever a script returns one as a bare number; tostring
 * rounds to four decimals and hides it.
 */
#include "luaSnippet.h"
#include <bindLua/mvu_luaColorVector3.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
class Vector3Cases : public SnippetCases
{
};

TEST_P(Vector3Cases, GiveTheExpectedValueOrError) { check(); }

// The class takes no, one or three arguments, and a single one must be a Vector3 or nil. With
// three, a numeric string counts as its number, while true and a table become 0.
const SnippetCase constructors[] = {
  {"return tostring(Vector3())", "Vector3(0.0000 0.0000 0.0000)"},
  {"return tostring(Vector3(1, 2, 3))", "Vector3(1.0000 2.0000 3.0000)"},
  {"return tostring(Vector3(Vector3(1, 2, 3)))", "Vector3(1.0000 2.0000 3.0000)"},
  {"return tostring(Vector3(nil))", "Vector3(0.0000 0.0000 0.0000)"},
  {"return tostring(Vector3('1.5', true, {}))", "Vector3(1.5000 0.0000 0.0000)"},
  {"return tostring(Vector3:new(4, 5, 6))", "Vector3(4.0000 5.0000 6.0000)"},
  {"return Vector3(0.1, 0, 0).x", "0.10000000149012"},
  {"return Vector3(1, 2)", "error: expected Vector3(), Vector3(Vector3 from) or Vector3(x, y, z)!"},
  {"return Vector3(1, 2, 3, 4)", "error: expected Vector3(), Vector3(Vector3 from) or Vector3(x, y, z)!"},
  {"return Vector3(Color())", "error: Vector3 expected, got userdata"},
  {"return getmetatable(Vector3()) == Vector3", "true"},
};
INSTANTIATE_TEST_SUITE_P(Constructors, Vector3Cases, ::testing::ValuesIn(constructors));

// Products and quotients go component by component, so (1, 2, 3) * (2, 3, -1) is (2, 6, -3) and
// not a dot product. A number is accepted to the right of * and / alone, and adding nil gives nil.
// An operation returns a new vector and leaves its operands as they were.
const SnippetCase arithmetic[] = {
  {"return tostring(Vector3(1, 2, 3) + Vector3(0.5, -2, 10))", "Vector3(1.5000 0.0000 13.0000)"},
  {"return tostring(Vector3(1, 2, 3) - Vector3(3, 2, 1))", "Vector3(-2.0000 0.0000 2.0000)"},
  {"return tostring(-Vector3(1, -2, 0))", "Vector3(-1.0000 2.0000 0.0000)"},
  {"return tostring(Vector3(1, 2, 3) * Vector3(2, 3, -1))", "Vector3(2.0000 6.0000 -3.0000)"},
  {"return tostring(Vector3(1, 2, 3) * 2)", "Vector3(2.0000 4.0000 6.0000)"},
  {"return tostring(Vector3(1, 2, 3) / Vector3(2, 4, -3))", "Vector3(0.5000 0.5000 -1.0000)"},
  {"return tostring(Vector3(1, 2, 3) / '4')", "Vector3(0.2500 0.5000 0.7500)"},
  {"return (Vector3(1, 0, 0) / 1e-19).y", "0"},
  {"return Vector3(1, 2, 3) + nil", "nil"},
  {"return Vector3(1, 2, 3) - 1", "error: Vector3 expected, got number"},
  {"return 3 * Vector3(1, 2, 3)", "error: Vector3 expected, got number"},
  {"return Vector3(1, 2, 3) * 'y'", "error: arg #2 must be Vector3 or number!"},
  {"return Vector3(1, 2, 3) * Color()", "error: Vector3 expected, got userdata"},
  {"local a = Vector3(1, 2, 3) local b = a * 2 return tostring(a)", "Vector3(1.0000 2.0000 3.0000)"},
};
INSTANTIATE_TEST_SUITE_P(Arithmetic, Vector3Cases, ::testing::ValuesIn(arithmetic));

// Values close to zero are refused like zero itself: 1e-30 as a component and -1e-20 as a number
// both raise, whereas 1e-19 in the table above still divides.
const SnippetCase division_by_zero[] = {
  {"return Vector3(1, 2, 3) / Vector3(0, 1, 1)", "error: Vector3 - divide by zero X!"},
  {"return Vector3(1, 2, 3) / Vector3(1, 0, 1)", "error: Vector3 - divide by zero Y!"},
  {"return Vector3(1, 2, 3) / Vector3(1, 1, 1e-30)", "error: Vector3 - divide by zero Z!"},
  {"return Vector3(1, 2, 3) / -1e-20", "error: Vector3 - divide by zero number!"},
  {"return Vector3(1, 2, 3) / 0", "error: Vector3 - divide by zero number!"},
};
INSTANTIATE_TEST_SUITE_P(DivisionByZero, Vector3Cases, ::testing::ValuesIn(division_by_zero));

// Normalising the zero vector leaves it at zero instead of dividing by its length; (3, 0, 4) has
// length 5 and gives 0.6 and 0.8 in float digits. identity sets all three components to 1. Index
// 2.7 is cut to 2, and writing 'x' stores 0. Equality goes by the object, so equal components are
// not enough.
const SnippetCase methods_and_fields[] = {
  {"return Vector3(3, 4, 0):length()", "5"},
  {"local v = Vector3(0, 0, 0) v:normalize() return tostring(v)", "Vector3(0.0000 0.0000 0.0000)"},
  {"local v = Vector3(3, 0, 4) v:normalize() return v.x, v.y, v.z", "0.60000002384186 0 0.80000001192093"},
  {"local v = Vector3(3, 0, 4) v:identity() return tostring(v)", "Vector3(1.0000 1.0000 1.0000)"},
  {"local v = Vector3(3, 0, 4) v:zero() return tostring(v)", "Vector3(0.0000 0.0000 0.0000)"},
  {"local v = Vector3(1, 2, 3) return v[1], v[2.7], v[3], v.X, v.y, v.Z", "1 2 3 1 2 3"},
  {"local v = Vector3() v.x = 2.5 v[2] = 'x' v.Z = -1 return tostring(v)", "Vector3(2.5000 0.0000 -1.0000)"},
  {"return Vector3()[4]", "error: Vector3 - invalid index: 4"},
  {"return Vector3().w", "error: field or method 'w' in class 'Vector3' does not exist!"},
  {"local v = Vector3() v.len = 1", "error: can't set 'len' to class 'Vector3'!"},
  {"return Vector3(1, 2, 3) == Vector3(1, 2, 3)", "false"},
  {"local v = Vector3() v:delete() return tostring(v)", "NULL value"},
  {"local v = Vector3() v:delete() return v:length()", "error: Vector3 expected, got userdata"},
};
INSTANTIATE_TEST_SUITE_P(MethodsAndFields, Vector3Cases, ::testing::ValuesIn(methods_and_fields));

using Vector3Native = ClassesState;

// Lets a script trigger the type error of lua_get_vector3 inside a protected call.
int get_vector_from_first(lua_State *L)
{
  Point3 p;
  lua_get_vector3(p, L, 1);
  return 0;
}

// 1e-3f has no exact binary form, yet it compares equal because the way through Lua does not
// change the float.
TEST_F(Vector3Native, PushAndGetCopyThePoint)
{
  lua_push_vector3(L, Point3(1.5f, -2, 1e-3f));
  Point3 back;
  lua_get_vector3(back, L, -1);
  EXPECT_EQ(back, Point3(1.5f, -2, 1e-3f));
  EXPECT_TRUE(lua_is_vector3(L, -1));
  EXPECT_FALSE(lua_is_color(L, -1));
  lua_register(L, "getVector", get_vector_from_first);
  EXPECT_THAT(run_snippet(L, "getVector(Color())"), ::testing::HasSubstr("Vector3 expected, got userdata"));
  EXPECT_EQ(run_snippet(L, "getVector(Vector3())"), "");
}
} // namespace
