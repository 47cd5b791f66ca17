// Compiles (or, for input starting 0xFA 0xFA, reads as a compiled closure) and runs arbitrary
// bytes with bounded instructions and memory: must never crash, hang or leak. The blob, math and
// string libraries are there too; io and system are left out so runs touch no files.
#include <sqstdblob.h>
#include <sqstdmath.h>
#include <sqstdstring.h>
#include <squirrel.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
void quietPrint(HSQUIRRELVM, const SQChar*, ...) {}

struct Input {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

SQInteger readInput(SQUserPointer up, SQUserPointer buf, SQInteger size) {
  auto* in = static_cast<Input*>(up);
  size_t n = in->size - in->pos;
  if (size_t(size) < n) n = size_t(size);
  std::memcpy(buf, in->data + in->pos, n);
  in->pos += n;
  return SQInteger(n);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, quietPrint);
  sq_setinstructionlimit(v, 20000);
  sq_setmemorylimit(v, 32u << 20);
  sqstd_register_bloblib(v);
  sqstd_register_mathlib(v);
  sqstd_register_stringlib(v);
  SQRESULT loaded;
  if (size >= 2 && data[0] == 0xFA && data[1] == 0xFA) {
    Input in{data, size, 0};
    loaded = sq_readclosure(v, readInput, &in);
  } else {
    loaded = sq_compilebuffer(v, reinterpret_cast<const char*>(data), SQInteger(size), "fuzz", SQFalse);
  }
  if (SQ_SUCCEEDED(loaded)) {
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQFalse);
    sq_pop(v, 1);
    sq_collectgarbage(v);
  }
  sq_close(v);
  return 0;
}
