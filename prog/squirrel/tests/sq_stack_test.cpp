// Stack discipline of the C API: what each call pushes and pops.
#include "sq_test_vm.h"

// Positive indices count up from 1 at the bottom and negative ones count down from -1 at the top,
// so with seven values pushed, index 7 and index -1 name the same slot.
TEST_F(SqVmTest, PushPopAndTop) {
  EXPECT_EQ(sq_gettop(v), 0);
  sq_pushinteger(v, 1);
  sq_pushfloat(v, 2.5f);
  sq_pushstring(v, "three", -1);
  // A length of -1 measures the string up to its terminator, while 4 keeps just the first four
  // characters.
  sq_pushstring(v, "four-ignored", 4);
  sq_pushbool(v, SQTrue);
  sq_pushnull(v);
  sq_pushuserpointer(v, &out());
  EXPECT_EQ(sq_gettop(v), 7);
  EXPECT_EQ(sq_gettype(v, 1), OT_INTEGER);
  EXPECT_EQ(sq_gettype(v, -1), OT_USERPOINTER);
  EXPECT_EQ(sq_gettype(v, -2), OT_NULL);
  SQInteger i;
  SQFloat f;
  const SQChar* s;
  SQBool b;
  SQUserPointer p;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, 1, &i)));
  EXPECT_EQ(i, 1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getfloat(v, 2, &f)));
  EXPECT_FLOAT_EQ(f, 2.5f);
  // Reading a float as an integer succeeds and truncates, so 2.5 gives 2. The failing reads
  // further down show that integers and strings are not converted into each other.
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, 2, &i)));
  EXPECT_EQ(i, 2);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, 3, &s)));
  EXPECT_STREQ(s, "three");
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -4, &s)));
  EXPECT_STREQ(s, "four");
  EXPECT_EQ(sq_getsize(v, -4), 4);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getbool(v, 5, &b)));
  EXPECT_EQ(b, SQTrue);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getuserpointer(v, 7, &p)));
  EXPECT_EQ(p, &out());
  EXPECT_TRUE(SQ_FAILED(sq_getstring(v, 1, &s)));
  EXPECT_TRUE(SQ_FAILED(sq_getinteger(v, 3, &i)));
  EXPECT_TRUE(SQ_FAILED(sq_getbool(v, 1, &b)));
  // Removing the bottom value shifts the rest down by one, which brings the float from index 2 to
  // index 1.
  sq_remove(v, 1);
  EXPECT_EQ(sq_gettop(v), 6);
  EXPECT_EQ(sq_gettype(v, 1), OT_FLOAT);
  sq_push(v, 1);
  EXPECT_EQ(sq_gettype(v, -1), OT_FLOAT);
  sq_pop(v, 2);
  EXPECT_EQ(sq_gettop(v), 5);
  // Raising the top from 5 to 8 fills the new slots with null.
  sq_settop(v, 8);
  EXPECT_EQ(sq_gettype(v, 8), OT_NULL);
  sq_settop(v, 1);
  sq_poptop(v);
  EXPECT_EQ(sq_gettop(v), 0);
}

