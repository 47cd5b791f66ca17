// The 2 x 2 box filter behind mip-map generation; each byte is a channel of its own.
#include <image/mvu_pixelConvert.h>
#include <stddef.h>

namespace
{
template <class Channel>
void halve(const uint8_t *src, int srcPitch, uint8_t *dst, int width, int height, int bpp)
{
  const int w2 = half_size(width), h2 = half_size(height);
  if (w2 == width && h2 == height)
    return;
  const int dx = width > 1 ? bpp : 0, dy = height > 1 ? srcPitch : 0;
  // Reading ahead of writing: dst may be src, every output byte lies at or before the bytes it reads.
  for (int y = 0; y < h2; y++)
    for (int x = 0; x < w2; x++)
    {
      const uint8_t *p = src + ptrdiff_t(y) * 2 * dy + ptrdiff_t(x) * 2 * dx;
      uint8_t *o = dst + (ptrdiff_t(y) * w2 + x) * bpp;
      for (int c = 0; c < bpp; c++)
      {
        int sum, shift;
        if (dx && dy)
        {
          sum = Channel(p[c]) + Channel(p[c + dx]) + Channel(p[c + dy]) + Channel(p[c + dx + dy]);
          shift = 2;
        }
        else
        {
          sum = Channel(p[c]) + Channel(p[c + dx + dy]);
          shift = 1;
        }
        o[c] = uint8_t(sum >> shift);
      }
    }
}
} // namespace

void halve_image32(const uint8_t *src, int srcPitch, uint8_t *dst, int width, int height)
{
  halve<uint8_t>(src, srcPitch, dst, width, height, 4);
}

void halve_image8a(const uint8_t *src, int srcPitch, uint8_t *dst, int width, int height)
{
  halve<uint8_t>(src, srcPitch, dst, width, height, 2);
}

// Bump data: both bytes are signed and the shift is arithmetic.
void halve_image8a_signed(const uint8_t *src, int srcPitch, uint8_t *dst, int width, int height)
{
  halve<int8_t>(src, srcPitch, dst, width, height, 2);
}

void halve_image8(const uint8_t *src, int srcPitch, uint8_t *dst, int width, int height)
{
  halve<uint8_t>(src, srcPitch, dst, width, height, 1);
}

void halve_for_upload(PixelSource kind, uint32_t format, const uint8_t *src, int srcPitch, uint8_t *dst, int width,
  int height)
{
  switch (kind)
  {
    case PixelSource::TEX32: halve_image32(src, srcPitch, dst, width, height); break;
    case PixelSource::TEX8: halve_image8(src, srcPitch, dst, width, height); break;
    case PixelSource::TEX8A:
      if (is_signed_format(format))
        halve_image8a_signed(src, srcPitch, dst, width, height);
      else
        halve_image8a(src, srcPitch, dst, width, height);
      break;
  }
}
