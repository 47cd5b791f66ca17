// Fuzz target of the load streams: scripts of block, read and seek operations (streamScript.h)
// over a memory stream and over an inflating stream of the same bytes. The streams' fatal errors
// are the expected end of a bad script; anything else (a crash, an overrun, undefined behaviour) is not.
#include "streamScript.h"
#include <ioSys/mvu_memIo.h>
#include <ioSys/mvu_zlibIo.h>
#include <debug/mvu_fatal.h>
#include <stdexcept>

namespace
{
struct FatalThrown : std::runtime_error
{
  using std::runtime_error::runtime_error;
};

void throw_fatal(const char *message, int) { throw FatalThrown(message); }

void run_quietly(IGenLoad &crd, const uint8_t *ops, size_t size)
{
  try
  {
    run_stream_ops(crd, ops, size);
  }
  catch (const FatalThrown &)
  {
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool init = (set_fatal_handler(throw_fatal), true);
  (void)init;
  if (size < 2)
    return 0;
  size_t len = data[0] | size_t(data[1]) << 8;
  if (len > size - 2)
    len = size - 2;
  const uint8_t *content = data + 2, *ops = data + 2 + len;
  size_t opCount = size - 2 - len;
  MemoryLoadStream plain(content, int(len));
  run_quietly(plain, ops, opCount);
  MemoryLoadStream packed(content, int(len));
  ZlibLoadStream z(packed);
  run_quietly(z, ops, opCount);
  return 0;
}
