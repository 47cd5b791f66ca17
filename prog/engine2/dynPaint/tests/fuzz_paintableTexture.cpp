// The PaintableTexture resource form from outside data: refused or read, never past its bytes; a
// mask that loads gives every texel its weight.
#include <dynPaint/mvu_dynPaint.h>
#include <image/mvu_image.h>
#include <ioSys/mvu_memIo.h>
#include <testing/mvu_testing.h>

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static mvu::FatalThrowScope *scope = new mvu::FatalThrowScope; // short reads are fatal errors
  (void)scope;
  MemoryLoadStream stream(data, int(size));
  PaintableTexture *t = nullptr;
  try
  {
    t = load_paintable_texture(stream);
  }
  catch (const mvu::FatalError &)
  {
    return 0;
  }
  if (t && t->mask)
  {
    PaintMaskStream mask(t->mask, t->maskSize);
    uint8_t w;
    for (int i = 0; i < t->image->width * t->image->height; i++)
      if (!mask.next(w))
        __builtin_trap();
  }
  delete t;
  return 0;
}