// A key, and the value of a write, are consumed whether the call succeeds or fails. The table's
// index is counted while they are still on the stack: -3 beneath a key and a value, -2 beneath a
// key alone.
TEST_F(SqVmTest, TableSlotsPopKeysAndValues) {
  sq_newtable(v);
  sq_pushstring(v, "key", -1);
  sq_pushinteger(v, 42);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(v, -3, SQFalse)));
  EXPECT_EQ(sq_gettop(v), 1);
  sq_pushstring(v, "key", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  EXPECT_EQ(sq_gettop(v), 2);
  SQInteger i = 0;
  sq_getinteger(v, -1, &i);
  EXPECT_EQ(i, 42);
  sq_pop(v, 1);
  sq_pushstring(v, "key", -1);
  sq_pushinteger(v, 7);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_set(v, -3)));
  EXPECT_EQ(sq_gettop(v), 1);
  sq_pushstring(v, "missing", -1);
  EXPECT_TRUE(SQ_FAILED(sq_get(v, -2)));
  EXPECT_EQ(sq_gettop(v), 1);
  EXPECT_EQ(lastError(), "the index 'missing' does not exist");
  sq_pushstring(v, "missing", -1);
  sq_pushinteger(v, 1);
  // sq_set changes existing slots and does not create them, so a missing key fails, whereas
  // sq_rawset below adds its slot.
  EXPECT_TRUE(SQ_FAILED(sq_set(v, -3)));
  EXPECT_EQ(sq_gettop(v), 1);
  sq_pushstring(v, "raw", -1);
  sq_pushinteger(v, 5);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_rawset(v, -3)));
  sq_pushstring(v, "raw", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_rawget(v, -2)));
  sq_getinteger(v, -1, &i);
  EXPECT_EQ(i, 5);
  sq_pop(v, 1);
  EXPECT_EQ(sq_getsize(v, -1), 2);
  sq_pushstring(v, "raw", -1);
  // SQTrue asks for the deleted value, which takes the key's place, so the top is 2: the table and
  // the 5.
  ASSERT_TRUE(SQ_SUCCEEDED(sq_deleteslot(v, -2, SQTrue)));
  EXPECT_EQ(sq_gettop(v), 2);
  sq_getinteger(v, -1, &i);
  EXPECT_EQ(i, 5);
  sq_pop(v, 1);
  EXPECT_EQ(sq_getsize(v, -1), 1);
  sq_pop(v, 1);
}

// sq_next needs its iterator on top of the container and starts from null. Each success pushes a
// key and a value above the iterator, and both must be popped before the next step so that -2
// names the container again. A failed step pushes nothing.
TEST_F(SqVmTest, IterationWithNext) {
  ASSERT_TRUE(run("tbl <- { a = 1, b = 2, c = 3 }; arr <- [10, 20, 30];"));
  sq_pushroottable(v);
  sq_pushstring(v, "tbl", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  SQInteger sum = 0, count = 0;
  sq_pushnull(v);
  while (SQ_SUCCEEDED(sq_next(v, -2))) {
    SQInteger i;
    sq_getinteger(v, -1, &i);
    EXPECT_EQ(sq_gettype(v, -2), OT_STRING);
    sum += i;
    count++;
    sq_pop(v, 2);
  }
  // Drops the iterator and the table but keeps the root table, which the "arr" lookup below still
  // needs.
  sq_pop(v, 2);
  EXPECT_EQ(sum, 6);
  EXPECT_EQ(count, 3);
  sq_pushstring(v, "arr", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  EXPECT_EQ(sq_getsize(v, -1), 3);
  sq_pushinteger(v, 40);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_arrayappend(v, -2)));
  EXPECT_EQ(sq_getsize(v, -1), 4);
  SQInteger keys = 0;
  sq_pushnull(v);
  while (SQ_SUCCEEDED(sq_next(v, -2))) {
    SQInteger k, val;
    sq_getinteger(v, -2, &k);
    sq_getinteger(v, -1, &val);
    // Array keys start at 0, so the appended 40 is checked at key 3: (3 + 1) * 10.
    EXPECT_EQ(val, (k + 1) * 10);
    keys++;
    sq_pop(v, 2);
  }
  sq_pop(v, 3);
  EXPECT_EQ(keys, 4);
  EXPECT_EQ(sq_gettop(v), 0);
}

// A call consumes its arguments but leaves the closure in place, which lets the second call reuse
// it without another lookup.
TEST_F(SqVmTest, CallLeavesClosureAndPushesResult) {
  ASSERT_TRUE(run("function add(a, b) { return a + b; }"));
  sq_pushroottable(v);
  sq_pushstring(v, "add", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  sq_pushroottable(v);
  sq_pushinteger(v, 2);
  sq_pushinteger(v, 3);
  // The count includes 'this', so it is 3 for the root table, 2 and 3. Afterwards the stack holds
  // the root table, the closure and the result 5.
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 3, SQTrue, SQFalse)));
  EXPECT_EQ(sq_gettop(v), 3);
  SQInteger r = 0;
  sq_getinteger(v, -1, &r);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(sq_gettype(v, -2), OT_CLOSURE);
  sq_pop(v, 1);
  sq_pushroottable(v);
  sq_pushinteger(v, 1);
  // Here 'this' and a single argument reach a function of two parameters. The failed call still
  // pops both and pushes no result although one was asked for.
  EXPECT_TRUE(SQ_FAILED(sq_call(v, 2, SQTrue, SQFalse)));
  EXPECT_EQ(sq_gettop(v), 2);
  EXPECT_EQ(lastError(), "wrong number of parameters");
  sq_pop(v, 2);
}

