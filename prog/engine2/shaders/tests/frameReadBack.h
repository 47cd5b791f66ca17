// Frames of the headless device read back as 0xRRGGBB pixels, and the colour match of the draw
// tests.
#pragma once
#include <3d/mvu_drv3d.h>
#include <testing/mvu_frameReadBack.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

inline constexpr RgbMatch near_rgb{3};

struct Frame
{
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  uint32_t at(float fx, float fy) const { return px[size_t(int(fy * float(h))) * size_t(w) + size_t(int(fx * float(w)))]; }
  // The centres of the left and right halves.
  uint32_t left() const { return at(0.25f, 0.5f); }
  uint32_t right() const { return at(0.75f, 0.5f); }
};

// Clears to black, runs draw inside a scene and reads the frame back.
template <class Draw>
Frame draw_frame(Draw draw)
{
  EXPECT_TRUE(Driver3d::beginscene());
  Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(0, 0, 0, 255), 1.f, 0);
  draw();
  EXPECT_TRUE(Driver3d::endscene());
  Frame f;
  f.px = read_back_frame(f.w, f.h);
  EXPECT_FALSE(f.px.empty());
  return f;
}
