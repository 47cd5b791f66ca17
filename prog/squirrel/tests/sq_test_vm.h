// A VM fixture for the C API tests: printed output and errors collected into strings.
#pragma once
#include <gtest/gtest.h>
#include <squirrel.h>

#include <cstdarg>
#include <cstdio>
#include <string>

inline std::string& sqTestOut() {
  static std::string s;
  return s;
}

class SqVmTest : public ::testing::Test {
 protected:
  static void printFunc(HSQUIRRELVM, const SQChar* fmt, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    sqTestOut() += buf;
  }
  static void compileError(HSQUIRRELVM, const SQChar* desc, const SQChar* source, SQInteger line, SQInteger col) {
    char buf[512];
    std::snprintf(buf, sizeof(buf), "%s:%d:%d: %s", source, int(line), int(col), desc);
    sqTestOut() += buf;
  }
  void SetUp() override {
    sqTestOut().clear();
    v = sq_open(1024);
    sq_setprintfunc(v, printFunc);
    sq_setcompilererrorhandler(v, compileError);
  }
  void TearDown() override {
    if (v) sq_close(v);
  }
  // Compiles and runs a script with the root table as 'this'; false on any error.
  bool run(const std::string& src, const char* name = "test") {
    SQInteger top = sq_gettop(v);
    if (SQ_FAILED(sq_compilebuffer(v, src.c_str(), SQInteger(src.size()), name, SQTrue))) return false;
    sq_pushroottable(v);
    bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
    sq_settop(v, top);
    return ok;
  }
  std::string lastError() {
    sq_getlasterror(v);
    const SQChar* s = "";
    if (SQ_FAILED(sq_getstring(v, -1, &s))) s = "(not a string)";
    std::string r = s;
    sq_pop(v, 1);
    return r;
  }
  std::string& out() { return sqTestOut(); }
  HSQUIRRELVM v = nullptr;
};
