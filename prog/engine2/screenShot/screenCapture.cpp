// The picture on screen through the driver: the back buffer first, the last presented frame otherwise.
#include <3d/mvu_drv3d.h>
#include <screenShot/mvu_screenShot.h>
#include <workCycle/mvu_driver3dSeam.h>

uint8_t *capture_screen_pixels(int &width, int &height, int &stride, bool &fast)
{
  // The driver's fast capture takes A8R8G8B8 back buffers only and answers null for any other.
  if (void *bits = Driver3d::fast_capture_screen(width, height, stride))
  {
    fast = true;
    return static_cast<uint8_t *>(bits);
  }
  fast = false;
  driver3d_reset_if_lost();
  return static_cast<uint8_t *>(Driver3d::capture_screen(width, height, stride));
}

void release_screen_capture(bool fast)
{
  if (fast)
    Driver3d::end_fast_capture_screen();
  else
    Driver3d::release_capture_buffer();
}
