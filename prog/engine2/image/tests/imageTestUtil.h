// Images owned by tests, and the pixel patterns they are filled with.
#pragma once
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <memory>
#include <vector>

struct ImageFree
{
  void operator()(TexImage32 *image) const { main_allocator->free(image); }
};
using ImagePtr = std::unique_ptr<TexImage32, ImageFree>;

inline ImagePtr make_image(int width, int height) { return ImagePtr(alloc_image32(width, height, main_allocator)); }

// A pattern whose every pixel differs from its neighbours in every channel.
inline ImagePtr pattern_image(int width, int height)
{
  ImagePtr image = make_image(width, height);
  uint8_t *p = image->pixels();
  for (int i = 0; i < width * height; i++)
    for (int c = 0; c < 4; c++)
      p[i * 4 + c] = uint8_t(i * 7 + c * 61 + (i / width) * 13);
  return image;
}

inline std::vector<uint8_t> pixel_bytes(const TexImage32 *image)
{
  return std::vector<uint8_t>(image->pixels(), image->pixels() + size_t(image->width) * image->height * 4);
}

inline std::vector<uint8_t> file_bytes(const char *path)
{
  std::vector<uint8_t> out;
  if (FILE *f = fopen(path, "rb"))
  {
    for (int c; (c = fgetc(f)) != EOF;)
      out.push_back(uint8_t(c));
    fclose(f);
  }
  return out;
}
