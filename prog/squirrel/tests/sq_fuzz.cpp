// Compiles and runs arbitrary text with bounded instructions and memory: must never crash,
// hang or leak, whatever the script does.
#include <squirrel.h>

#include <cstddef>
#include <cstdint>

namespace {
void quietPrint(HSQUIRRELVM, const SQChar*, ...) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HSQUIRRELVM v = sq_open(1024);
  sq_setprintfunc(v, quietPrint);
  sq_setinstructionlimit(v, 20000);
  sq_setmemorylimit(v, 32u << 20);
  if (SQ_SUCCEEDED(sq_compilebuffer(v, reinterpret_cast<const char*>(data), SQInteger(size), "fuzz", SQFalse))) {
    sq_pushroottable(v);
    sq_call(v, 1, SQFalse, SQFalse);
    sq_pop(v, 1);
    sq_collectgarbage(v);
  }
  sq_close(v);
  return 0;
}
