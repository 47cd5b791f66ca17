// Bound classes: constructors, member variables, inheritance, copies and references, release hooks.
#include "sqplus_test_vm.h"
#include "test_classes.h"
#include <memory/mvu_mem.h>

namespace
{
class ClassesTest : public SqPlusTest
{
protected:
  void SetUp() override
  {
    // The machine must be started before classes can be bound to it.
    SqPlusTest::SetUp();
    bind_test_classes();
  }
};

TEST_F(ClassesTest, MemberVariablesReadAndWrite)
{
  EXPECT_FLOAT_EQ(run("local v = Vec(1, 2, 3); v.y = 5; return v.sum()").ToFloat(), 9.f);
  EXPECT_FLOAT_EQ(run("local v = Vec(1, 2, 3); v.x = 4; return v.x").ToFloat(), 4.f);
  // getId reads the native field in C++, so the script's write to id must have landed there: 12 +
  // 100 = 112.
  EXPECT_EQ(run("local b = Body(); b.id = 12; b.active = true; return b.getId() + (b.active ? 100 : 0)").ToInteger(), 112);
  EXPECT_EQ(error_of("Vec(1, 2, 3).w"), "the index 'w' does not exist");
}

TEST_F(ClassesTest, ClassMemberIsReachedByReference)
{
  // p refers to the Vec inside b, so writing p.x changes what a later b.pos reads.
  EXPECT_FLOAT_EQ(run("local b = Body(); local p = b.pos; p.x = 3; return b.pos.x").ToFloat(), 3.f);
  EXPECT_FLOAT_EQ(run("local b = Body(); b.pos = Vec(1, 2, 3); return b.pos.sum()").ToFloat(), 6.f);
}

TEST_F(ClassesTest, BoundClassDerivesFromBoundClass)
{
  // id and getId come from Body, the rest from Car: 3 * 10 + 6 = 36.
  EXPECT_EQ(run("local c = Car(); c.id = 3; c.gears = 6; return c.getId() * 10 + c.getGears()").ToInteger(), 36);
  EXPECT_TRUE(run("return Car() instanceof Body").ToBool());
  EXPECT_EQ(error_of("Car.getGears.call(Body())"), "Invalid Instance Type");
}

TEST_F(ClassesTest, ScriptClassDerivesFromNativeClass)
{
  // The script constructor calls the native one on its own instance, giving (2, 2, 2); scaling
  // doubles that to 4 each, so the sum 12 doubled plus x is 28.
  const char *script = "class MyVec extends Vec { constructor(k) { Vec.constructor.call(this, k, k, k) } function twice() { return sum() * 2 } }"
                       " local m = MyVec(2); m.scale(2); return m.twice() + m.x";
  EXPECT_FLOAT_EQ(run(script).ToFloat(), 28.f);
  // without a constructor of its own the native one runs
  EXPECT_FLOAT_EQ(run("class Plain extends Vec { function one() { return 1 } } return Plain(1, 2, 3).sum() + Plain(0, 0, 0).one()").ToFloat(), 7.f);
}

TEST_F(ClassesTest, CopiesAndReferences)
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  Vec native(1, 2, 3);
  SqPlus::Push(v, native); // a copy
  SqPlus::Push(v, &native); // a reference
  // The copy was pushed first, so it lies at -2, below the reference.
  Vec *copy = SqPlus::GetInstance<Vec, true>(v, -2);
  Vec *ref = SqPlus::GetInstance<Vec, true>(v, -1);
  EXPECT_NE(copy, &native);
  EXPECT_EQ(ref, &native);
  copy->x = 10;
  EXPECT_EQ(native.x, 1.f);
  // With false as the second template argument a class mismatch gives nullptr.
  EXPECT_EQ((SqPlus::GetInstance<Other, false>(v, -1)), nullptr);
  sq_pop(v, 2);
  SqPlus::Push(v, static_cast<Vec *>(nullptr));
  EXPECT_EQ(sq_gettype(v, -1), OT_NULL);
  sq_poptop(v);
}

TEST_F(ClassesTest, ClassIsLookedUpByNameAtEveryPush)
{
  HSQUIRRELVM v = SquirrelVM::GetVMPtr();
  run("Vec <- Other");
  SqPlus::Push(v, Vec(1, 2, 3));
  EXPECT_EQ((SqPlus::GetInstance<Vec, false>(v, -1)), nullptr); // an instance of what the name now holds
  sq_poptop(v);
  run("delete Vec");
  // PushCopy reports the missing class by its result, while Push below treats it as fatal.
  EXPECT_FALSE(SqPlus::PushCopy(v, Vec()));
  EXPECT_EQ(mvu::fatal_text_of([&] { SqPlus::Push(v, Vec()); }),
    "<unknown>,0:\n    exception: SquirrelError(_T(\"Push(): could not create INSTANCE copy (check registration name)\"))");
  Vec native;
  EXPECT_NE(mvu::fatal_text_of([&] { SqPlus::Push(v, &native); }).find("Push(): could not create INSTANCE (check"),
    std::string::npos);
}

TEST_F(ClassesTest, ReleaseHooksFreeEveryCopy)
{
  // The unary plus turns the lambda into a plain function pointer.
  SqPlus::RegisterGlobal(+[](const Vec &v) { return v; }, "copyOf");
  SquirrelObject script = SquirrelVM::CompileBuffer(
    "local keep = []; for (local i = 0; i < 200; i++) { keep.append(copyOf(Vec(i, 0, 0))); Vec(1, 1, 1); }"
    " keep = null; collectgarbage();",
    "copies");
  SquirrelVM::RunScript(script); // warms the machine's own tables
  MemStats before = get_mem_stats();
  SquirrelVM::RunScript(script);
  MemStats after = get_mem_stats();
  // Equal counts before and after the second run mean that the 200 kept copies and the temporaries
  // were all freed.
  EXPECT_EQ(after.pointersNow, before.pointersNow);
  EXPECT_EQ(after.memoryNow, before.memoryNow);
  // 200 passes with at least two allocations each prove the loop did real work, so equal totals
  // are not just an idle run.
  EXPECT_GE(after.mallocCalls - before.mallocCalls, 400u);
}

TEST_F(ClassesTest, TypedConstructorCountsItsParameters)
{
  // The reported 3 is this plus the two arguments.
  EXPECT_NE(mvu::fatal_text_of([] { run("Vec(1, 2)"); }).find("Invalid param count 3"), std::string::npos);
  EXPECT_EQ(run("return 6 * 7").ToInteger(), 42); // the machine survives the fatal error
}

TEST_F(ClassesTest, VariableOfClassTypeTakesOnlyItsClass)
{
  EXPECT_NE(mvu::fatal_text_of([] { run("Body().pos = Other()"); })
              .find("exception: SquirrelError(_T(\"GetInstance: Invalid argument type\"))"),
    std::string::npos);
  EXPECT_EQ(run("return 6 * 7").ToInteger(), 42);
}
} // namespace
