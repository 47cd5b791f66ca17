// A stand-in 3-D driver over the window's SDL surface, used until the Direct3D 9 driver lands:
// it makes the window, clears the viewport to a colour and presents. No device, nothing to lose.
#pragma once
#include <stdint.h>

class Driver3dSeam;
Driver3dSeam *window_surface_driver();
// The presented frame's pixel as 0xAARRGGBB; false outside the surface or without a window.
bool window_surface_pixel(int x, int y, uint32_t &argb);
