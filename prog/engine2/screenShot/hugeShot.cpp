// The huge shot: the scene rendered factor x factor times, each time through one tile of the near-plane
// window, and the captures joined into one image.
#include <3d/mvu_drv3d.h>
#include <memory/mvu_mem.h>
#include <screenShot/mvu_screenShot.h>
#include <workCycle/mvu_workCycle.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <string>

namespace
{
// The tile window (xl, xr, yt, yb) on the near plane as a row-vector projection. The x term has the
// opposite sign of the usual off-centre form, so a tile shows the mirrored window: its column goes
// to the mirrored place in the image.
Matrix44 tile_projection(float xl, float xr, float yt, float yb, float zn, float zf)
{
  Matrix44 m;
  memset(&m, 0, sizeof(m));
  m.m[0][0] = 2 * zn / (xr - xl);
  m.m[1][1] = 2 * zn / (yt - yb);
  m.m[2][0] = (xl + xr) / (xr - xl);
  m.m[2][1] = (yt + yb) / (yb - yt);
  m.m[2][2] = zf / (zf - zn);
  m.m[2][3] = 1;
  m.m[3][2] = -zn * zf / (zf - zn);
  return m;
}

void render_frame()
{
  if (Driver3d::beginscene())
  {
    if (IWorkCycleScene *scene = get_current_scene())
      get_scene_renderer()->renderScene(scene);
    Driver3d::endscene();
  }
  Driver3d::update_screen(true);
  Driver3d::update_screen(true);
}
} // namespace

bool ScreenShot::makeHuge(int factor)
{
  Driver3d::set_backbuf_render_target();
  int w = 0, h = 0;
  Driver3d::get_target_size(w, h);
  float wk = 1, hk = 1, zn = 0, zf = 1;
  Driver3d::getpersp(wk, hk, zn, zf);

  const int f = factor < 1 ? 1 : factor;
  // A factor far too big overflows any integer count: the count is only reported, so a wide float holds it.
  const int64_t imageStride = int64_t(f) * w * 4;
  const long double bytes = (long double)imageStride * f * h;
  uint8_t *image = bytes > 0 && imageStride <= INT32_MAX && bytes <= (long double)SIZE_MAX / 2
                     ? static_cast<uint8_t *>(main_allocator->tryAlloc(size_t(bytes)))
                     : nullptr;
  if (!image)
  {
    char text[80];
    snprintf(text, sizeof(text), "Not enough memory: %.0Lf needed", bytes);
    set_screenshot_message(text);
    return false;
  }
  pixels = image;
  huge = true;
  width = f * w;
  height = f * h;
  stride = int(imageStride);

  const float b = zn / (wk / 0.75f), right = float(w) / float(h) * b, left = -right;
  for (int i = 0; i < f; i++)
    for (int j = 0; j < f; j++)
    {
      const float yt = b - 2 * b * float(i) / float(f), yb = b - 2 * b * float(i + 1) / float(f);
      const float xl = left + 2 * right * float(j) / float(f), xr = left + 2 * right * float(j + 1) / float(f);
      const Matrix44 proj = tile_projection(xl, xr, yt, yb, zn, zf);
      Driver3d::settm(Driver3d::TM_PROJ, &proj);
      render_frame();

      int cw = 0, ch = 0, cstride = 0;
      const uint8_t *capture = capture_screen_pixels(cw, ch, cstride, fast);
      if (!capture)
      {
        set_screenshot_message(("Can't lock " + std::string(Driver3d::get_last_error())).c_str());
        release_screen_capture(fast);
        return false;
      }
      // The capture may be cut to the window: never copy more than both hold.
      const int rows = ch < h ? ch : h, rowBytes = (cw < w ? cw : w) * 4;
      for (int r = 0; r < rows; r++)
        memcpy(image + (size_t(i) * h + r) * size_t(stride) + size_t(f - 1 - j) * w * 4, capture + ptrdiff_t(r) * cstride,
          size_t(rowBytes));
    }
  release_screen_capture(fast);
  return true;
}
