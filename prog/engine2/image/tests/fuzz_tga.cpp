// Fuzz target of the TGA readers: the stream reader over a memory stream (a short read is the
// stream's fatal error, the expected end of truncated input) and the reader into an existing image
// over a file, once with the image of the header's size and once with another. Anything else must
// end in an image, null or false, without overrun.
#include <image/mvu_image.h>
#include <ioSys/mvu_memIo.h>
#include <memory/mvu_mem.h>
#include <debug/mvu_fatal.h>
#include <osApiWrappers/mvu_basePath.h>
#include <stdio.h>
#include <stdexcept>

namespace
{
struct FatalThrown : std::runtime_error
{
  using std::runtime_error::runtime_error;
};

void throw_fatal(const char *message, int) { throw FatalThrown(message); }

void read_into_images(const uint8_t *data, size_t size, int width, int height)
{
  const char *path = "fuzz_tga_input.tga";
  FILE *file = fopen(path, "wb");
  if (!file)
    return;
  fwrite(data, 1, size, file);
  fclose(file);
  for (int grow = 0; grow < 2; grow++)
  {
    TexImage32 *image = alloc_image32(width + grow, height, main_allocator);
    load_tga32_into(image, path);
    main_allocator->free(image);
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool init = (set_fatal_handler(throw_fatal), add_base_path(""), true);
  (void)init;
  // The sizes are 16-bit: a header may ask for 16 GB, which is the allocator's limit, not the reader's.
  if (size < 18 || size > (1 << 20))
    return 0;
  const int width = data[12] | data[13] << 8, height = data[14] | data[15] << 8;
  if (size_t(width) * height > (1 << 20))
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
  read_into_images(data, size, width, height);
  return 0;
}
