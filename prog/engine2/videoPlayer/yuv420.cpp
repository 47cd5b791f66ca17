#include <videoPlayer/mvu_yuv420.h>

#include <stddef.h>

namespace
{
inline uint8_t clamp_byte(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// One pixel: the sums stay inside 16 bits except blue's top end, which clamps to 255 either way.
inline void put_pixel(uint8_t *out, int luma, int cb, int cr)
{
  const int y = 74 * (luma - 16), u = cb - 128, v = cr - 128;
  out[0] = clamp_byte((y + 129 * u) >> 6);
  out[1] = clamp_byte((y - 25 * u - 52 * v) >> 6);
  out[2] = clamp_byte((y + 102 * v) >> 6);
  out[3] = 0;
}
} // namespace

void yuv420_to_bgrx(uint8_t *dst, int dstPitch, const uint8_t *y, const uint8_t *u, const uint8_t *v, int yStride,
  int uvStride, int width, int height, bool flip, int picX, int picY)
{
  for (int row = 0; row < height; row++)
  {
    const int py = picY + row;
    const uint8_t *ys = y + ptrdiff_t(py) * yStride + picX;
    const uint8_t *us = u + ptrdiff_t(py >> 1) * uvStride;
    const uint8_t *vs = v + ptrdiff_t(py >> 1) * uvStride;
    uint8_t *out = dst + ptrdiff_t(flip ? height - 1 - row : row) * dstPitch;
    for (int x = 0; x < width; x++, out += 4)
    {
      const int c = (picX + x) >> 1;
      put_pixel(out, ys[x], us[c], vs[c]);
    }
  }
}
