// Fuzz target of the TGA reader over a memory stream. A short read is the stream's fatal error and
// the expected end of truncated input; anything else must end in an image or null, without overrun.
#include <image/mvu_image.h>
#include <ioSys/mvu_memIo.h>
#include <memory/mvu_mem.h>
#include <debug/mvu_fatal.h>
#include <stdexcept>

namespace
{
struct FatalThrown : std::runtime_error
{
  using std::runtime_error::runtime_error;
};

void throw_fatal(const char *message, int) { throw FatalThrown(message); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool init = (set_fatal_handler(throw_fatal), true);
  (void)init;
  // The sizes are 16-bit: a header may ask for 16 GB, which is the allocator's limit, not the reader's.
  if (size < 18 || size > (1 << 20) || size_t(data[12] | data[13] << 8) * (data[14] | data[15] << 8) > (1 << 20))
    return 0;
  MemoryLoadStream crd(data, int(size));
  try
  {
    if (TexImage32 *image = load_tga32(crd, main_allocator))
      main_allocator->free(image);
  }
  catch (const FatalThrown &)
  {
  }
  return 0;
}