// The column counts from 1 and points at the token that stopped the parser: the semicolon is
// character 16 of the second line.
TEST_F(SqVmTest, CompileErrorsReportSourceLineAndColumn) {
  const char* src = "local a = 1;\nlocal b = (2 + ;\n";
  EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, src, SQInteger(strlen(src)), "broken.nut", SQTrue)));
  EXPECT_EQ(out(), "broken.nut:2:16: expression expected");
  EXPECT_EQ(lastError(), "expression expected");
  out().clear();
  // With SQFalse the compiler error handler is not called, so the output stays empty.
  EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, src, SQInteger(strlen(src)), "quiet.nut", SQFalse)));
  EXPECT_EQ(out(), "");
  EXPECT_EQ(sq_gettop(v), 0);
}

namespace {
std::string g_handled;
// The handler finds 'this' at index 1 and the error at index 2. Level 0 is its own frame, so the
// walk starts at 1 and ends at the first level without a frame.
SQInteger errorHandler(HSQUIRRELVM v) {
  const SQChar* msg = "";
  sq_getstring(v, 2, &msg);
  g_handled = msg;
  SQStackInfos si;
  for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); level++)
    g_handled += std::string(" | ") + si.funcname + "@" + si.source + ":" + std::to_string(si.line);
  return 0;
}
}  // namespace

// The handler runs for an error that no script catches, and only if the caller asked for errors to
// be raised; run() does so by passing SQTrue last.
TEST_F(SqVmTest, RuntimeErrorsReachTheHandlerWithTheCallStack) {
  sq_newclosure(v, errorHandler, 0);
  sq_seterrorhandler(v);
  g_handled.clear();
  EXPECT_FALSE(run("function inner() {\n  return null + 1;\n}\ninner();\n", "err.nut"));
  EXPECT_EQ(g_handled, "arith op + on between 'null' and 'integer' | inner@err.nut:2 | main@err.nut:4");
  EXPECT_EQ(lastError(), "arith op + on between 'null' and 'integer'");
  g_handled.clear();
  EXPECT_TRUE(run("try { null(); } catch (e) {}"));
  EXPECT_EQ(g_handled, "");
  ASSERT_TRUE(run("function f() { throw \"x\"; }"));
  sq_pushroottable(v);
  sq_pushstring(v, "f", -1);
  sq_get(v, -2);
  sq_pushroottable(v);
  // The final SQFalse keeps the handler out, yet the thrown value can still be read as the last
  // error.
  EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse)));
  EXPECT_EQ(g_handled, "");
  EXPECT_EQ(lastError(), "x");
  sq_pop(v, 2);
}

TEST_F(SqVmTest, ToStringScratchpadAndCompare) {
  sq_pushinteger(v, 12);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_tostring(v, -1)));
  const SQChar* s;
  sq_getstring(v, -1, &s);
  EXPECT_STREQ(s, "12");
  // sq_tostring pushes the string above the integer it converted, so there are two values to pop.
  sq_pop(v, 2);
  SQChar* pad = sq_getscratchpad(v, 100);
  ASSERT_NE(pad, nullptr);
  pad[99] = 'x';
  sq_pushinteger(v, 1);
  sq_pushinteger(v, 2);
  // Compares the value below the top with the top, 1 against 2, and leaves both on the stack.
  EXPECT_LT(sq_cmp(v), 0);
  sq_pop(v, 2);
  SQBool b;
  sq_pushinteger(v, 0);
  sq_tobool(v, -1, &b);
  EXPECT_EQ(b, SQFalse);
  sq_pop(v, 1);
}

