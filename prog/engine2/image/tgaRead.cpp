// The TGA reader: one decoder over two byte sources, the load stream (short reads are the stream's
// fatal error) and a checked C file (short reads answer false).
#include "tga_local.h"
#include <image/mvu_image.h>
#include <ioSys/mvu_fileIo.h>
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_files.h>
#include <string.h>

#include <vector>

TgaHeader parse_tga_header(const uint8_t b[TGA_HEADER_SIZE])
{
  auto u16 = [&](int at) { return uint16_t(b[at] | b[at + 1] << 8); };
  return TgaHeader{b[0], b[1], b[2], u16(3), u16(5), b[7], u16(8), u16(10), u16(12), u16(14), b[16], b[17]};
}

int tga_skipped_bytes(const TgaHeader &h) { return h.idLength + h.colorMapLength * ((h.colorMapEntryBits + 7) / 8); }

bool tga_header_supported(const TgaHeader &h)
{
  switch (h.imageType)
  {
    case TGA_TRUE_COLOR:
    case TGA_RLE_TRUE_COLOR: return h.bitsPerPixel == 16 || h.bitsPerPixel == 24 || h.bitsPerPixel == 32;
    case TGA_GREY:
    case TGA_RLE_GREY: return h.bitsPerPixel == 8;
    default: return false;
  }
}

namespace
{
class TgaSource
{
public:
  virtual bool read(void *bytes, int n) = 0;

  bool skip(int n)
  {
    uint8_t scratch[1024];
    for (int step; n > 0; n -= step)
      if (!read(scratch, step = n < int(sizeof(scratch)) ? n : int(sizeof(scratch))))
        return false;
    return true;
  }

protected:
  ~TgaSource() = default;
};

class StreamSource final : public TgaSource
{
public:
  explicit StreamSource(IGenLoad &c) : crd(c) {}
  bool read(void *bytes, int n) override
  {
    crd.read(bytes, n);
    return true;
  }

private:
  IGenLoad &crd;
};

class FileSource final : public TgaSource
{
public:
  explicit FileSource(FILE *f) : file(f) {}
  bool read(void *bytes, int n) override { return file_read(file, bytes, n) == n; }

private:
  FILE *file;
};

// Frees a block with its allocator unless released; a fatal read error may unwind through here.
class OwnedBlock
{
public:
  OwnedBlock(void *b, IAllocator *a) : block(b), allocator(a) {}
  ~OwnedBlock() { allocator->free(block); }
  OwnedBlock(const OwnedBlock &) = delete;
  OwnedBlock &operator=(const OwnedBlock &) = delete;
  void *get() const { return block; }
  void *release()
  {
    void *b = block;
    block = nullptr;
    return b;
  }

private:
  void *block;
  IAllocator *allocator;
};

void put_pixel(uint8_t *out, const uint8_t *in, int bytesPerPixel)
{
  switch (bytesPerPixel)
  {
    case 4: memcpy(out, in, 4); break;
    case 3:
      memcpy(out, in, 3);
      out[3] = 255;
      break;
    case 2:
    {
      // A1R5G5B5: the stored alpha bit is ignored.
      unsigned v = in[0] | in[1] << 8;
      out[0] = uint8_t((v & 0x1F) << 3);
      out[1] = uint8_t(((v >> 5) & 0x1F) << 3);
      out[2] = uint8_t(((v >> 10) & 0x1F) << 3);
      out[3] = 255;
      break;
    }
    default: memset(out, in[0], 4);
  }
}

// One row of run-length packets into row (width pixels of bpp bytes); a packet may not cross the row.
bool read_rle_row(TgaSource &src, uint8_t *row, int width, int bpp)
{
  for (int done = 0; done < width;)
  {
    uint8_t packet;
    if (!src.read(&packet, 1))
      return false;
    int n = (packet & 0x7F) + 1;
    if (done + n > width)
      return false;
    uint8_t *at = row + done * bpp;
    if (packet & 0x80)
    {
      if (!src.read(at, bpp))
        return false;
      for (int i = 1; i < n; i++)
        memcpy(at + i * bpp, at, bpp);
    }
    else if (!src.read(at, n * bpp))
      return false;
    done += n;
  }
  return true;
}

void mirror_row(uint8_t *row, int width)
{
  for (int l = 0, r = width - 1; l < r; l++, r--)
  {
    uint32_t t;
    memcpy(&t, row + l * 4, 4);
    memcpy(row + l * 4, row + r * 4, 4);
    memcpy(row + r * 4, &t, 4);
  }
}

// The rows of a supported file whose header and skipped bytes are read, in file order: row i goes
// to rowOut(i) as width RGBA pixels, left to right.
template <class RowOut>
bool read_tga_rows(TgaSource &src, const TgaHeader &h, RowOut rowOut)
{
  const int bpp = h.bitsPerPixel / 8, width = h.width, height = h.height;
  const bool rle = h.imageType == TGA_RLE_TRUE_COLOR || h.imageType == TGA_RLE_GREY;
  OwnedBlock rowBlock(main_allocator->alloc(size_t(width) * bpp), main_allocator);
  auto *stored = static_cast<uint8_t *>(rowBlock.get());
  for (int i = 0; i < height; i++)
  {
    if (!(rle ? read_rle_row(src, stored, width, bpp) : src.read(stored, width * bpp)))
      return false;
    uint8_t *out = rowOut(i);
    for (int x = 0; x < width; x++)
      put_pixel(out + x * 4, stored + x * bpp, bpp);
    if (h.descriptor & TGA_RIGHT_TO_LEFT)
      mirror_row(out, width);
  }
  return true;
}

// The image row that file row i fills.
int image_row(const TgaHeader &h, int i) { return h.descriptor & TGA_TOP_ROW_FIRST ? i : h.height - 1 - i; }

// The pixels of a supported file whose header and skipped bytes are read, into width x height pixels.
bool read_tga_pixels(TgaSource &src, const TgaHeader &h, uint8_t *pixels)
{
  return read_tga_rows(src, h, [&](int i) { return pixels + size_t(image_row(h, i)) * h.width * 4; });
}

// The header and the skipped fields; false for an unsupported header or a short read.
bool read_tga_header(TgaSource &src, TgaHeader &h)
{
  uint8_t bytes[TGA_HEADER_SIZE];
  if (!src.read(bytes, TGA_HEADER_SIZE))
    return false;
  h = parse_tga_header(bytes);
  return tga_header_supported(h) && src.skip(tga_skipped_bytes(h));
}
} // namespace

