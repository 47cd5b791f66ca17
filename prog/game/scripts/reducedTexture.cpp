/*
 * Shrinks an image by averaging square blocks of pixels and registers the result as a named
 * texture. create_reduced_texture loads the source, passes it to reduce_image and frees both
 * images itself, so its caller holds just the texture id. With save set, the file written by one
 * call answers the next, and the source is then not read.
 */
#include "reducedTexture.h"

#include <3d/mvu_drv3dTex.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_files.h>

TexImage32 *reduce_image(const TexImage32 &source, int factor, bool premultiply, IAllocator *allocator)
{
  // Also guards the divisions below against zero and keeps both output sides at least 1.
  if (factor < 1 || factor > source.width || factor > source.height)
    return nullptr;
  // Whole blocks only: a width of 10 with factor 4 gives 2 pixels, and the last two columns are
  // not read.
  const int w = source.width / factor, h = source.height / factor;
  TexImage32 *out = alloc_image32(w, h, allocator);
  const uint8_t *src = source.pixels();
  uint8_t *dst = out->pixels();
  const float area = float(factor * factor);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
    {
      float sum[4] = {0, 0, 0, 0}; // b, g, r, a
      for (int by = 0; by < factor; by++)
        for (int bx = 0; bx < factor; bx++)
        {
          const uint8_t *p = src + (size_t(y * factor + by) * source.width + size_t(x * factor + bx)) * 4;
          for (int c = 0; c < 4; c++)
            sum[c] += p[c];
        }
      uint8_t *q = dst + (size_t(y) * w + x) * 4;
      const float alpha = sum[3] / area;
      for (int c = 0; c < 3; c++)
      {
        const float average = sum[c] / area;
        // With premultiply, an average of 200 under alpha 128 becomes 100.39, stored as 100.
        q[c] = uint8_t(premultiply ? average * alpha / 255.f : average);
      }
      q[3] = uint8_t(alpha);
    }
  return out;
}

TextureId create_reduced_texture(const char *name, const char *source, int factor, bool premultiply, bool save)
{
  // The saved file is matched by name alone; a different source, factor or premultiply does not
  // rebuild it.
  if (save && file_exists(name))
    return texmgr_add(name);
  if (!file_exists(source))
    return 0;
  TexImage32 *image = load_image(source, main_allocator);
  if (!image)
    return 0;
  TexImage32 *reduced = reduce_image(*image, factor, premultiply, main_allocator);
  main_allocator->free(image);
  if (!reduced)
    return 0;
  TextureId id = 0;
  if (BaseTexture *tex = Driver3d::create_tex(reduced, reduced->width, reduced->height, 0xF0, 0, name))
    id = texmgr_add_texture(name, tex);
  if (save)
    save_tga32(name, reduced);
  // Freed last, because both the texture creation and the save read its pixels.
  main_allocator->free(reduced);
  return id;
}
