// morvu.debug_line over the headless driver: the lines a script adds are the driver's timed debug
// lines, drawn from the start along the direction for the given length, in the given colour.
#include "sqbind_test_vm.h"
#include <testing/mvu_frameReadBack.h>
#include <3d/mvu_debug3d.h>
#include <3d/mvu_drv3d.h>
#include <stdlib.h>
#include <string.h>
#include <testing/mvu_headlessDriver.h>

namespace
{
class DebugLineTest : public SqBindTest
{
protected:
  void SetUp() override
  {
    SqBindTest::SetUp();
    ASSERT_TRUE(open_headless_driver("debugline"))
      << Driver3d::get_last_error();
    for (int kind : {int(Driver3d::TM_WORLD), int(Driver3d::TM_VIEW), int(Driver3d::TM_PROJ)})
      Driver3d::settm(kind, &Matrix44::IDENT); // positions are clip coordinates
  }
  void TearDown() override
  {
    Driver3d::release_driver();
    SqBindTest::TearDown();
  }

  // Draws the timed lines on black and reads the frame back.
  void drawFrame()
  {
    ASSERT_TRUE(Driver3d::beginscene());
    ASSERT_TRUE(Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0xFF000000), 1.f, 0));
    draw_debug_lines();
    Driver3d::endscene();
    int stride = 0;
    const uint8_t *bits = static_cast<const uint8_t *>(Driver3d::fast_capture_screen(width, height, stride));
    ASSERT_NE(bits, nullptr) << Driver3d::get_last_error();
    pixels.resize(size_t(width) * height);
    for (int y = 0; y < height; y++)
      memcpy(&pixels[size_t(y) * width], bits + size_t(y) * stride, size_t(width) * 4);
    Driver3d::end_fast_capture_screen();
  }
  // The colour at a point of clip space, without alpha.
  uint32_t at(float x, float y) const
  {
    int px = int((x + 1) / 2 * width), py = int((1 - y) / 2 * height);
    return pixels[size_t(py) * width + px] & 0xFFFFFFu;
  }
  static constexpr RgbMatch near_rgb{3};

  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

TEST_F(DebugLineTest, LinesRunForTheirLengthInTheirColour)
{
  // a band of lines from x = -0.8, along a direction of length 4 scaled to 0.6: they end at x = -0.2;
  // a zero direction draws nothing visible, whatever the length
  run("for (local i = 0; i <= 250; i++) {\n"
      "  local y = -0.5 + i * 0.004;\n"
      "  morvu.debug_line(Point3(-0.8, y, 0.5), Point3(4, 0, 0), 0.6, 256 + 255, 0, 0);\n"
      "  morvu.debug_line(Point3(0.5, y, 0.5), Point3(0, 0, 0), 0.6, 0, 255, 0);\n"
      "}");
  EXPECT_EQ(debug_lines_count(), 2 * 251);
  drawFrame();
  EXPECT_TRUE(near_rgb(at(-0.5f, 0), 0xFF0000)) << std::hex << at(-0.5f, 0);
  EXPECT_TRUE(near_rgb(at(0.1f, 0), 0x000000)) << std::hex << at(0.1f, 0); // not drawn the direction's length
  EXPECT_TRUE(near_rgb(at(0.75f, 0), 0x000000)) << std::hex << at(0.75f, 0);
  EXPECT_TRUE(near_rgb(at(-0.5f, 0.8f), 0x000000)) << std::hex << at(-0.5f, 0.8f);
}
} // namespace
