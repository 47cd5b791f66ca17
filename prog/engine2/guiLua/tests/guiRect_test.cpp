// Distances and rectangle layout, with expected values worked out from the layout rules.
#include <guiLua/mvu_guiRect.h>
#include <gtest/gtest.h>

namespace
{
const GuiScreenInfo screen640{640, 480, 8, 15};

GuiRect parent_at(float left, float top, float width, float height)
{
  GuiRect r;
  r.left = left, r.top = top, r.width = width, r.height = height;
  return r;
}
} // namespace

TEST(GuiDistanceEval, EveryTermOnBothAxes)
{
  GuiDistance d;
  d.pixels = 3;
  d.fontWidth = 2;      // 16
  d.fontHeight = 1;     // 15
  d.screenWidth = 10;   // 64
  d.screenHeight = 50;  // 240
  d.parentWidth = 25;   // of 200: 50
  d.parentHeight = 100; // of 40: 40
  GuiRect parent = parent_at(0, 0, 200, 40);
  EXPECT_FLOAT_EQ(d.evalX(&screen640, &parent), 3 + 16 + 15 + 64 + 240 + 50 + 40);
  EXPECT_FLOAT_EQ(d.evalY(&screen640, &parent), d.evalX(&screen640, &parent));
  // Without a parent the parent terms measure the screen.
  EXPECT_FLOAT_EQ(d.evalX(&screen640, nullptr), 3 + 16 + 15 + 64 + 240 + 160 + 480);
  // Neither: only pixels.
  EXPECT_FLOAT_EQ(d.evalX(nullptr, nullptr), 3);
}

TEST(GuiRectRecalc, AlignmentAndRounding)
{
  struct Case
  {
    int align;
    float xOffset, width;
    bool withParent;
    float expectedLeft, expectedWidth;
  };
  const Case cases[] = {
    {2, 5, 10, true, 285, 10},  // right: 100 + 200 - (5 + 10)
    {0, 5, 10, true, 105, 10},  // left
    {1, 5, 10, true, 200, 10},  // centre: 100 + 5 + (200 - 10) / 2
    {1, 7, 10, false, 7, 10},   // no base: centred gives x
    {2, 7, 10, false, -7, 10},  // no base: right gives -x
    {0, 2.5f, 0, false, 3, 0},  // half up
    {0, -2.5f, 0, false, -2, 0},
    {0, 2.49f, 0, false, 2, 0},
    {0, 0, -30, true, 100, 0},  // a negative width is 0 before alignment
    {2, 0, -30, true, 300, 0},
  };
  for (const Case &c : cases)
  {
    GuiRect parent = parent_at(100, 0, 200, 50);
    GuiRect r;
    r.align = c.align;
    r.xOffset.pixels = c.xOffset;
    r.xSize.pixels = c.width;
    r.recalc(nullptr, c.withParent ? &parent : nullptr);
    EXPECT_EQ(r.left, c.expectedLeft) << c.align << " " << c.xOffset << " " << c.width;
    EXPECT_EQ(r.width, c.expectedWidth) << c.align << " " << c.xOffset << " " << c.width;
  }
}

TEST(GuiRectRecalc, VerticalAlignmentAgainstTheScreen)
{
  GuiRect r;
  r.align = GUI_ALIGN_LEFT | GUI_ALIGN_BOTTOM;
  r.yOffset.pixels = 10;
  r.ySize.screenHeight = 25; // 120
  r.recalc(&screen640, nullptr);
  EXPECT_EQ(r.top, 480 - (10 + 120));
  EXPECT_EQ(r.height, 120);
  r.align = GUI_ALIGN_CENTER_Y;
  r.recalc(&screen640, nullptr);
  EXPECT_EQ(r.top, 10 + (480 - 120) / 2);
}

TEST(GuiRectRecalc, InitSizesInFontCells)
{
  GuiRect r;
  r.xOffset.pixels = 9;
  r.init(2, 3, 5);
  EXPECT_EQ(r.align, 5);
  EXPECT_EQ(r.xOffset.pixels, 0);
  EXPECT_EQ(r.xSize.fontWidth, 2);
  EXPECT_EQ(r.ySize.fontHeight, 3);
  EXPECT_EQ(r.width, 0); // laid out against nothing
  r.recalc(&screen640, nullptr);
  EXPECT_EQ(r.width, 16);
  EXPECT_EQ(r.height, 45);
}
