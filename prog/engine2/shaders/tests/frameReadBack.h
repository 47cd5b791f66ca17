// Frames of the headless device read back as 0xRRGGBB pixels, and the colour match of the draw
// tests.
#pragma once
#include <3d/mvu_drv3d.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// Every channel within 3 of the other's.
inline bool near_rgb(uint32_t a, uint32_t b)
{
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)) > 3)
      return false;
  return true;
}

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
  int stride = 0;
  const uint8_t *pixels = static_cast<const uint8_t *>(Driver3d::fast_capture_screen(f.w, f.h, stride));
  EXPECT_TRUE(pixels);
  for (int y = 0; pixels && y < f.h; y++)
    for (int x = 0; x < f.w; x++)
    {
      uint32_t c;
      memcpy(&c, pixels + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
      f.px.push_back(c & 0xFFFFFF);
    }
  Driver3d::end_fast_capture_screen();
  return f;
}
