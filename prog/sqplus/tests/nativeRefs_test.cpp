// Instances referring to natives that go: once forgotten, their methods fail as a script error and the
// native is never reached; other natives' instances and dead instances are left alone.
#include "sqplus_test_vm.h"
#include "test_classes.h"

using SqPlus::SQClassDef;

namespace
{
struct NativeRefs : SqPlusTest
{
  void SetUp() override
  {
    SqPlusTest::SetUp();
    SQClassDef<Handle>("Handle").func(&Handle::getKey, "getKey");
  }
  static void hand_out(const char *slot, Handle *h)
  {
    HSQUIRRELVM v = SquirrelVM::GetVMPtr();
    sq_pushroottable(v);
    sq_pushstring(v, slot, -1);
    ASSERT_TRUE(SqPlus::PushTracked(v, h));
    sq_newslot(v, -3, SQFalse);
    sq_poptop(v);
  }
};
} // namespace

TEST_F(NativeRefs, ForgottenNativesAreRefused)
{
  Handle *a = new Handle(1), b(2);
  hand_out("a1", a);
  hand_out("a2", a);
  hand_out("b", &b);
  hand_out("none", nullptr);
  EXPECT_EQ(run("return a1.getKey() + a2.getKey() + b.getKey()").ToInteger(), 4);
  EXPECT_TRUE(run("return none").IsNull());
  SqPlus::forget_native_refs(a);
  delete a;
  EXPECT_EQ(error_of("a1.getKey()"), "Invalid Instance Type");
  EXPECT_EQ(error_of("a2.getKey()"), "Invalid Instance Type");
  EXPECT_EQ(run("return b.getKey()").ToInteger(), 2);
  run("b = null"); // a dead instance is skipped
  SqPlus::forget_native_refs(&b);
  SqPlus::forget_native_refs(&b);
}

TEST_F(NativeRefs, RefsOfAClosedMachineAreDropped)
{
  Handle h(3);
  hand_out("h", &h);
  SquirrelVM::Shutdown();
  SqPlus::forget_native_refs(&h); // no machine: nothing to reach
  SquirrelVM::Init();
  SquirrelVM::SetPrintFunc(print_nothing);
  SQClassDef<Handle>("Handle").func(&Handle::getKey, "getKey");
  hand_out("h2", &h);
  SqPlus::forget_native_refs(&h);
  EXPECT_EQ(error_of("h2.getKey()"), "Invalid Instance Type");
}
