// Plain 32-bit images and the files they move through: the TexImage32 record, the TGA reader and
// writers, the JPEG writer on libjpeg, and the registry of image loaders that turns a file name into
// an image. The program reads images only as TGA; JPEG is written only. Nothing here needs a device.
#pragma once
#include <stdint.h>

class IAllocator;
class IGenLoad;

// One block of 4 + width * height * 4 bytes: the two sizes, then rows top to bottom of pixels in the
// byte order B, G, R, A (E3DCOLOR read as a little-endian word). Freed with the allocator that made it.
struct TexImage32
{
  uint16_t width;
  uint16_t height;

  uint8_t *pixels() { return reinterpret_cast<uint8_t *>(this + 1); }
  const uint8_t *pixels() const { return reinterpret_cast<const uint8_t *>(this + 1); }
};
static_assert(sizeof(TexImage32) == 4);

// The block for width x height pixels, sizes set, pixels left as they come (fatal when memory runs out).
TexImage32 *alloc_image32(int width, int height, IAllocator *allocator);

class ImageLoader
{
public:
  // ext: the file-name extension with its dot, or null; extra is passed through unchanged.
  virtual TexImage32 *load(const char *name, IAllocator *allocator, const char *ext, int extra) = 0;

protected:
  ~ImageLoader() = default;
};

// Appends the loader; one already registered is ignored.
void register_image_loader(ImageLoader *loader);
// Asks every registered loader in registration order; the first image wins; null when all decline.
TexImage32 *load_image(const char *name, IAllocator *allocator, int extra = 0);
// The extension-less loader (tries name + ".jpg", then name + ".tga"), then the TGA loader.
void install_jpg_tga_image_loader();
void install_tga_image_loader();

// Types 2 and 10 (16, 24, 32 bits) and 3 and 11 (8-bit grey). Null for a file that cannot be opened,
// an unsupported header or run-length packets that cross a row; a truncated file is the stream's
// fatal read error.
TexImage32 *load_tga32(const char *path, IAllocator *allocator);
// The same from an open stream, positioned at the header.
TexImage32 *load_tga32(IGenLoad &crd, IAllocator *allocator);
// Reads into an existing image of the file's own size; false for a null image, a missing file, an
// unsupported header, a size other than the image's, or a short read.
bool load_tga32_into(TexImage32 *image, const char *path);

// Rows stride bytes apart, top row first.
struct ImageRows
{
  int width, height, stride;
};

// Uncompressed 32-bit TGA, bottom row first. False when the file cannot be opened or any write
// (the final flush included) fails.
bool save_tga32(const char *path, const TexImage32 *image);
bool save_tga32_rows(const char *path, const void *pixels, const ImageRows &rows);
// Baseline JPEG of B, G, R, A rows; false when the file cannot be opened, the library fails or a
// write fails (the partly written file is left as it is).
bool save_jpeg32(const void *pixels, int width, int height, int stride, int quality, const char *path);
