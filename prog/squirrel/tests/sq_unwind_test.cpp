// Host C++ exceptions unwinding through the VM: natives, hooks and handlers that throw leave the
// VM as it was at the API call (frames, stack, nesting), and it keeps working afterwards.
#include <stdexcept>

#include "sq_test_vm.h"

namespace {
struct HostError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

SQInteger nativeThrows(HSQUIRRELVM) { throw HostError("host failure"); }

SQInteger nativeCallsBack(HSQUIRRELVM v) {
  sq_push(v, 2);
  sq_pushroottable(v);
  if (SQ_FAILED(sq_call(v, 1, SQTrue, SQFalse))) return SQ_ERROR;
  return 1;
}

// calls its closure argument and catches what the host throws, like a binding layer would
SQInteger nativeCatches(HSQUIRRELVM v) {
  SQInteger top = sq_gettop(v);
  sq_push(v, 2);
  sq_pushroottable(v);
  try {
    if (SQ_FAILED(sq_call(v, 1, SQTrue, SQFalse))) return SQ_ERROR;
  } catch (const HostError&) {
    EXPECT_EQ(sq_gettop(v), top + 2);  // as at the inner sq_call
    sq_settop(v, top);
    sq_pushstring(v, "caught", -1);
    return 1;
  }
  return 1;
}

int releases = 0;
SQInteger countRelease(SQUserPointer, SQInteger) {
  releases++;
  return 0;
}

SQInteger nativeHeld(HSQUIRRELVM v) {
  // an instance held only by the native's stack must still be released
  sq_newuserdata(v, 4);
  sq_setreleasehook(v, -1, countRelease);
  throw HostError("host failure");
}

void compileErrorThrows(HSQUIRRELVM, const SQChar*, const SQChar*, SQInteger, SQInteger) {
  throw HostError("compile failure");
}

SQInteger errorHandlerThrows(HSQUIRRELVM) { throw HostError("handler failure"); }

void registerNative(HSQUIRRELVM v, const char* name, SQFUNCTION f) {
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  sq_newclosure(v, f, 0);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
}
}  // namespace

class SqUnwindTest : public SqVmTest {
 protected:
  void SetUp() override {
    SqVmTest::SetUp();
    registerNative(v, "boom", nativeThrows);
    registerNative(v, "callBack", nativeCallsBack);
    registerNative(v, "catches", nativeCatches);
    registerNative(v, "held", nativeHeld);
  }
  // Runs src expecting the host exception; the stack must be as at sq_call.
  void expectHostError(const std::string& src) {
    SQInteger top = sq_gettop(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src.c_str(), SQInteger(src.size()), "unwind", SQTrue)));
    sq_pushroottable(v);
    EXPECT_THROW(sq_call(v, 1, SQFalse, SQTrue), HostError) << src;
    EXPECT_EQ(sq_gettop(v), top + 2) << src;
    SQStackInfos si;
    EXPECT_TRUE(SQ_FAILED(sq_stackinfos(v, 0, &si))) << "frames left behind by " << src;
    sq_settop(v, top);
  }
  // The VM still runs scripts, natives, errors and the collector.
  void expectUsable() {
    out().clear();
    ASSERT_TRUE(run("local t = {a = [1, 2]}; t.self <- t; function f(n) { return n < 2 ? n : f(n - 1) + f(n - 2) }"));
    EXPECT_TRUE(run("print(f(10) + \",\" + callBack(function() { return 7 }))"));
    EXPECT_EQ(out(), "55,7");
    EXPECT_FALSE(run("throw \"script error\""));
    EXPECT_EQ(lastError(), "script error");
    EXPECT_GE(sq_collectgarbage(v), 0);
    EXPECT_EQ(sq_gettop(v), 0);
  }
};

