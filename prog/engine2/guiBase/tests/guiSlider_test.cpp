// The slider: value rules, knob geometry and zones, drags, track paging, the wheel, and the
// guards against an empty range and a knob that fills the track.
#include "widgetInput.h"
#include <guiBase/mvu_guiSlider.h>
#include <testing/mvu_testing.h>
#include <gtest/gtest.h>
#include <math.h>

namespace
{
using Lines = std::vector<std::string>;

// A horizontal slider 200 px long at x 0..200, y 0..20.
struct Slider : ::testing::Test
{
  void SetUp() override
  {
    slider.screen = &screen;
    slider.rect.width = 200, slider.rect.height = 20;
    zones = new GuiSliderHittester;
    slider.setHittester(zones);
    slider.initControlHandlers();
  }
  void TearDown() override { set_mouse_capture(nullptr); }
  Lines events() { return log.take("GUI_SLIDER"); }

  GuiScreenInfo screen{800, 600, 8, 16};
  GuiSlider slider;
  GuiSliderHittester *zones = nullptr;
  EventLog log{slider};
};
} // namespace

TEST_F(Slider, QuantisesAndClamps)
{
  const struct
  {
    float unit, set, stored;
  } cases[] = {{5, 12, 10}, {5, 13, 15}, {1, 150, 99}, {1, -3, 0}, {0, 2.25f, 2.25f}};
  for (const auto &c : cases)
  {
    slider.unit = c.unit;
    slider.setPos(c.set, GUI_SLIDER_POS_CHANGED);
    EXPECT_EQ(slider.getPos(), c.stored) << c.unit << " " << c.set;
  }
  events();
  slider.setPos(2.25f, GUI_SLIDER_POS_CHANGED); // no change, no event
  EXPECT_EQ(events(), Lines{});
  slider.unit = 1;
  slider.setPos(50, GUI_SLIDER_POS_CHANGED);
  slider.setMax(40); // re-clamps
  EXPECT_EQ(slider.getPos(), 40);
  EXPECT_EQ(events(), (Lines{"GUI_SLIDER_POS_CHANGED", "GUI_SLIDER_POS_CHANGED"}));
}

TEST_F(Slider, KnobLengthShowsThePage)
{
  slider.calcKnob(); // page 10 of a range of 99 + unit 1
  EXPECT_FLOAT_EQ(slider.knob.width, 20);
  EXPECT_FLOAT_EQ(slider.knob.left, 0);
  slider.setPos(99, GUI_SLIDER_POS_CHANGED);
  slider.calcKnob();
  EXPECT_FLOAT_EQ(slider.knob.left, 180);
  slider.setPageSize(200);
  slider.calcKnob();
  EXPECT_FLOAT_EQ(slider.knob.width, 200);
  EXPECT_FLOAT_EQ(slider.knob.left, 0);
  slider.setPageSize(0.1f); // the shortest knob
  slider.calcKnob();
  EXPECT_FLOAT_EQ(slider.knob.width, 5);
}

TEST_F(Slider, ZonesLieTowardMinAndMax)
{
  slider.setPos(50, GUI_SLIDER_POS_CHANGED); // knob 90..110
  EXPECT_EQ(zones->zone(slider, Point2(100, 10), true), 1);
  EXPECT_EQ(zones->zone(slider, Point2(20, 10), true), 2);
  EXPECT_EQ(zones->zone(slider, Point2(150, 10), true), 3);
  EXPECT_EQ(zones->zone(slider, Point2(200, 10), true), 0);
  // Reversed: pos 99 at the start, pos 0 at the end, and the track before the knob toward min.
  slider.min = 99, slider.max = 0;
  slider.setPos(99, GUI_SLIDER_POS_CHANGED);
  slider.calcKnob();
  EXPECT_FLOAT_EQ(slider.knob.left, 0);
  slider.setPos(0, GUI_SLIDER_POS_CHANGED);
  slider.calcKnob();
  EXPECT_FLOAT_EQ(slider.knob.left, 180);
  EXPECT_EQ(zones->zone(slider, Point2(20, 10), true), 3);
  send_mouse(slider, MOUSE_LBDOWN_EVENT, 20, 10, LEFT_HELD);
  send_mouse(slider, MOUSE_LBUP_EVENT, 20, 10, 0);
  EXPECT_EQ(slider.getPos(), 10);
}

TEST_F(Slider, DragSendsChangingPerChangeAndOneChanged)
{
  slider.setPos(50, GUI_SLIDER_POS_CHANGED); // knob 90..110, free length 180
  events();
  send_mouse(slider, MOUSE_LBDOWN_EVENT, 100, 10, LEFT_HELD);
  EXPECT_TRUE(slider.isDragging());
  EXPECT_EQ(get_mouse_capture(), &slider);
  send_mouse(slider, MOUSE_MOVE_EVENT, 118, 10, LEFT_HELD); // o = 108: 99 x 108 / 180 = 59.4
  send_mouse(slider, MOUSE_MOVE_EVENT, 117.8f, 10, LEFT_HELD); // 59.3: still 59
  send_mouse(slider, MOUSE_MOVE_EVENT, 28, 10, LEFT_HELD); // o = 18: 9.9
  EXPECT_EQ(slider.getPos(), 10);
  send_mouse(slider, MOUSE_LBUP_EVENT, 28, 10, 0);
  EXPECT_EQ(events(), (Lines{"GUI_SLIDER_POS_CHANGING", "GUI_SLIDER_POS_CHANGING", "GUI_SLIDER_POS_CHANGED"}));
  EXPECT_FALSE(slider.isDragging());
  EXPECT_EQ(get_mouse_capture(), nullptr);
}

