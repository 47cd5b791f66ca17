// The PaintableTexture resource: its stored form and the run-length coded paint mask.
#include <dynPaint/mvu_dynPaint.h>

#include <image/mvu_image.h>
#include <ioSys/mvu_genIo.h>
#include <memory/mvu_mem.h>

#include <memory>
#include <stdint.h>
#include <string.h>

// Scaling by 256 lets 0.5 become 128, and the two checks keep the result in range: just below 1
// the product still truncates to 255.
uint8_t paint_color_byte(float v)
{
  if (v <= 0)
    return 0;
  if (v >= 1)
    return 255;
  return uint8_t(int(v * 256));
}

void PaintMaskStream::reset()
{
  at = begin;
  mode = 0;
  left = 0;
}

// Yields one weight per call, reading a new control word when the current run is used up. At the
// end of the data it returns false and leaves w unchanged.
bool PaintMaskStream::next(uint8_t &w)
{
  if (left == 0)
  {
    if (end - at < 2)
      return false;
    const int control = at[0] | at[1] << 8;
    at += 2;
    // The low two bits choose the run: 0 repeats weight 0, 1 repeats 255, 2 reads a byte per texel
    // and 3 reads a single byte. The upper bits hold the length, with 0 counting as 1. Bytes 0x41
    // 0x00 make 65: mode 1, length 16.
    mode = control & 3;
    left = mode == 3 ? 1 : (control >> 2 ? control >> 2 : 1);
  }
  if (mode >= 2)
  {
    if (at == end)
      return false;
    w = *at++;
  }
  else
    w = mode == 1 ? 255 : 0;
  left--;
  return true;
}

PaintableTexture::~PaintableTexture() noexcept(false)
{
  data_allocator->free(mask);
  data_allocator->free(bits);
  data_allocator->free(image);
}

namespace
{
// Every texel must find its weight inside the mask's bytes.
bool mask_covers(const uint8_t *mask, int size, int texels)
{
  PaintMaskStream s(mask, size);
  uint8_t w;
  for (int i = 0; i < texels; i++)
    if (!s.next(w))
      return false;
  return true;
}

bool read_sized(IGenLoad &stream, int size, uint8_t *&to)
{
  return size >= 0 && read_in_pieces(stream, size, data_allocator, to);
}
} // namespace

// Returns false on the first bad size or short block. What was read by then stays in the members
// for the destructor to free.
bool PaintableTexture::load(IGenLoad &stream)
{
  uint8_t info[32];
  stream.read(info, 32);
  description.overlayBytes(info, 32);
  const int width = int16_t(stream.readUInt16()), height = int16_t(stream.readUInt16());
  if (width < 0 || height < 0)
    return false;
  // The texels are read in pieces first, so that a false size ends at the stream's end.
  struct Texels
  {
    uint8_t *bytes = nullptr;
    ~Texels() { data_allocator->free(bytes); }
  } texels;
  // The product needs 64 bits: two sides of 32767 come to more than 4 billion bytes.
  const int64_t texelBytes = int64_t(width) * height * 4;
  if (texelBytes > INT32_MAX || !read_sized(stream, int(texelBytes), texels.bytes))
    return false;
  image = alloc_image32(width, height, data_allocator);
  if (texels.bytes)
    memcpy(image->pixels(), texels.bytes, size_t(width) * size_t(height) * 4);

  maskSize = stream.readInt();
  if (maskSize < 0)
    return false;
  // The mask's sides are stored only when it has bytes, and they must equal the image's because
  // setColor() walks both texel by texel.
  if (maskSize)
  {
    maskWidth = stream.readInt();
    maskHeight = stream.readInt();
    if (maskWidth != width || maskHeight != height || !read_sized(stream, maskSize, mask) ||
        !mask_covers(mask, maskSize, width * height))
      return false;
  }
  bitBytes = stream.readInt();
  return read_sized(stream, bitBytes, bits);
}

PaintableTexture *load_paintable_texture(IGenLoad &stream)
{
  // The pointer owns the object until load() succeeds, so a failed load deletes it and the caller
  // gets null.
  std::unique_ptr<PaintableTexture> t(new PaintableTexture);
  return t->load(stream) ? t.release() : nullptr;
}
