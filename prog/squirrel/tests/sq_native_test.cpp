// Native closures: parameter checks with type masks, free variables, names, errors.
#include "sq_test_vm.h"

namespace {
// Slot 1 is `this`, so the arguments start at 2. x is reset on each turn, so an argument that
// isn't a number adds 0: f(1.5, "x") gives 1, from 1.5 cut to an integer.
SQInteger nativeSum(HSQUIRRELVM v) {
  SQInteger n = sq_gettop(v), sum = 0;
  for (SQInteger i = 2; i <= n; i++) {
    SQInteger x = 0;
    sq_getinteger(v, i, &x);
    sum += x;
  }
  sq_pushinteger(v, sum);
  return 1;
}

SQInteger nativeFree(HSQUIRRELVM v) {
  // free variables follow the arguments
  const SQChar* s;
  sq_getstring(v, -1, &s);
  sq_pushstring(v, s, -1);
  return 1;
}

SQInteger nativeFails(HSQUIRRELVM v) { return sq_throwerror(v, "native failure"); }

SQInteger nativeCallsBack(HSQUIRRELVM v) {
  // calls the closure given as the first argument with 10
  sq_push(v, 2);
  // The root table is the callee's `this` and counts as an argument, hence 2 in the call for a
  // single value.
  sq_pushroottable(v);
  sq_pushinteger(v, 10);
  // Returning SQ_ERROR without a new sq_throwerror keeps the callee's own error, so the script
  // catches "inner 10".
  if (SQ_FAILED(sq_call(v, 2, SQTrue, SQFalse))) return SQ_ERROR;
  return 1;
}

// nparams counts `this`: a positive number is exact, a negative one a minimum, and 0 turns the
// check off. The check is set while the closure is on top, before sq_newslot takes it away. A
// failed ASSERT leaves only this helper, not the test that called it.
void registerNative(HSQUIRRELVM v, const char* name, SQFUNCTION f, SQInteger nparams, const char* mask) {
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  sq_newclosure(v, f, 0);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_setparamscheck(v, nparams, mask)));
  sq_setnativeclosurename(v, -1, name);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
}
}  // namespace

struct ParamCase {
  SQInteger nparams;
  const char* mask;
  const char* call;
  // Either the printed sum or the error text, since the script prints both the same way.
  const char* expected;
};

class SqParamCheckTest : public SqVmTest, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(SqParamCheckTest, ChecksCountAndTypes) {
  const ParamCase& c = GetParam();
  registerNative(v, "f", nativeSum, c.nparams, c.mask);
  std::string src = std::string("try { print(") + c.call + "); } catch (e) { print(e); }";
  ASSERT_TRUE(run(src));
  EXPECT_EQ(out(), c.expected);
}

// With 3, f(1) fails because `this` and one argument make 2. A mask has one entry per slot,
// starting with `this`: '.' takes any type and '|' joins alternatives. Messages number parameters
// without `this`, so "parameter 2" is slot 3. SQ_MATCHTYPEMASKSTRING takes the count from the
// mask, so ".ii" means 3.
INSTANTIATE_TEST_SUITE_P(
    Masks, SqParamCheckTest,
    ::testing::Values(ParamCase{3, nullptr, "f(1, 2)", "3"}, ParamCase{3, nullptr, "f(1)", "wrong number of parameters"},
                      ParamCase{-2, nullptr, "f(1, 2, 3, 4)", "10"},
                      ParamCase{-2, nullptr, "f()", "wrong number of parameters"},
                      ParamCase{0, nullptr, "f()", "0"},
                      ParamCase{3, ".ii", "f(1, 2)", "3"},
                      ParamCase{3, ".ii", "f(1, \"x\")",
                                "parameter 2 has an invalid type 'string' ; expected: 'integer'"},
                      ParamCase{3, ".n|s", "f(1.5, \"x\")", "1"},
                      ParamCase{2, ".s|o", "f(5)",
                                "parameter 1 has an invalid type 'integer' ; expected: 'null|string'"},
                      ParamCase{SQ_MATCHTYPEMASKSTRING, ".ii", "f(4, 5)", "9"},
                      ParamCase{SQ_MATCHTYPEMASKSTRING, ".ii", "f(4)", "wrong number of parameters"},
                      ParamCase{-2, ".t", "f([])", "parameter 1 has an invalid type 'array' ; expected: 'table'"}));

TEST_F(SqVmTest, InvalidTypeMaskIsRejected) {
  sq_newclosure(v, nativeSum, 0);
  EXPECT_TRUE(SQ_FAILED(sq_setparamscheck(v, 2, ".z")));
  sq_pop(v, 1);
}

TEST_F(SqVmTest, FreeVariablesFollowArguments) {
  sq_pushroottable(v);
  sq_pushstring(v, "g", -1);
  sq_pushstring(v, "free value", -1);
  // The 1 takes the string off the stack into the closure. That leaves root, "g", closure, so -3
  // below is the root table.
  sq_newclosure(v, nativeFree, 1);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  EXPECT_EQ(sq_gettop(v), 0);
  ASSERT_TRUE(run("print(g());"));
  EXPECT_EQ(out(), "free value");
}

TEST_F(SqVmTest, NativeErrorsBecomeScriptExceptions) {
  registerNative(v, "fails", nativeFails, 0, nullptr);
  ASSERT_TRUE(run("try { fails(); } catch (e) { print(\"caught \" + e); }"));
  EXPECT_EQ(out(), "caught native failure");
}

TEST_F(SqVmTest, NativeCanCallBackIntoScripts) {
  registerNative(v, "callback", nativeCallsBack, 2, ".c");
  ASSERT_TRUE(run("print(callback(function(x) { return x * 3; }));"));
  ASSERT_TRUE(run("try { callback(function(x) { throw \"inner \" + x; }); } catch (e) { print(\" \" + e); }"));
  EXPECT_EQ(out(), "30 inner 10");
}

TEST_F(SqVmTest, NativeNameShowsInStackInfos) {
  registerNative(v, "named", nativeFails, 0, nullptr);
  ASSERT_TRUE(run("print(named.getinfos().name);"));
  EXPECT_EQ(out(), "named");
}

namespace {
int g_handlerCalls = 0;
SQInteger countingHandler(HSQUIRRELVM) {
  g_handlerCalls++;
  return 0;
}
}  // namespace

TEST_F(SqVmTest, ErrorHandlerRunsOnceForNativesCalledFromC) {
  g_handlerCalls = 0;
  sq_newclosure(v, countingHandler, 0);
  sq_seterrorhandler(v);
  sq_newclosure(v, nativeFails, 0);
  sq_pushroottable(v);
  // The last argument asks for errors to be raised to the handler. The same call with SQFalse
  // below fails too but must leave the count at 1.
  EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue)));
  EXPECT_EQ(g_handlerCalls, 1);
  EXPECT_EQ(lastError(), "native failure");
  // The failed call removed its argument but not the closure, so only `this` is pushed again.
  sq_pushroottable(v);
  EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse)));
  EXPECT_EQ(g_handlerCalls, 1);
  sq_pop(v, 1);
  registerNative(v, "fails", nativeFails, 0, nullptr);
  EXPECT_FALSE(run("fails();"));
  // The error passes through a native and a script function, yet adds just one to the count.
  EXPECT_EQ(g_handlerCalls, 2);
}
