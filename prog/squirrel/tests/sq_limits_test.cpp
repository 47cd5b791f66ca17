// Bounds for untrusted scripts, reading sources through a callback, and the standard library's
// file running and error handlers.
#include <sqstdaux.h>
#include <sqstdio.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "sq_test_vm.h"

TEST_F(SqVmTest, InstructionLimitStopsEndlessLoops) {
  sq_setinstructionlimit(v, 10000);
  for (const char* src : {"while (true) {}", "for (;;) {}", "for (local i = 0; i < 10; i += 0) {}",
                          "do {} while (1);", "function f() { return f(); } f();",
                          "local t = { x = 0 }; while (t.x == 0) {}"}) {
    EXPECT_FALSE(run(src)) << src;
    // The recursive script may run out of stack before it runs out of instructions, so both errors
    // are accepted.
    EXPECT_TRUE(lastError() == "instruction limit exceeded" || lastError() == "stack overflow") << src;
  }
  // Zero lifts the limit. The 50000 turns below need more than the 10000 instructions allowed
  // before, so they would fail if the old limit still held.
  sq_setinstructionlimit(v, 0);
  EXPECT_TRUE(run("local n = 0; for (local i = 0; i < 50000; i++) n++;"));
}

namespace {
struct BreakSeen {
  // An own copy of the name, so it stays valid while the exception leaves the VM.
  std::string source;
  SQInteger line;
};
// The hook of the break tests: notes where the script was and leaves it.
void noteBreak(HSQUIRRELVM v) {
  SQStackInfos si;
  sq_stackinfos(v, 0, &si);
  // A C++ exception, not a script error: it passes out through the interpreter to the catch in the
  // test.
  throw BreakSeen{si.source, si.line};
}
}  // namespace

TEST_F(SqVmTest, BreakRequestedFromAnotherThreadStopsInTheRunningLoop) {
  for (const char* src : {"local a = 1;\nwhile (true) {}", "local a = 1;\nfor (;;) a++;",
                          "local a = 1;\nfunction f() {} while (true) f();"}) {
    std::thread other([this] {
      // The delay gives this test's main thread time to get into the loop before the request.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      sq_requestbreak(v, noteBreak);
    });
    BreakSeen seen{"", -1};
    try {
      run(src, "stuck.nut");
    } catch (const BreakSeen& b) {
      seen = b;
    }
    // The thread must be joined on every turn, since destroying a joinable std::thread ends the
    // process.
    other.join();
    EXPECT_EQ(seen.source, "stuck.nut") << src;
    EXPECT_EQ(seen.line, 2) << src;
  }
  EXPECT_TRUE(run("local n = 0; for (local i = 0; i < 50000; i++) n++;"));  // once only
}

TEST_F(SqVmTest, MemoryLimitRaisesAScriptError) {
  // The 4 MiB limit is reached in three ways: many small arrays, a string that doubles (2^22
  // characters after 22 steps), and one request for ten million elements.
  sq_setmemorylimit(v, 4u << 20);
  EXPECT_FALSE(run("local a = []; while (true) a.append([1, 2, 3, 4]);"));
  EXPECT_EQ(lastError(), "not enough memory");
  EXPECT_FALSE(run("local s = \"x\"; while (true) s += s;"));
  EXPECT_EQ(lastError(), "not enough memory");
  EXPECT_FALSE(run("array(10000000);"));
  EXPECT_EQ(lastError(), "not enough memory");
  sq_setmemorylimit(v, 0);
  EXPECT_TRUE(run("local a = array(1000, 0);"));
}

namespace {
struct Reader {
  const char* s;
};
// At the terminating zero the pointer stays put, so further calls keep returning 0, the end of the
// source.
SQInteger readChar(SQUserPointer p) {
  auto* r = static_cast<Reader*>(p);
  return *r->s ? SQInteger(*r->s++) : 0;
}
}  // namespace

TEST_F(SqVmTest, CompileThroughAReadFunction) {
  Reader r{"print(\"read \" + 42);"};
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compile(v, readChar, &r, "reader", SQTrue)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
  sq_pop(v, 1);
  EXPECT_EQ(out(), "read 42");
}

TEST_F(SqVmTest, DofileRunsWithTheGivenThisAndReturnsItsValue) {
  {
    // The block closes the stream, so the text is on disk before sqstd_dofile opens it.
    std::ofstream f("sq_dofile_test.nut", std::ios::binary);
    // The three leading bytes are the UTF-8 byte order mark, which must be skipped for the script
    // to compile.
    f << "\xEF\xBB\xBFranFromFile <- true; return 7;";
  }
  // The root table becomes the script's `this`, so the `<-` in the file creates a global that the
  // later run() can read.
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sqstd_dofile(v, "sq_dofile_test.nut", SQTrue, SQTrue)));
  SQInteger r = 0;
  sq_getinteger(v, -1, &r);
  EXPECT_EQ(r, 7);
  // The two entries are the root table and the returned 7. The failed call further down must leave
  // the root table alone.
  EXPECT_EQ(sq_gettop(v), 2);
  sq_pop(v, 2);
  ASSERT_TRUE(run("print(ranFromFile);"));
  EXPECT_EQ(out(), "true");
  sq_pushroottable(v);
  EXPECT_TRUE(SQ_FAILED(sqstd_dofile(v, "sq_no_such_file.nut", SQFalse, SQTrue)));
  EXPECT_EQ(sq_gettop(v), 1);
  sq_pop(v, 1);
  std::remove("sq_dofile_test.nut");
}

TEST_F(SqVmTest, StandardErrorHandlersPrintMessageStackAndLocals) {
  sqstd_seterrorhandlers(v);
  EXPECT_FALSE(run("function f(a) { local b = \"text\"; return a.missing; }\nf(1.5);", "handlers.nut"));
  EXPECT_NE(out().find("AN ERROR HAS OCCURED [the index 'missing' does not exist]"), std::string::npos) << out();
  EXPECT_NE(out().find("*FUNCTION [f()] handlers.nut line [1]"), std::string::npos) << out();
  EXPECT_NE(out().find("*FUNCTION [main()] handlers.nut line [2]"), std::string::npos) << out();
  EXPECT_NE(out().find("[a] 1.5"), std::string::npos) << out();
  EXPECT_NE(out().find("[b] \"text\""), std::string::npos) << out();
  // Emptied so that the compile error can be compared as the whole output. Column 11 is the
  // semicolon, where an expression should start.
  out().clear();
  EXPECT_FALSE(run("local x = ;", "bad.nut"));
  EXPECT_EQ(out(), "bad.nut line = (1) column = (11) : error expression expected\n");
}

TEST_F(SqVmTest, ZeroByteEndsTheSource) {
  const char src[] = "print(\"before zero\");";
  // sizeof counts the literal's terminating zero, so the source passed in has a zero byte after
  // its text.
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, SQInteger(sizeof(src)), "withzero", SQTrue)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
  sq_pop(v, 1);
  EXPECT_EQ(out(), "before zero");
}
