/*
 * Allocates a TexImage32 and its 4-byte pixels as one block, leaving the pixels for the caller to
 * fill.
 */
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>

TexImage32 *alloc_image32(int width, int height, IAllocator *allocator)
{
  auto *image = static_cast<TexImage32 *>(allocator->alloc(sizeof(TexImage32) + size_t(width) * height * 4));
  image->width = uint16_t(width);
  image->height = uint16_t(height);
  return image;
}
