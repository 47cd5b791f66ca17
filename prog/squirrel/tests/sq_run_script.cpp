// Runs a Squirrel script with the standard library and print going to a buffer; with --expect
// compares the output with a file.
#include <sqstdaux.h>
#include <sqstdblob.h>
#include <sqstdio.h>
#include <sqstdmath.h>
#include <sqstdstring.h>
#include <sqstdsystem.h>
#include <squirrel.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {
std::string g_out;

// Whole output however long: measured first, then formatted in place.
void printFunc(HSQUIRRELVM, const SQChar* fmt, ...) {
  va_list ap, again;
  va_start(ap, fmt);
  // The measuring call uses up ap, so the second pass needs its own copy.
  va_copy(again, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  if (n > 0) {
    size_t at = g_out.size();
    // The extra byte is room for the terminating zero that vsnprintf writes; the second resize
    // drops it. For "abc" the string grows by 4, then shrinks by 1.
    g_out.resize(at + size_t(n) + 1);
    std::vsnprintf(g_out.data() + at, size_t(n) + 1, fmt, again);
    g_out.resize(at + size_t(n));
  }
  va_end(again);
}

// A file that can't be opened reads as an empty string.
std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
}  // namespace

int main(int argc, char** argv) {
  std::string expectPath, scriptPath;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--expect" && i + 1 < argc) expectPath = argv[++i];
    else scriptPath = a;
  }
  if (scriptPath.empty()) {
    std::cerr << "usage: squirrel_run_script [--expect file.expected] script.nut\n";
    return 2;
  }
  std::string src = readFile(scriptPath);
  // "tests/a.nut" becomes "a.nut", so messages don't depend on the folder. Without a slash, npos +
  // 1 wraps to 0 and the whole path is kept.
  std::string name = scriptPath.substr(scriptPath.find_last_of('/') + 1);
  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, printFunc);
  sqstd_seterrorhandlers(v);
  sqstd_register_bloblib(v);
  sqstd_register_iolib(v);
  sqstd_register_mathlib(v);
  sqstd_register_stringlib(v);
  sqstd_register_systemlib(v);
  if (SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), SQInteger(src.size()), name.c_str(), SQTrue))) {
    sq_pushroottable(v);
    // A failure goes into the output as text and doesn't set the exit code, so an expected file
    // can describe a script that ends in an error.
    if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue))) printFunc(nullptr, "(script failed)\n");
    sq_pop(v, 1);
  }
  sq_close(v);
  if (expectPath.empty()) {
    std::cout << g_out;
    return 0;
  }
  std::string expected = readFile(expectPath);
  if (expected == g_out) return 0;
  std::cout << "output differs from " << expectPath << "\n--- got ---\n" << g_out << "--- expected ---\n" << expected;
  // Ends at the first differing byte, "abc" against "abd" giving 2, or at the shorter length when
  // one text begins with the other.
  size_t i = 0;
  while (i < expected.size() && i < g_out.size() && expected[i] == g_out[i]) i++;
  std::cout << "\n--- first difference at byte " << i << " ---\n";
  return 1;
}
