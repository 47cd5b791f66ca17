/*
 * Picks SDL's offscreen video driver unless the environment already names one, then starts the
 * driver with a windowed device under the given title.
 */
#include <testing/mvu_headlessDriver.h>

#include <3d/mvu_drv3d.h>

#include <stdlib.h>

bool open_headless_driver(const char *windowTitle)
{
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  bool windowed = true;
  HWND window = nullptr;
  return Driver3d::init_driver() && Driver3d::init_video(nullptr, nullptr, windowed, "MorvuWClass", 1, window, nullptr,
                                                         nullptr, windowTitle, nullptr, nullptr);
}
