// DDS data of any shape into the driver: every input ends in a texture or in an error text.
// The first two bytes choose the level count and the skip; the rest is the file.
#include <3d/mvu_drv3d.h>
#include <3d/mvu_drv3dTex.h>
#include <testing/mvu_headlessDriver.h>

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  if (!open_headless_driver("fuzz"))
    abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 2 || size > (1u << 20))
    return 0;
  const int levels = data[0] & 15, skip = data[1] & 15;
  if (BaseTexture *t = Driver3d::create_dds_tex(data + 2, int(size - 2), 0, levels, skip, "fuzz"))
    t->destroy();
  return 0;
}
