// Classes from C: type tags, instance user pointers, release hooks run exactly once.
#include "sq_test_vm.h"

namespace {
int g_released = 0;
int g_lastValue = 0;
// Only the addresses of these two serve as type tags. Their values are never read, and being
// separate variables they can't compare equal.
int kTagA, kTagB;

// A null user pointer is recorded as -1, so a test can tell a run without a payload from 0, the
// reset value that means no run.
SQInteger releaseHook(SQUserPointer p, SQInteger) {
  g_released++;
  g_lastValue = p ? *static_cast<int*>(p) : -1;
  return 1;
}

int g_payload = 77;

// constructor: stores the payload pointer and the hook on the new instance
SQInteger ctor(HSQUIRRELVM v) {
  sq_setinstanceup(v, 1, &g_payload);
  sq_setreleasehook(v, 1, releaseHook);
  return 0;
}

// Slot 1 is `this`. The tag check has to pass before the cast to int*, because a script can call
// the method on an instance of another class.
SQInteger readPayload(HSQUIRRELVM v) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, 1, &p, &kTagA))) return sq_throwerror(v, "not an A");
  sq_pushinteger(v, *static_cast<int*>(p));
  return 1;
}

void makeClass(HSQUIRRELVM v) {
  sq_pushroottable(v);
  sq_pushstring(v, "A", -1);
  sq_newclass(v, SQFalse);
  sq_settypetag(v, -1, &kTagA);
  sq_pushstring(v, "constructor", -1);
  sq_newclosure(v, ctor, 0);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "payload", -1);
  sq_newclosure(v, readPayload, 0);
  sq_newslot(v, -3, SQFalse);
  // Both methods are stored by now, so the stack is root, "A", class. The same -3 that meant the
  // class above now means the root table.
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "B", -1);
  sq_newclass(v, SQFalse);
  sq_settypetag(v, -1, &kTagB);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
}
}  // namespace

class SqInstanceTest : public SqVmTest {
 protected:
  // The base set-up comes first because makeClass needs v. The counters are globals that outlive a
  // test, so they start from zero here.
  void SetUp() override {
    SqVmTest::SetUp();
    g_released = 0;
    g_lastValue = 0;
    makeClass(v);
  }
};

TEST_F(SqInstanceTest, TypeTagsGuardInstancePointers) {
  ASSERT_TRUE(run("a <- A(); b <- B(); class C extends A {} c <- C();"));
  sq_pushroottable(v);
  SQUserPointer p = nullptr;
  sq_pushstring(v, "a", -1);
  sq_get(v, -2);
  EXPECT_TRUE(SQ_SUCCEEDED(sq_getinstanceup(v, -1, &p, &kTagA)));
  EXPECT_EQ(p, &g_payload);
  EXPECT_TRUE(SQ_FAILED(sq_getinstanceup(v, -1, &p, &kTagB)));
  EXPECT_TRUE(SQ_SUCCEEDED(sq_getinstanceup(v, -1, &p, nullptr)));
  SQUserPointer tag = nullptr;
  EXPECT_TRUE(SQ_SUCCEEDED(sq_gettypetag(v, -1, &tag)));
  EXPECT_EQ(tag, &kTagA);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getclass(v, -1)));
  EXPECT_EQ(sq_gettype(v, -1), OT_CLASS);
  EXPECT_TRUE(sq_instanceof(v));
  sq_pop(v, 2);
  sq_pushstring(v, "c", -1);
  sq_get(v, -2);
  // C sets no tag of its own; its instance passes the check for A through its base class.
  EXPECT_TRUE(SQ_SUCCEEDED(sq_getinstanceup(v, -1, &p, &kTagA)));
  sq_pop(v, 1);
  sq_pushstring(v, "b", -1);
  sq_get(v, -2);
  EXPECT_TRUE(SQ_FAILED(sq_getinstanceup(v, -1, &p, &kTagA)));
  // An integer is no instance, so the call fails even though a null tag asks for no tag check.
  sq_pushinteger(v, 1);
  EXPECT_TRUE(SQ_FAILED(sq_getinstanceup(v, -1, &p, nullptr)));
  sq_pop(v, 3);
  ASSERT_TRUE(run("print(a.payload()); try { A.payload.call(b); } catch (e) { print(\" \" + e); }"));
  EXPECT_EQ(out(), "77 not an A");
}

