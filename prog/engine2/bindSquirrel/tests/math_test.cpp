// The math classes and the table math.
#include "sqbind_test_vm.h"
#include <memory/mvu_mem.h>
#include <math.h>

namespace
{
using MathTest = SqBindTest;

// The Point3 of an expression, or of a script that begins with "local" and returns one.
Point3 point_of(const std::string &text)
{
  // rfind with position 0 matches only at the start, so this asks whether the text begins with
  // "local". Anything else is taken as an expression and gets a "return" in front.
  SquirrelObject o = SqBindTest::run(text.rfind("local", 0) == 0 ? text : "return " + text);
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  sq_pushobject(v, o.GetObjectHandle());
  // The point is copied out while the object is still on the stack; the pop afterwards leaves the
  // stack as it was found.
  Point3 p = *SqPlus::GetInstance<Point3, true>(v, -1);
  sq_poptop(v);
  return p;
}

void expect_near(const Point3 &a, const Point3 &b, float eps = 1e-4f)
{
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(MathTest, ConstructorsAndDefaults)
{
  EXPECT_EQ(point_of("Point3()"), Point3(0, 0, 0));
  EXPECT_EQ(point_of("Point3(1, 2.5, 3)"), Point3(1, 2.5f, 3));
  EXPECT_EQ(point_of("Point3(Point3(4, 5, 6))"), Point3(4, 5, 6));
  EXPECT_EQ(point_of("Point3(1, \"x\", 3)"), Point3(1, 0, 3)); // a number of another type gives 0
  // A default colour is white, not black: three channels of 1.
  EXPECT_EQ(value_of("Color3().r + Color3().g + Color3().b"), 3.f);
  EXPECT_EQ(value_of("Color4().a"), 1.f);
  EXPECT_EQ(value_of("Color4(0.5, 0.5, 0.5).a"), 1.f);
  EXPECT_EQ(value_of("Color4(0.5, 0.5, 0.5, 0.25).a"), 0.25f);
  // The default sphere is marked empty by negative values, which add up to -2.
  EXPECT_EQ(value_of("BSphere3().r + BSphere3().r2"), -2.f);
  EXPECT_EQ(value_of("BSphere3(Point3(1, 2, 3), 2).r2"), 4.f);
  EXPECT_EQ(point_of("TMatrix()[3]"), Point3(0, 0, 0));
  EXPECT_EQ(point_of("TMatrix()[1]"), Point3(0, 1, 0));
  // The four points are the columns in order, and column 3 is the translation.
  EXPECT_EQ(point_of("TMatrix(Point3(1, 0, 0), Point3(0, 2, 0), Point3(0, 0, 3), Point3(4, 5, 6))[3]"), Point3(4, 5, 6));
}

TEST_F(MathTest, Point3Operators)
{
  // On two points % is the cross product and * the dot product: 1*4 + 2*5 + 3*6 = 32 below.
  EXPECT_EQ(point_of("Point3(1, 0, 0) % Point3(0, 1, 0)"), Point3(0, 0, 1));
  EXPECT_EQ(value_of("Point3(1, 2, 3) * Point3(4, 5, 6)"), 32.f);
  EXPECT_EQ(run("return typeof (Point3(1, 2, 3) * Point3(4, 5, 6))").ToString(), std::string("float"));
  // The right operand decides what * means: a number scales the point, another point gives a
  // float.
  EXPECT_EQ(point_of("Point3(1, 2, 3) * 2"), Point3(2, 4, 6));
  EXPECT_EQ(point_of("Point3(1, 2, 3) + Point3(1, 1, 1)"), Point3(2, 3, 4));
  EXPECT_EQ(point_of("Point3(1, 2, 3) - Point3(1, 1, 1)"), Point3(0, 1, 2));
  EXPECT_EQ(point_of("-Point3(1, 2, 3)"), Point3(-1, -2, -3));
  EXPECT_EQ(point_of("local a = Point3(1, 2, 3); local b = a + a; return a"), Point3(1, 2, 3)); // operands unchanged
  // A zero vector has no direction; it must come back as zero, not as a division by its length.
  EXPECT_EQ(point_of("Point3().norm()"), Point3(0, 0, 0));
  EXPECT_EQ(point_of("local p = Point3(); p.normalize(); return p"), Point3(0, 0, 0));
  expect_near(point_of("Point3(0, 3, 4).norm()"), Point3(0, 0.6f, 0.8f));
  EXPECT_NEAR(value_of("Point3(0, 3, 4).length()"), 5.f, 1e-3f);
  EXPECT_EQ(value_of("Point3(0, 3, 4).lengthSq()"), 25.f);
  EXPECT_EQ(error_of("Point3.length.call(Color3())"), "Invalid Instance Type");
}

TEST_F(MathTest, ColourOperators)
{
  // Unlike points, two colours multiply channel by channel: b is 3 * 2 = 6.
  EXPECT_EQ(value_of("(Color3(1, 2, 3) * Color3(2, 2, 2)).b"), 6.f);
  EXPECT_EQ(value_of("(Color4(1, 2, 3, 4) * 0.5).a"), 2.f);
  EXPECT_EQ(value_of("(Color4(1, 2, 3, 4) - Color4(1, 1, 1, 1)).a"), 3.f);
  EXPECT_EQ(value_of("(Color3(1, 2, 3) + Color3(1, 1, 1)).g"), 3.f);
}

TEST_F(MathTest, TMatrixProductsAndOrder)
{
  // R turns a quarter about z, T moves by (10, 0, 0): R * T moves first, then turns
  run("R <- math.makeTM(Point3(0, 0, 1), PI / 2); T <- TMatrix(); T[3] = Point3(10, 0, 0); p <- Point3(1, 0, 0);");
  expect_near(point_of("R * Point3(1, 0, 0)"), Point3(0, 1, 0));
  // p is moved to (11, 0, 0) and then turned to (0, 11, 0). With the factors swapped, below, it is
  // first turned to (0, 1, 0) and then moved to (10, 1, 0).
  expect_near(point_of("(R * T) * p"), Point3(0, 11, 0));
  expect_near(point_of("(T * R) * p"), Point3(10, 1, 0));
  expect_near(point_of("(R * T) * p"), point_of("R * (T * p)"));
  // The product's translation is T's offset (10, 0, 0) turned by R.
  expect_near(point_of("(R * T)[3]"), Point3(0, 10, 0));
  // % turns without translation
  expect_near(point_of("T % p"), Point3(1, 0, 0));
  expect_near(point_of("T * p"), Point3(11, 0, 0));
  // Between matrices % drops the left one's translation too, while the turn of R is kept, as
  // column 0 shows.
  expect_near(point_of("(T % R)[3]"), Point3(0, 0, 0));
  expect_near(point_of("(T % R)[0]"), Point3(0, 1, 0));
  // Scaling by a number covers all four columns, the translation included.
  expect_near(point_of("(T * 2)[3]"), Point3(20, 0, 0));
  expect_near(point_of("(T + T)[0]"), Point3(2, 0, 0));
  expect_near(point_of("(T - T)[0]"), Point3(0, 0, 0));
}

TEST_F(MathTest, TMatrixInverseAndIdentity)
{
  // The matrix has a tilted axis, a scale of 2 and a translation, so an inverse that merely
  // transposed the axes would fail.
  run("M <- math.makeTM(Point3(1, 2, 3), 0.7) * 2; M[3] = Point3(4, -5, 6); q <- Point3(0.3, 7, -2);");
  expect_near(point_of("M.inverse() * (M * q)"), Point3(0.3f, 7, -2));
  expect_near(point_of("(M * M.inverse())[0]"), Point3(1, 0, 0));
  expect_near(point_of("(M.inverse() * M)[3]"), Point3(0, 0, 0));
  // identity changes the matrix in place, so it runs on a copy and M keeps its value. It returns
  // null, which means calls cannot be chained on it.
  EXPECT_EQ(point_of("local m = TMatrix(M); m.identity(); return m[3]"), Point3(0, 0, 0));
  EXPECT_EQ(run("return M.identity()").GetType(), OT_NULL);
}

TEST_F(MathTest, TMatrixColumns)
{
  EXPECT_EQ(point_of("local m = TMatrix(); m[1] = Point3(0, 2, 0); return m[1]"), Point3(0, 2, 0));
  EXPECT_EQ(point_of("local m = TMatrix(); m[1] = Point3(0, 2, 0); return m[0]"), Point3(1, 0, 0));
  // Writing a column is looser than reading one: the setter cuts 2.9 down to 2 and takes a string
  // as 0, while the getter accepts an integer only.
  EXPECT_EQ(point_of("local m = TMatrix(); m[2.9] = Point3(5, 5, 5); return m[2]"), Point3(5, 5, 5));
  EXPECT_EQ(point_of("local m = TMatrix(); m[\"k\"] = Point3(5, 5, 5); return m[0]"), Point3(5, 5, 5));
  EXPECT_EQ(error_of("TMatrix()[\"x\"]"), "Incorrect function argument");
  EXPECT_EQ(error_of("TMatrix()[1.0]"), "Incorrect function argument");
  EXPECT_EQ(error_of("TMatrix()[4]"), "TMatrix column index out of range");
  EXPECT_EQ(error_of("local m = TMatrix(); m[-1] = Point3()"), "TMatrix column index out of range");
  // 1e30 fits no int, so the range check must also hold for a float that cannot be converted.
  EXPECT_EQ(error_of("local m = TMatrix(); m[1e30] = Point3()"), "TMatrix column index out of range");
  // Cutting goes towards zero, so -0.5 becomes column 0, while -1 is refused.
  EXPECT_EQ(point_of("local m = TMatrix(); m[-0.5] = Point3(2, 2, 2); return m[0]"), Point3(2, 2, 2));
  EXPECT_EQ(point_of("local c = TMatrix()[0]; c.x = 9; return c"), Point3(9, 0, 0)); // a copy of the column
}

TEST_F(MathTest, MakeTMAndColourMatrices)
{
  // A zero axis gives no turn at all instead of a division by its length.
  EXPECT_EQ(point_of("math.makeTM(Point3(), 1)[0]"), Point3(1, 0, 0));
  // The axis need not be of unit length: 5 along z gives the same quarter turn, taking x to y.
  expect_near(point_of("math.makeTM(Point3(0, 0, 5), PI / 2)[0]"), Point3(0, 1, 0));
  expect_near(point_of("math.makeTM(Point3(1, 0, 0), PI / 2) * Point3(0, 1, 0)"), Point3(0, 0, 1));
  EXPECT_EQ(point_of("math.make_brightness_color_matrix(Color3(2, 3, 4))[1]"), Point3(0, 3, 0));
  // Contrast scales around a pivot, so the offset is 0.5 * (1 - 2) = -0.5.
  expect_near(point_of("math.make_contrast_color_matrix(Color3(2, 2, 2), Color3(0.5, 0.5, 0.5))[3]"), Point3(-0.5f, -0.5f, -0.5f));
  // The offset is the target colour times the blend share: 1 * 0.25 in red.
  expect_near(point_of("math.make_blend_to_color_matrix(Color3(1, 0, 0), 0.25)[3]"), Point3(0.25f, 0, 0));
  expect_near(point_of("math.make_hue_shift_color_matrix(0)[0]"), Point3(1, 0, 0));
  expect_near(point_of("math.make_saturation_color_matrix(Color3(1, 1, 1), Color3(1, 1, 1))[2]"), Point3(0, 0, 1));
  EXPECT_EQ(error_of("math.makeTM(Color3(), 1)"), "Incorrect function argument");
  EXPECT_EQ(error_of("math.make_hue_shift_color_matrix(null)"), "Incorrect function argument");
}

TEST_F(MathTest, AnglesAndRandomNumbers)
{
  // One full turn is taken off, which gives PI. Both ends of the range are kept as they are: -PI
  // below stays -PI.
  EXPECT_NEAR(value_of("math.norm_s_ang(3 * PI)"), 3.1415927f, 1e-5f);
  EXPECT_NEAR(value_of("math.norm_s_ang(-3.5)"), -3.5f + 6.2831855f, 1e-6f);
  EXPECT_EQ(value_of("math.norm_s_ang(1)"), 1.f);
  EXPECT_EQ(value_of("math.norm_s_ang(-PI)"), -3.1415927f);
  EXPECT_TRUE(isinf(value_of("math.norm_s_ang(1e39 * 1e39)"))); // returned, not looped on for ever
  // From seed 0 the first state is 12345, which is below 65536, so its upper bits give 0.
  EXPECT_EQ(run("math.init_rnd(0); return math.rnd()").ToInteger(), 0);
  uint32_t state = 5;
  // Repeats the generator in C++: each draw steps the 32-bit state and takes 15 bits from bit 16
  // up, so 0 to 32767.
  auto draw = [&] { return int(((state = state * 1103515245u + 12345u) >> 16) & 0x7FFF); };
  // frnd maps a draw to [0, 1) and srnd to [-1, 1). The draws must come in the same order as the
  // script's calls: frnd, srnd, rnd.
  float f = draw() / 32768.f, s = (2 * draw() - 32768) / 32768.f;
  int r = draw();
  run("math.init_rnd(5); a <- math.frnd(); b <- math.srnd(); c <- math.rnd();");
  SquirrelObject root = SquirrelVM::GetRootTable();
  EXPECT_EQ(root.GetValue("a").ToFloat(), f);
  EXPECT_EQ(root.GetValue("b").ToFloat(), s);
  EXPECT_EQ(root.GetValue("c").ToInteger(), r);
  EXPECT_EQ(error_of("math.init_rnd(1.5)"), "Incorrect function argument");
  EXPECT_EQ(error_of("math.randomize()"), "ok");
}

TEST_F(MathTest, SphereVariables)
{
  // r2 is worked out in the constructor and stored, so a later write to r leaves it at 4, not 25.
  // A script that changes r has to set r2 as well.
  EXPECT_EQ(value_of("local s = BSphere3(Point3(1, 2, 3), 2); s.r = 5; return s.r2"), 4.f);
  // Reading c gives the sphere's own centre, so a write through it shows in the sphere. Assigning
  // to c, below, copies the point, and later changes to p do not reach it.
  EXPECT_EQ(value_of("local s = BSphere3(Point3(1, 2, 3), 2); local c = s.c; c.y = 7; return s.c.y"), 7.f);
  EXPECT_EQ(value_of("local s = BSphere3(); local p = Point3(4, 5, 6); s.c = p; p.x = 0; return s.c.x"), 4.f);
}

TEST_F(MathTest, ReleaseHooksFreeEveryCopy)
{
  SquirrelObject script = SquirrelVM::CompileBuffer(
    "local keep = []; local m = TMatrix();"
    " for (local i = 0; i < 100; i++) { local p = Point3(i, 1, 2); keep.append(p + p); keep.append(m * p);"
    "   keep.append(m.inverse()); keep.append(Color4() * 2); keep.append(BSphere3(p, 1).c); keep.append(m[1]); }"
    " keep = null; collectgarbage();",
    "copies");
  // This run warms up the machine, so the memory compared around the second run shows only copies
  // that were not released.
  SquirrelVM::RunScript(script);
  MemStats before = get_mem_stats();
  SquirrelVM::RunScript(script);
  MemStats after = get_mem_stats();
  EXPECT_EQ(after.pointersNow, before.pointersNow);
  EXPECT_EQ(after.memoryNow, before.memoryNow);
}

TEST_F(MathTest, OperatorsGiveNullWhenTheClassIsGone)
{
  // P keeps the class itself alive, so a can still be made. Only the name that results are created
  // by is gone from the root table.
  run("P <- Point3; a <- P(1, 2, 3); m <- TMatrix(); delete Point3;");
  for (const char *e : {"a + a", "a - a", "a % a", "-a", "a * 2", "a.norm()", "m * a", "m % a"})
    EXPECT_EQ(run(std::string("return ") + e).GetType(), OT_NULL) << e;
  // 1 + 4 + 9 = 14.
  EXPECT_EQ(value_of("a * a"), 14.f); // a float needs no instance
}

using MathFatalTest = MathTest;

const char *const gone_class_text = "Push\\(\\): could not create INSTANCE copy \\(check registration name\\)";

TEST_F(MathFatalTest, FunctionsAreFatalWhenTheClassIsGone)
{
  // Unlike the operators, which give null, a registered function that cannot create its result
  // stops with a fatal error.
  EXPECT_SCRIPT_FATAL("local P = Point3; delete ::TMatrix; math.makeTM(P(0, 0, 1), 1)", gone_class_text);
}

TEST_F(MathFatalTest, ColumnsAreFatalWhenTheClassIsGone)
{
  // Reading a column has to create a Point3 copy, so it fails the same way.
  EXPECT_SCRIPT_FATAL("local m = TMatrix(); delete ::Point3; m[0]", gone_class_text);
}

TEST_F(MathFatalTest, WrongConstructorCountsAreFatal)
{
  // The count includes the instance itself, so two arguments are reported as 3.
  EXPECT_SCRIPT_FATAL("Point3(1, 2)", "sqBindMath.cpp,202:\n    Invalid param count 3");
  EXPECT_SCRIPT_FATAL("Color3(1, 2)", "sqBindMath.cpp,41:\n    Invalid param count 3");
  EXPECT_SCRIPT_FATAL("Color4(1, 2, 3, 4, 5)", "sqBindMath.cpp,101:\n    Invalid param count 6");
  EXPECT_SCRIPT_FATAL("TMatrix(Point3(), Point3())", "sqBindMath.cpp,362:\n    Invalid param count 3");
  EXPECT_SCRIPT_FATAL("BSphere3(1, 2, 3)", "sqBindMath.cpp,390:\n    Invalid param count 4");
}

TEST_F(MathFatalTest, InstancesOfTheWrongClassAreFatal)
{
  // Named functions check their arguments and raise a script error; operators, constructors and
  // the column setter read the instance directly, so another class is fatal there.
  const char *text = "exception: SquirrelError\\(_T\\(\"GetInstance: Invalid argument type\"\\)\\)";
  EXPECT_SCRIPT_FATAL("Point3(1, 2, 3) + Color3()", text);
  EXPECT_SCRIPT_FATAL("Point3(1, 2, 3) * Color3()", text);
  EXPECT_SCRIPT_FATAL("Point3(Color3())", text);
  EXPECT_SCRIPT_FATAL("TMatrix() % Color3()", text);
  EXPECT_SCRIPT_FATAL("TMatrix() * Color3()", text);
  EXPECT_SCRIPT_FATAL("local m = TMatrix(); m[0] = 1", text);
  EXPECT_SCRIPT_FATAL("BSphere3(Color3(), 1)", text);
}
} // namespace
