// Fuzz target of the vertex-data stream: any bytes as a GlobalVertexDataSrc; a loaded block has its
// indices widened and the tokens of both declarations built. Fatal errors are the expected end of
// a bad input.
#include <ioSys/mvu_memIo.h>
#include <shaders/mvu_globalVertexData.h>
#include <testing/mvu_testing.h>

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  mvu::FatalThrowScope fatalThrows;
  MemoryLoadStream stream(data, int(size));
  GlobalVertexDataSrc src;
  try
  {
    src.load(stream);
    Tab<uint32_t> tokens;
    for (bool instancing : {false, true})
      make_vdecl_tokens(src.channels.begin(), src.channels.size(), instancing, tokens);
  }
  catch (const mvu::FatalError &)
  {
    return 0;
  }
  src.widenIndices();
  for (uint32_t i : src.iData32)
    if (i >= uint32_t(src.numVerts))
      __builtin_trap();
  return 0;
}
