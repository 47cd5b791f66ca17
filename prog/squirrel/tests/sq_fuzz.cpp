// Compiles or loads arbitrary bytes and runs the result with bounded instructions and memory: must
// never crash, hang or leak. Three forms of input:
//   0xFA 0xFA ...         a compiled closure, read as it is;
//   text                  a script, compiled;
//   text 0x00 damage...   the script compiled and written out as a compiled closure, whose bytes
//                         are then damaged ((offset lo, offset hi, xor) triples) and read back,
//                         so runs reach the loader's checks and the VM with code that is nearly right.
// The blob, math and string libraries are there too; io and system are left out so runs touch no files.
#include <sqstdblob.h>
#include <sqstdmath.h>
#include <sqstdstring.h>
#include <squirrel.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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

SQInteger appendOutput(SQUserPointer up, SQUserPointer buf, SQInteger size) {
  static_cast<std::string*>(up)->append(static_cast<const char*>(buf), size_t(size));
  return size;
}

SQRESULT loadCompiled(HSQUIRRELVM v, const uint8_t* data, size_t size) {
  Input in{data, size, 0};
  return sq_readclosure(v, readInput, &in);
}

// The closure on top of the stack, written, damaged and read back in its place.
SQRESULT reloadDamaged(HSQUIRRELVM v, const uint8_t* damage, size_t size) {
  std::string bytes;
  SQRESULT written = sq_writeclosure(v, appendOutput, &bytes);
  sq_pop(v, 1);
  if (SQ_FAILED(written) || bytes.empty()) return SQ_ERROR;
  for (size_t k = 0; k + 3 <= size; k += 3) {
    size_t at = (size_t(damage[k]) | (size_t(damage[k + 1]) << 8)) % bytes.size();
    bytes[at] = char(uint8_t(bytes[at]) ^ damage[k + 2]);
  }
  return loadCompiled(v, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

SQRESULT load(HSQUIRRELVM v, const uint8_t* data, size_t size) {
  if (size >= 2 && data[0] == 0xFA && data[1] == 0xFA) return loadCompiled(v, data, size);
  const void* nul = std::memchr(data, 0, size);
  size_t textSize = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
  SQRESULT r = sq_compilebuffer(v, reinterpret_cast<const char*>(data), SQInteger(textSize), "fuzz", SQFalse);
  if (SQ_FAILED(r) || !nul) return r;
  return reloadDamaged(v, data + textSize + 1, size - textSize - 1);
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
  if (SQ_SUCCEEDED(load(v, data, size))) {
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQFalse);
    sq_pop(v, 1);
    sq_collectgarbage(v);
  }
  sq_close(v);
  return 0;
}