// A refused clone pushes nothing, so after two failures just the integer and the float remain.
TEST_F(SqVmTest, CloneCopiesContainersAndRefusesPlainValues) {
  sq_pushinteger(v, 5);
  EXPECT_TRUE(SQ_FAILED(sq_clone(v, -1)));
  EXPECT_EQ(lastError(), "cloning a integer");
  sq_pushfloat(v, 1.5f);
  EXPECT_TRUE(SQ_FAILED(sq_clone(v, -1)));
  EXPECT_EQ(lastError(), "cloning a float");
  EXPECT_EQ(sq_gettop(v), 2);
  sq_settop(v, 0);
  sq_newarray(v, 0);
  sq_pushinteger(v, 1);
  sq_arrayappend(v, -2);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_clone(v, -1)));
  // The clone is on top, so this append goes to it; sizes 2 and 1 show that the original kept its
  // own elements.
  sq_pushinteger(v, 2);
  sq_arrayappend(v, -2);
  EXPECT_EQ(sq_getsize(v, -1), 2);
  EXPECT_EQ(sq_getsize(v, -2), 1);
  sq_settop(v, 0);
}

TEST_F(SqVmTest, HeldObjectsSurviveCollection) {
  // The table refers to itself, so dropping the outside references does not free it and the
  // collector has to. The weak reference shows when it is gone without keeping it alive.
  ASSERT_TRUE(run("held <- {}; held.me <- held; w <- held.weakref();"));
  HSQOBJECT obj;
  sq_pushroottable(v);
  sq_pushstring(v, "held", -1);
  sq_get(v, -2);
  sq_getstackobj(v, -1, &obj);
  // The host's reference must be taken before the script deletes the slot, or nothing outside the
  // cycle would hold the table.
  sq_addref(v, &obj);
  sq_pop(v, 2);
  ASSERT_TRUE(run("delete held;"));
  sq_collectgarbage(v);
  // a weak reference kept in a slot reads as its target
  ASSERT_TRUE(run("print(w != null);"));
  sq_pushobject(v, obj);
  EXPECT_EQ(sq_gettype(v, -1), OT_TABLE);
  sq_pop(v, 1);
  EXPECT_TRUE(sq_release(v, &obj));
  sq_collectgarbage(v);
  ASSERT_TRUE(run("print(w == null);"));
  EXPECT_EQ(out(), "truetrue");
}

namespace {
SQInteger pushesTooMany(HSQUIRRELVM v) {
  for (int i = 0; i < 40000; i++) sq_pushinteger(v, i);  // past the main stack's 32768 values
  return 1;
}
}  // namespace

// Overflow must surface as an ordinary error on each route: a reservation, a native's pushes,
// arguments spread from an array, a thread's stack and the host's own pushes.
TEST_F(SqVmTest, StackIsBoundedWithoutAborting) {
  EXPECT_TRUE(SQ_SUCCEEDED(sq_reservestack(v, 1000)));
  EXPECT_TRUE(SQ_FAILED(sq_reservestack(v, 1 << 20)));
  EXPECT_EQ(lastError(), "stack overflow");
  sq_pushroottable(v);
  sq_pushstring(v, "flood", -1);
  sq_newclosure(v, pushesTooMany, 0);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  // The first array element serves as 'this'. The 9000 values would fit the main stack, so the
  // third message comes from the thread's smaller one; the last call prints 2 to show the thread
  // still starts.
  ASSERT_TRUE(run("try { flood() } catch (e) { print(e + \";\") }"
                  "local a = array(40000, 1); a[0] = this;"
                  "try { print.acall(a) } catch (e) { print(e + \";\") }"
                  "local t = newthread(function(...) { print(vargc) }), b = array(9000, 1); b[0] = t;"
                  "try { t.call.acall(b) } catch (e) { print(e + \";\") }"
                  "t.call(1, 2)"));
  EXPECT_EQ(out(), "stack overflow;stack overflow;stack overflow;2");
  EXPECT_EQ(sq_gettop(v), 0);
  // the host pushing past the end: the pushes are dropped and its next call fails
  for (int i = 0; i < 40000; i++) sq_pushinteger(v, i);
  EXPECT_EQ(sq_gettop(v), 32768);
  sq_pushroottable(v);
  EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse)));
  // The stack must be emptied before lastError(), which pushes the error value and reads it from
  // the top.
  sq_settop(v, 0);
  EXPECT_EQ(lastError(), "stack overflow");
  out().clear();
  ASSERT_TRUE(run("print(\"still fine\")"));
  EXPECT_EQ(out(), "still fine");
}
