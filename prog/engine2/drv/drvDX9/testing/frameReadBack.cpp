/*
 * Copies the captured frame into a tightly packed vector, row by row through the capture's stride,
 * and ends the capture afterwards.
 */
#include <testing/mvu_frameReadBack.h>

#include <3d/mvu_drv3d.h>

#include <cstring>

std::vector<uint32_t> read_back_frame(int &w, int &h)
{
  int stride = 0;
  const uint8_t *pixels = static_cast<const uint8_t *>(Driver3d::fast_capture_screen(w, h, stride));
  std::vector<uint32_t> px;
  if (!pixels)
  {
    // A failed capture gives an empty vector and zero sizes.
    w = h = 0;
    return px;
  }
  px.reserve(size_t(w) * size_t(h));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
    {
      uint32_t c;
      memcpy(&c, pixels + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
      px.push_back(c & 0xFFFFFF);
    }
  Driver3d::end_fast_capture_screen();
  return px;
}
