// The list with slider and buttons: the slider follows the list's content and scroll, the arrow
// buttons scroll with auto-repeat, the slider drives the list; the list renderer's class check.
#include "widgetInput.h"
#include <guiBase/mvu_guiVisualListExt.h>
#include <guiLua/mvu_guiVisual.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>

namespace
{
// 120 x 104 at the origin: the list 100 x 104 (view 100), the slider 20 x 64 at x 100..120.
struct ListExt : ::testing::Test
{
  static void SetUpTestSuite() { register_gui_widget_renderers(); }
  void SetUp() override
  {
    ext.rect.init(0, 0, 0);
    ext.rect.xSize.pixels = 120;
    ext.rect.ySize.pixels = 104;
    ext.setScreen(&screen);
    ext.recalcLayout();
    ext.initControlHandlers();
  }
  // The mouse capture is global and would otherwise go on pointing at a widget that dies with the
  // fixture.
  void TearDown() override { set_mouse_capture(nullptr); }
  void fill(int n)
  {
    // Each item is added at the end, and the list takes it over, so nothing is deleted here.
    for (int i = 0; i < n; i++)
      ext.list->addItem(new GuiVisual, ext.list->itemCount());
  }
  GuiScreenInfo screen{800, 600, 8, 16};
  GuiVisualListExt ext;
};
} // namespace

TEST_F(ListExt, PartsAreLaidOut)
{
  EXPECT_EQ(ext.list->rect.width, 100);
  EXPECT_EQ(ext.list->rect.height, 104);
  EXPECT_EQ(ext.slider->rect.left, 100);
  // The two arrow buttons take 20 px each: 104 - 2 * 20 = 64 for the slider, and the down button
  // starts at 104 - 20 = 84.
  EXPECT_EQ(ext.slider->rect.height, 64);
  EXPECT_EQ(ext.downButton->rect.top, 84);
  EXPECT_FALSE(ext.slider->horizontal);
  EXPECT_EQ(ext.slider->getWheelScrollSize(), 10);
  EXPECT_EQ(ext.slider->max, 0);
}

TEST_F(ListExt, SliderRangeAndPageFollowTheContent)
{
  fill(10); // content 136 in a view of 100
  EXPECT_FLOAT_EQ(ext.slider->max, 36);
  // The slider's range is what the list can scroll, 136 - 100 = 36, and the page is the visible
  // share of that range: 100 / 136 * 36, about 26.5.
  EXPECT_NEAR(ext.slider->pageSize, 100.f / 136.f * 36.f, 1e-4);
  const float page = ext.slider->pageSize;
  ext.list->clearItems(); // content 0
  EXPECT_EQ(ext.slider->max, 0);
  fill(5); // content 66
  EXPECT_EQ(ext.slider->max, 0);
  // While the content fits the view the range is 0 and the page size is left as it was last
  // computed.
  EXPECT_EQ(ext.slider->pageSize, page);
}

TEST_F(ListExt, ArrowButtonScrollsOnReleaseAndRepeatsWhenHeld)
{
  fill(20);
  const float x = 110, y = 94; // the down button
  // A press alone scrolls nothing; the release does, by 10.
  send_mouse(*ext.downButton, MOUSE_LBDOWN_EVENT, x, y, LEFT_HELD);
  EXPECT_EQ(ext.list->scrollTarget, 0);
  send_mouse(*ext.downButton, MOUSE_LBUP_EVENT, x, y, 0);
  EXPECT_EQ(ext.list->scrollTarget, 10);
  send_timestep(ext, 0.01f);

  send_mouse(*ext.downButton, MOUSE_LBDOWN_EVENT, x, y, LEFT_HELD);
  // The repeat begins once the button has been held for more than 0.3 s, at step 8 with 0.32 s.
  // The next needs more than 0.1 s again, which three steps of 0.04 s give, so it comes at step
  // 11.
  std::vector<int> moved_at;
  for (int step = 1; step <= 12; step++)
  {
    const float before = ext.list->scrollTarget;
    send_timestep(ext, 0.04f);
    if (ext.list->scrollTarget != before)
      moved_at.push_back(step);
  }
  EXPECT_EQ(moved_at, (std::vector<int>{8, 11}));
  send_mouse(*ext.downButton, MOUSE_LBUP_EVENT, x, y, 0);
  // 10 from the first click, 20 from the two repeats and 10 from this release. No time step
  // follows, so the list itself is still at 30, and that is what the slider shows.
  EXPECT_EQ(ext.list->scrollTarget, 40);
  // The slider shows where the list was when it scrolled.
  EXPECT_EQ(ext.slider->getPos(), 30);
}

TEST_F(ListExt, SliderDragScrollsTheListWithoutAScrollEvent)
{
  fill(10);
  EventLog log(*ext.list);
  // The event code makes this count as a change made at the slider, which the list takes over
  // without reporting a scroll of its own.
  ext.slider->setPos(20, GUI_SLIDER_POS_CHANGED);
  EXPECT_EQ(ext.list->scrollTarget, 20);
  EXPECT_EQ(log.take("GUI_LIST_ITEM_SCROLL"), std::vector<std::string>{});
}

TEST_F(ListExt, UseSliderHidesTheSliderAndButtonsOnly)
{
  ext.setUseSlider(false);
  EXPECT_FALSE(ext.slider->isVisible());
  EXPECT_FALSE(ext.upButton->isVisible());
  EXPECT_FALSE(ext.downButton->isVisible());
  EXPECT_TRUE(ext.list->isVisible());
  ext.recalcLayout();
  // Hiding the slider does not give its space to the list: the width stays 100 after a new layout.
  EXPECT_EQ(ext.list->rect.width, 100);
}

TEST_F(ListExt, ListRendererRefusesOtherNodes)
{
  GuiNode plain;
  auto *renderer = make_std_visual_list_renderer();
  Event render(RENDER_GUI_NODE_EVENT, &plain, false);
  // The text is searched and not compared, so whatever surrounds the message does not matter.
  EXPECT_NE(mvu::fatal_text_of([&] { renderer->render(plain, render); }).find("guiLua/mvu_eventSys,304:\n    RTTI_cast - cannot convert from GuiNode to GuiVisualList"),
    std::string::npos);
  // The renderer was never handed to a node, so the test has to delete it.
  delete renderer;
}