TEST_F(SqUnwindTest, NativeThrowingThroughScriptFramesRestoresTheVm) {
  static const char* const kRoutes[] = {
      "boom()",
      // several script frames deep, inside script try/catch, with varargs
      "function a(n, ...) { if (n == 0) return boom(); try { return a(n - 1, 1, 2) } catch (e) { print(e) } } a(6)",
      // script -> native -> script -> native
      "function deep() { return boom() } callBack(function() { return deep() })",
      // metamethods, sort comparers and generators nest interpreter loops
      "local d = {_add = function(o) { return boom() }}; local t = delegate d : {}; local x = t + 1",
      "[3, 1, 2].sort(function(a, b) { return boom() })",
      "function gen() { yield 1; boom(); yield 2 } local g = gen(); resume g; resume g",
      "class C { function _get(k) { return ::boom() } } local x = C().missing",
      "local h = held()",
  };
  for (const char* src : kRoutes) expectHostError(src);
  expectUsable();
}

TEST_F(SqUnwindTest, RepeatedHostErrorsDoNotExhaustTheNesting) {
  // the nesting bound is 160: leaked counters would turn later calls into stack overflows
  for (int i = 0; i < 200; i++) expectHostError("callBack(function() { return callBack(boom) })");
  expectUsable();
}

TEST_F(SqUnwindTest, HeldObjectsAreReleasedAfterTheUnwind) {
  releases = 0;
  expectHostError("function f() { local h = held() } f()");
  EXPECT_EQ(releases, 1);
  sq_collectgarbage(v);
  EXPECT_EQ(releases, 1);
}

TEST_F(SqUnwindTest, NativeCatchingTheHostErrorContinues) {
  ASSERT_TRUE(run("print(catches(function() { local x = [1]; return boom() }) + \",\" + catches(function() { return 5 }))"));
  EXPECT_EQ(out(), "caught,5");
  expectUsable();
}

TEST_F(SqUnwindTest, ThrowingHandlersLeaveTheVmUsable) {
  sq_setcompilererrorhandler(v, compileErrorThrows);
  EXPECT_THROW(sq_compilebuffer(v, "function (", 10, "bad", SQTrue), HostError);
  EXPECT_EQ(sq_gettop(v), 0);
  sq_setcompilererrorhandler(v, compileError);

  sq_newclosure(v, errorHandlerThrows, 0);
  sq_seterrorhandler(v);
  expectHostError("function f() { throw \"script error\" } f()");
  sq_pushnull(v);
  sq_seterrorhandler(v);
  expectUsable();
}

TEST_F(SqUnwindTest, HostErrorInAThreadLeavesBothVmsUsable) {
  ASSERT_TRUE(run("function body() { suspend(1); boom() } function two() { return 2 }"));
  HSQUIRRELVM t = sq_newthread(v, 256);
  sq_pushroottable(t);
  sq_pushstring(t, "body", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(t, -2)));
  sq_pushroottable(t);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(t, 1, SQFalse, SQFalse)));
  EXPECT_EQ(sq_getvmstate(t), SQ_VMSTATE_SUSPENDED);
  EXPECT_THROW(sq_wakeupvm(t, SQFalse, SQFalse, SQFalse), HostError);
  EXPECT_EQ(sq_getvmstate(t), SQ_VMSTATE_IDLE);
  sq_settop(t, 0);
  sq_pushroottable(t);
  sq_pushstring(t, "two", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(t, -2)));
  sq_pushroottable(t);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(t, 1, SQTrue, SQFalse)));
  SQInteger r = 0;
  EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(t, -1, &r)));
  EXPECT_EQ(r, 2);
  sq_settop(t, 0);
  sq_pop(v, 1);  // the thread
  expectUsable();
}

TEST_F(SqVmTest, HostErrorInALookupsGetLeavesNullThrowsAsErrors) {
  sq_pushroottable(v);
  sq_pushstring(v, "hostThrow", -1);
  sq_newclosure(v, nativeThrows, 0);
  sq_newslot(v, -3, SQFalse);
  sq_settop(v, 0);
  ASSERT_TRUE(run("class T { function _get(k) { ::hostThrow(); } } t <- T();"));
  // read from the host with no frame under it: the _get runs at the frame a later call starts at
  sq_pushroottable(v);
  sq_pushstring(v, "t", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  sq_pushstring(v, "x", -1);
  EXPECT_THROW(sq_get(v, -2), HostError);
  sq_settop(v, 0);
  EXPECT_FALSE(run("throw null;"));
  EXPECT_TRUE(run("function f() { try { throw null; } catch (e) { ::r <- e; } } f();"));
}
