// The back buffer of the headless device read back for pixel checks: 0xRRGGBB values, row by row
// from the top. Not for the program itself.
#pragma once
#include <cstdint>
#include <vector>

// The colour match of pixel checks: every channel within `tolerance` steps of the other's. Each test
// module names its own (`near_rgb`), as coarse as its rasterised scenes need.
struct RgbMatch
{
  int tolerance;
  bool operator()(uint32_t a, uint32_t b) const
  {
    for (int s = 0; s < 24; s += 8)
    {
      int d = int(a >> s & 0xFF) - int(b >> s & 0xFF);
      if (d > tolerance || d < -tolerance)
        return false;
    }
    return true;
  }
};

// Empty, with w and h 0, when the driver cannot capture the screen.
std::vector<uint32_t> read_back_frame(int &w, int &h);
