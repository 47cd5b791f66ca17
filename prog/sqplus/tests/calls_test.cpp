// Running scripts and calling script functions from native code.
#include "sqplus_test_vm.h"
#include "test_classes.h"

namespace
{
using CallsTest = SqPlusTest;

TEST_F(CallsTest, RootFunctionCalledWithRootTableAsThis)
{
  // The function reads base through this, so the 5 joins the sum only when the root table is
  // passed as this: 1 + 2 + 5 = 8.
  run("base <- 5; function add(a, b) { return a + b + this.base } function nothing() {}");
  EXPECT_EQ(SquirrelFunction<int>("add")(1, 2), 8);
  EXPECT_FLOAT_EQ(SquirrelFunction<float>("add")(1.5f, 2), 8.5f);
  EXPECT_EQ(SquirrelFunction<int>("add")(1.5f, 2), 8); // a float result truncated for an integer
  // A float beyond the integer range must come back as the nearest limit, not as a wrapped value.
  EXPECT_EQ(SquirrelFunction<int>("add")(1e30f, 0), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int literal.
  EXPECT_EQ(SquirrelFunction<int>("add")(-1e30f, 0), -2147483647 - 1);
  SquirrelFunction<>{"nothing"}();
  // A script function without a return statement yields null, visible when the result is taken as
  // an object.
  EXPECT_EQ(SquirrelFunction<SquirrelObject>("nothing")().GetType(), OT_NULL);
}

TEST_F(CallsTest, FunctionCalledOnAnObject)
{
  run("class Mode { n = 3; function count(k) { return n * k } } mode <- Mode();");
  SquirrelObject mode = SquirrelVM::GetRootTable().GetValue("mode");
  // n is found through the instance passed as this: 3 * 4 = 12.
  EXPECT_EQ(SquirrelFunction<int>(mode, "count")(4), 12);
}

TEST_F(CallsTest, RootFunctionExists)
{
  // h holds a native closure and must count as a function; g exists but holds a number, which must
  // not.
  run("function f() {} g <- 1; h <- print;");
  EXPECT_TRUE(SqPlus::RootFunctionExists("f"));
  EXPECT_TRUE(SqPlus::RootFunctionExists("h"));
  EXPECT_FALSE(SqPlus::RootFunctionExists("g"));
  EXPECT_FALSE(SqPlus::RootFunctionExists("missing"));
}

TEST_F(CallsTest, FailedCallsAreFatal)
{
  run("notCallable <- 3; function raises() { throw \"boom\" } function text() { return \"x\" }");
  // The fatal text quotes the thrown expression as source text, hence the _T wrapper.
  const char *failed = "exception: SquirrelError(_T(\"SquirrelFunction<> call failed\"))";
  for (const char *name : {"missing", "notCallable", "raises"})
    EXPECT_NE(mvu::fatal_text_of([&] { SquirrelFunction<>{name}(); }).find(failed), std::string::npos) << name;
  // Here the call itself succeeds; turning the string result into an int is what fails, so the
  // text differs.
  EXPECT_NE(mvu::fatal_text_of([] { SquirrelFunction<int>("text")(); }).find("sq_get*() failed (type error)"),
    std::string::npos);
  // the machine is still usable after a failed call
  EXPECT_EQ(run("return 2 + 2").ToInteger(), 4);
}

TEST_F(CallsTest, InstanceResultOfTheWrongClassIsFatal)
{
  bind_test_classes();
  // kept holds the new Vec in the root table, so the raw pointer returned below still refers to a
  // live object.
  run("function makeOther() { return Other() } kept <- null; function makeVec() { kept = Vec(1, 2, 3); return kept } function none() {}");
  EXPECT_FLOAT_EQ(SquirrelFunction<Vec *>("makeVec")()->y, 2.f);
  EXPECT_EQ(SquirrelFunction<Vec *>("none")(), nullptr);
  EXPECT_NE(mvu::fatal_text_of([] { SquirrelFunction<Vec *>("makeOther")(); }).find("GetInstance: Invalid argument type"),
    std::string::npos);
}

TEST_F(CallsTest, AHeldResultKeepsAFreshInstanceAlive)
{
  bind_test_classes();
  // seen is weak, so it tracks the instance's lifetime without extending it.
  run("seen <- null; function fresh(y) { local v = Vec(1, y, 3); seen = v.weakref(); return v } function none() {}");
  {
    SquirrelObject held;
    Vec *v = SquirrelFunction<Vec *>("fresh").callHolding(held, 5.f);
    ASSERT_NE(v, nullptr);
    run("collectgarbage()");
    EXPECT_FLOAT_EQ(v->y, 5.f);
    EXPECT_EQ(run("return seen != null").ToBool(), true);
    EXPECT_EQ(held.GetInstanceUP(SqPlus::ClassType<Vec>::tag()), v);
  }
  EXPECT_EQ(run("return seen == null").ToBool(), true); // the hold was the last reference
  // Starting with a non-null object shows that a null result overwrites the holder instead of
  // leaving it as it was.
  SquirrelObject held = SquirrelVM::GetRootTable();
  EXPECT_EQ(SquirrelFunction<Vec *>("none").callHolding(held), nullptr);
  EXPECT_TRUE(held.IsNull());
}

TEST_F(CallsTest, ReferenceArgumentIsFilledByTheScript)
{
  bind_test_classes();
  run("function fill(v) { v.x = 7; v.z = 9 }");
  Vec out;
  // Passing the address hands the script a reference to out; a copy would leave out at zero.
  SquirrelFunction<>("fill")(&out);
  EXPECT_EQ(out.x, 7.f);
  EXPECT_EQ(out.z, 9.f);
}

TEST_F(CallsTest, CompileAndRunErrorsAreFatal)
{
  std::string compile = mvu::fatal_text_of([] { SquirrelVM::CompileBuffer("function (", "bad"); });
  EXPECT_NE(compile.find("exception: SquirrelError()\nbad line = (1) column = (10) : error expected 'IDENTIFIER'"), std::string::npos) << compile;
  std::string runtime = mvu::fatal_text_of([] { run("throw \"broken rule\""); });
  EXPECT_NE(runtime.find("exception: SquirrelError()\nbroken rule"), std::string::npos) << runtime;
  EXPECT_EQ(run("return 1").ToInteger(), 1);
}

TEST_F(CallsTest, ObjectsHoldTableSlots)
{
  SquirrelObject t = SquirrelVM::CreateTable();
  t.SetValue("n", 3);
  t.SetValue("s", "text");
  EXPECT_TRUE(t.Exists("n"));
  EXPECT_FALSE(t.Exists("m"));
  EXPECT_EQ(t.GetValue("n").ToInteger(), 3);
  EXPECT_EQ(t.GetValue("s").ToString(), std::string("text"));
  EXPECT_EQ(t.Len(), 2);
  SquirrelVM::GetRootTable().SetValue("cfg", t);
  EXPECT_EQ(run("return cfg.n").ToInteger(), 3);
}
} // namespace

namespace
{
TEST_F(CallsTest, ObjectsOutlivingTheMachineAreDropped)
{
  SquirrelObject table = SquirrelVM::CreateTable();
  SquirrelObject copy = table;
  // Both objects still refer to the table when the machine closes.
  SquirrelVM::Shutdown();
  EXPECT_FALSE(SquirrelVM::IsInitialized());
  copy = SquirrelObject(); // nothing left to release
  SquirrelVM::Init(); // table, taken on the closed machine, is dropped without touching this one
  EXPECT_EQ(run("return 3").ToInteger(), 3);
}
} // namespace