TEST_F(SqInstanceTest, ReleaseHookRunsOnceWhenTheLastReferenceGoes) {
  // After x = null the instance still lives through y. It is released when the script's locals go,
  // so the hook has run by the time run() returns.
  ASSERT_TRUE(run("local x = A(); local y = x; x = null;"));
  EXPECT_EQ(g_released, 1);
  EXPECT_EQ(g_lastValue, 77);
  sq_collectgarbage(v);
  EXPECT_EQ(g_released, 1);
}

TEST_F(SqInstanceTest, ReleaseHookRunsOnceForCollectedCycles) {
  // t refers to itself, so clearing both locals leaves t and the instance inside it alive until a
  // collection. The weak reference doesn't count as an owner.
  ASSERT_TRUE(run("local x = A(); local t = { inst = x }; t.self <- t; x.weakref(); t = null; x = null;"));
  EXPECT_EQ(g_released, 0);
  sq_collectgarbage(v);
  EXPECT_EQ(g_released, 1);
  sq_collectgarbage(v);
  EXPECT_EQ(g_released, 1);
}

TEST_F(SqInstanceTest, ReleaseHookRunsOnceAtClose) {
  ASSERT_TRUE(run("keep <- A(); cyc <- { i = keep }; cyc.me <- cyc;"));
  EXPECT_EQ(g_released, 0);
  sq_close(v);
  // The VM is gone after sq_close, so v must not keep pointing at it.
  v = nullptr;
  EXPECT_EQ(g_released, 1);
}

TEST_F(SqInstanceTest, CreateInstanceSkipsTheConstructor) {
  sq_pushroottable(v);
  sq_pushstring(v, "A", -1);
  sq_get(v, -2);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_createinstance(v, -1)));
  // p starts out non-null so that reading null below proves that the call wrote it.
  SQUserPointer p = &g_released;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getinstanceup(v, -1, &p, &kTagA)));
  EXPECT_EQ(p, nullptr);
  sq_setreleasehook(v, -1, releaseHook);
  // The stack held the only reference to the instance, so this pop runs the hook, with the null
  // pointer that gives -1.
  sq_pop(v, 3);
  EXPECT_EQ(g_released, 1);
  EXPECT_EQ(g_lastValue, -1);
}

TEST_F(SqVmTest, UserDataHooksAndTags) {
  static int tag;
  static int released = 0;
  // The hook has no captures and can reach only statics, which keep their value if the test is
  // repeated in one process.
  released = 0;
  auto* p = static_cast<int*>(sq_newuserdata(v, sizeof(int)));
  *p = 5;
  sq_settypetag(v, -1, &tag);
  sq_setreleasehook(v, -1, [](SQUserPointer up, SQInteger size) -> SQInteger {
    // The sum checks pointer, size and number of runs together: with a 4-byte int one run gives 9
    // and two would give 18.
    released += *static_cast<int*>(up) + int(size);
    return 1;
  });
  SQUserPointer got, gotTag;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getuserdata(v, -1, &got, &gotTag)));
  EXPECT_EQ(got, p);
  EXPECT_EQ(gotTag, &tag);
  EXPECT_EQ(sq_gettype(v, -1), OT_USERDATA);
  sq_pop(v, 1);
  EXPECT_EQ(released, 5 + int(sizeof(int)));
}

TEST_F(SqVmTest, ClassesBuiltFromCWithAttributes) {
  sq_pushroottable(v);
  sq_pushstring(v, "K", -1);
  sq_newclass(v, SQFalse);
  sq_pushstring(v, "field", -1);
  sq_pushinteger(v, 3);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "field", -1);
  sq_newtable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setattributes(v, -3)));
  // sq_setattributes takes the key and the table and leaves the previous attributes. They must go,
  // or -3 in the next sq_newslot would miss the root table.
  sq_pop(v, 1);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  ASSERT_TRUE(run("class L extends K { other = 4; } local l = L(); print(l.field + l.other); print(typeof K.getattributes(\"field\"));"));
  EXPECT_EQ(out(), "7table");
}