TEST_F(Slider, TrackPagesOnReleaseOrRepeatsWhileHeld)
{
  send_mouse(slider, MOUSE_LBDOWN_EVENT, 150, 10, LEFT_HELD);
  EXPECT_EQ(slider.getPos(), 0);
  send_mouse(slider, MOUSE_LBUP_EVENT, 150, 10, 0);
  EXPECT_EQ(slider.getPos(), 10);

  // Held at x 190: pages after 0.3 s, then per step with more than 0.1 s, until the knob is there.
  send_mouse(slider, MOUSE_MOVE_EVENT, 190, 10, 0);
  send_mouse(slider, MOUSE_LBDOWN_EVENT, 190, 10, LEFT_HELD);
  std::vector<float> positions;
  for (int step = 0; step < 40; step++)
  {
    const float before = slider.getPos();
    send_timestep(slider, 0.04f);
    if (slider.getPos() != before)
      positions.push_back(slider.getPos());
  }
  // The knob 180..200 reaches x 190 at pos 99 (20 + 10 per page, clamped).
  EXPECT_EQ(positions, (std::vector<float>{20, 30, 40, 50, 60, 70, 80, 90, 99}));
  send_mouse(slider, MOUSE_LBUP_EVENT, 190, 10, 0);
  EXPECT_EQ(slider.getPos(), 99);

  slider.setPageSize(0); // ten units a page
  slider.setPos(50, GUI_SLIDER_POS_CHANGED);
  slider.pageScroll(-1);
  EXPECT_EQ(slider.getPos(), 40);
}

TEST_F(Slider, WheelMovesTowardMaxWithWheelUp)
{
  slider.setPos(50, GUI_SLIDER_POS_CHANGED);
  EXPECT_EQ(send_mouse(slider, MOUSE_WHEEL_UP_EVENT, 100, 10, 0), STOP_HANDLING);
  EXPECT_EQ(slider.getPos(), 60);
  send_mouse(slider, MOUSE_WHEEL_DOWN_EVENT, 100, 10, 0);
  send_mouse(slider, MOUSE_WHEEL_DOWN_EVENT, 100, 10, 0);
  EXPECT_EQ(slider.getPos(), 40);
}

TEST_F(Slider, FullKnobAndEmptyRangeKeepTheValueFinite)
{
  slider.setPageSize(200); // the knob fills the track: nothing to drag along
  slider.setPos(30, GUI_SLIDER_POS_CHANGED);
  send_mouse(slider, MOUSE_LBDOWN_EVENT, 100, 10, LEFT_HELD);
  send_mouse(slider, MOUSE_MOVE_EVENT, 150, 10, LEFT_HELD);
  EXPECT_EQ(slider.getPos(), 30);
  send_mouse(slider, MOUSE_LBUP_EVENT, 150, 10, 0);

  slider.alwaysDragKnob = true;
  send_mouse(slider, MOUSE_LBDOWN_EVENT, 150, 10, LEFT_HELD);
  EXPECT_EQ(slider.getPos(), 30);
  send_mouse(slider, MOUSE_LBUP_EVENT, 150, 10, 0);

  // min = max, no unit, no page: the knob fills the track.
  slider.unit = 0, slider.pageSize = 0, slider.min = slider.max = 5;
  slider.setPos(5, GUI_SLIDER_POS_CHANGED);
  slider.calcKnob();
  EXPECT_TRUE(isfinite(slider.knob.left));
  EXPECT_FLOAT_EQ(slider.knob.width, 200);
  send_mouse(slider, MOUSE_LBDOWN_EVENT, 150, 10, LEFT_HELD);
  send_mouse(slider, MOUSE_MOVE_EVENT, 20, 10, LEFT_HELD);
  EXPECT_EQ(slider.getPos(), 5);
}

TEST_F(Slider, HittesterAndRendererRefuseOtherNodes)
{
  GuiNode node;
  const std::string expected = "guiLua/mvu_eventSys,304:\n    RTTI_cast - cannot convert from GuiNode to GuiSlider";
  EXPECT_NE(mvu::fatal_text_of([&] { zones->zone(node, Point2(0, 0), true); }).find(expected), std::string::npos);
  auto *renderer = make_std_slider_renderer();
  Event render(RENDER_GUI_NODE_EVENT, &node, false);
  EXPECT_NE(mvu::fatal_text_of([&] { renderer->render(node, render); }).find(expected), std::string::npos);
  delete renderer;
}
