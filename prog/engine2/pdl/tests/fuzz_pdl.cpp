// Fuzz target of the plug-in loader: any bytes as a ".pdl" image loaded from a stream, its exports
// looked up and the module released. Stream fatal errors are the expected end of a short input.
#include <pdl/mvu_pdl.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>

namespace
{

bool entry() { return true; }
const PdlBuiltinExport exports[] = {{"entry", reinterpret_cast<void *>(&entry)}};
const PdlBuiltinModule fuzzed = {"fuzzed.pdl", exports, 1, nullptr};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool init = (register_pdl_builtin_module(&fuzzed), true);
  (void)init;
  mvu::FatalThrowScope fatalThrows;
  MemoryLoadStream stream(data, int(size));
  try
  {
    int m = pdl_load_stream("fuzzed", stream, int(size));
    pdl_get_proc(m, "make_graph");
    pdl_find_image_export(m, "set_translator");
    pdl_unload(m);
  }
  catch (const mvu::FatalError &)
  {
  }
  return 0;
}
