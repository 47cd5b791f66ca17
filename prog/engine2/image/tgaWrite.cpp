/*
 * Writes 32-bit pixels as an uncompressed TGA file, header first and then the rows from bottom to
 * top. save_tga32 passes a whole image on to save_tga32_rows, which also takes rows with a wider
 * stride.
 */
#include "checkedFile.h"
#include "tga_local.h"
#include <image/mvu_image.h>
#include <stddef.h>

bool save_tga32(const char *path, const TexImage32 *image)
{
  if (!image)
    return false;
  return save_tga32_rows(path, image->pixels(), ImageRows{image->width, image->height, image->width * 4});
}

bool save_tga32_rows(const char *path, const void *pixels, const ImageRows &rows)
{
  if (!pixels)
    return false;
  CheckedFile file(path);
  if (!file.isOpen())
    return false;
  // Type 2, no id or colour map, origin 0; 32 bits with 8 alpha bits, bottom row first.
  const uint8_t header[TGA_HEADER_SIZE] = {0, 0, TGA_TRUE_COLOR, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    uint8_t(rows.width), uint8_t(rows.width >> 8), uint8_t(rows.height), uint8_t(rows.height >> 8), 32, 8};
  file.write(header, TGA_HEADER_SIZE);
  const auto *bytes = static_cast<const uint8_t *>(pixels);
  // Only width * 4 bytes of each row are written, so padding within the stride stays out of the
  // file.
  for (int y = rows.height - 1; y >= 0; y--)
    file.write(bytes + ptrdiff_t(y) * rows.stride, rows.width * 4);
  // Results of single writes are not looked at here; close() gives the answer for the whole save.
  return file.close();
}
