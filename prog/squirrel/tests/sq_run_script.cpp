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

void printFunc(HSQUIRRELVM, const SQChar* fmt, ...) {
  char buf[8192];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  if (n > 0) g_out.append(buf, size_t(n) < sizeof(buf) ? size_t(n) : sizeof(buf) - 1);
}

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
  size_t i = 0;
  while (i < expected.size() && i < g_out.size() && expected[i] == g_out[i]) i++;
  std::cout << "\n--- first difference at byte " << i << " ---\n";
  return 1;
}