TexImage32 *load_tga32(IGenLoad &crd, IAllocator *allocator)
{
  StreamSource src(crd);
  TgaHeader h;
  if (!read_tga_header(src, h))
    return nullptr;
  // Rows gather in a block that grows as they arrive: a header claiming more than the stream holds
  // runs into its end before it costs the memory of the whole image.
  const size_t rowBytes = size_t(h.width) * 4;
  std::vector<uint8_t> rows;
  if (!read_tga_rows(src, h, [&](int i) {
        rows.resize((size_t(i) + 1) * rowBytes);
        return rows.data() + size_t(i) * rowBytes;
      }))
    return nullptr;
  TexImage32 *image = alloc_image32(h.width, h.height, allocator);
  for (int i = 0; rowBytes && i < h.height; i++)
    memcpy(image->pixels() + size_t(image_row(h, i)) * rowBytes, rows.data() + size_t(i) * rowBytes, rowBytes);
  return image;
}

TexImage32 *load_tga32(const char *path, IAllocator *allocator)
{
  NamedFileLoadStream crd(path);
  if (!crd.fileHandle())
    return nullptr;
  return load_tga32(crd, allocator);
}

bool load_tga32_into(TexImage32 *image, const char *path)
{
  if (!image)
    return false;
  FILE *file = file_open(path, FILE_OPEN_READ);
  if (!file)
    return false;
  FileSource src(file);
  TgaHeader h;
  // A file of another size would write past the image, or leave part of it unread.
  bool ok = read_tga_header(src, h) && h.width == image->width && h.height == image->height &&
            read_tga_pixels(src, h, image->pixels());
  file_close(file);
  return ok;
}
