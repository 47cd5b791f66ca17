/*
 * Checks the frame state and font cell size of StdGuiRender, whose static calls share one state,
 * so the device size is set before a frame starts.
 */
#include <guiBase/mvu_stdGuiRender.h>
#include <gtest/gtest.h>

TEST(StdGuiRenderFrame, LogicalSizeFollowsTheFrameAndZeroMeansTheDevice)
{
  StdGuiRender::set_device_size(800, 600);
  EXPECT_FALSE(StdGuiRender::is_render_started());
  // Width 320 is taken as given; height 0 falls back to the device's 600.
  StdGuiRender::start_render(320, 0);
  EXPECT_TRUE(StdGuiRender::is_render_started());
  EXPECT_EQ(StdGuiRender::screen_width(), 320.f);
  EXPECT_EQ(StdGuiRender::screen_height(), 600.f);
  StdGuiRender::end_render();
  EXPECT_FALSE(StdGuiRender::is_render_started());
  // The last frame's size stays readable after it closed.
  EXPECT_EQ(StdGuiRender::get_screen_size()->x, 320.f);
}

TEST(StdGuiRenderFrame, FontCellWithoutFontsIsOneByOne)
{
  Point2 cell = StdGuiRender::get_font_cell_size(0);
  EXPECT_EQ(cell.x, 1.f);
  EXPECT_EQ(cell.y, 1.f);
}
