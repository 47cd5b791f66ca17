// The 3-D driver for tests, fuzz targets and benchmarks that draw: windowed, on SDL's offscreen
// video driver unless the caller chose another. Not for the program itself.
#pragma once

// False when the driver cannot start; Driver3d::get_last_error says why.
bool open_headless_driver(const char *windowTitle);
