// The standard widget renderers read back from frames: the list's back, selected hilight and
// clip, the button's up, hilite, down and checked looks, the slider's knob, the text edit's text,
// caret and scrolling, and the node list's clipped, scrolled children.
#include "visualsDevice.h"
#include <guiBase/mvu_guiNodeList.h>
#include <guiBase/mvu_guiTextEdit.h>
#include <guiBase/mvu_guiVisualListExt.h>
#include <nameMap/mvu_nameMap.h>

namespace
{
constexpr uint32_t NODE_LIST_BORDER = 0x101010u, LIST_BACK = 0x787878u, SELECTED = 0x646464u, UP = 0xB4B4B4u, DOWN = 0xAAAAAAu, HILITE = 0xC8C8C8u,
                   KNOB = 0x787878u, CLEAR = 0x102030u;

struct WidgetsPixels : VisualsDevice
{
  void SetUp() override
  {
    VisualsDevice::SetUp();
    register_gui_widget_renderers();
  }
  void TearDown() override
  {
    clear_gui_renderers();
    clear_gui_hittesters();
    VisualsDevice::TearDown();
  }
  // Lays the node out at a rectangle of pixels and draws it alone.
  std::vector<uint32_t> drawNode(GuiNode &node, float x, float y, float w, float h, const char *renderer)
  {
    node.rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
    node.rect.xOffset.pixels = x, node.rect.yOffset.pixels = y;
    node.rect.xSize.pixels = w, node.rect.ySize.pixels = h;
    node.setScreen(&screen);
    node.recalcLayout();
    const int id = gui_name_map().addNameId(renderer);
    node.setRenderer(get_gui_renderer_instance(id, node));
    gui_name_map().delRef(id);
    return draw_frame(
      [&] {
        Event render(RENDER_GUI_NODE_EVENT, nullptr, false);
        node.handleEvent(render, nullptr);
      },
      CLEAR);
  }
};

// A red box filling its node.
GuiVisual *make_red_box()
{
  auto *box = new StdGuiBoxVisual(E3DCOLOR(0xFFFF0000u), E3DCOLOR(0xFFFF0000u), 0.f);
  box->rect.init(0, 0, 0);
  box->rect.xSize.parentWidth = box->rect.ySize.parentHeight = 100;
  return box;
}

// An item that draws itself as a box of one colour filling its slot.
GuiVisual *solid_item(uint32_t colour)
{
  auto *box = new StdGuiBoxVisual(E3DCOLOR(0xFF000000u | colour), E3DCOLOR(0xFF000000u | colour), 0.f);
  box->rect.init(0, 0, 0);
  box->rect.xSize.parentWidth = 40; // the left 40% of the slot: the hilight shows beside it
  box->rect.ySize.parentHeight = 100;
  return box;
}
} // namespace

TEST_F(WidgetsPixels, ListDrawsBackSelectedHilightItemsAndClips)
{
  GuiVisualList list;
  for (int i = 0; i < 6; i++)
    list.addItem(solid_item(RED), i);
  list.selectItem(1, false);
  // 100 x 38 at (10, 10): view 34, items 0 and 1 whole, item 2 cut at the border (y 10 + 36).
  auto f = drawNode(list, 10, 10, 100, 38, "StdVisualList");
  EXPECT_PRED2(near_rgb, at(f, 80, 6), CLEAR) << "above the list";
  EXPECT_PRED2(near_rgb, at(f, 80, 10 + 2 + 5), LIST_BACK) << "item 0 beside its box";
  EXPECT_PRED2(near_rgb, at(f, 80, 10 + 16 + 5), SELECTED) << "item 1 selected";
  EXPECT_PRED2(near_rgb, at(f, 20, 10 + 16 + 5), RED) << "item 1's own box";
  EXPECT_PRED2(near_rgb, at(f, 20, 10 + 30 + 3), RED) << "item 2 inside the clip";
  EXPECT_PRED2(near_rgb, at(f, 20, 10 + 36), LIST_BACK) << "item 2 clipped by the border";
  EXPECT_PRED2(near_rgb, at(f, 20, 10 + 40), CLEAR) << "below the list";
}

TEST_F(WidgetsPixels, ButtonLooksFollowItsState)
{
  GuiButton button;
  const struct
  {
    int flags;
    bool checked;
    uint32_t colour;
  } looks[] = {{0, false, UP}, {GuiNode::FLAG_HILITED, false, HILITE}, {GuiNode::FLAG_PRESSED | GuiNode::FLAG_HILITED, false, DOWN},
    {0, true, DOWN}};
  for (const auto &l : looks)
  {
    button.flags = l.flags;
    button.checked = l.checked;
    auto f = drawNode(button, 20, 20, 60, 30, "StdButton");
    EXPECT_PRED2(near_rgb, at(f, 50, 35), l.colour) << l.flags << " " << l.checked;
    EXPECT_PRED2(near_rgb, at(f, 10, 35), CLEAR);
  }
}

TEST_F(WidgetsPixels, SliderKnobSitsAtItsValue)
{
  GuiSlider slider;
  slider.setPos(99, GUI_SLIDER_POS_CHANGED); // knob at 180..200 of a 200 px track
  auto f = drawNode(slider, 0, 40, 200, 20, "StdGuiSliderRenderer");
  EXPECT_PRED2(near_rgb, at(f, 190, 50), KNOB);
  EXPECT_PRED2(near_rgb, at(f, 100, 50), CLEAR);
}

TEST_F(WidgetsPixels, TextEditDrawsItsTextAndTheCaretOnlyWithTheFocus)
{
  // A caret the box font draws: 'I' is a letter box 10 wide on an advance of 12.
  auto *caret_i = new StdGuiTextEditRenderer;
  caret_i->caretChar = 'I';
  const int name = gui_name_map().addNameId("CaretI");
  add_gui_renderer(name, caret_i);
  gui_name_map().delRef(name);
  GuiTextEdit edit;
  edit.setText("AB");
  // 100 x 24 at (20, 100), borders 2: text from x 22, baseline floor(100 + (20 + 14) / 2 + 0.5) = 117.
  for (bool focused : {false, true})
  {
    set_keyboard_focus(focused ? &edit : nullptr);
    auto f = drawNode(edit, 20, 100, 100, 24, "CaretI");
    EXPECT_PRED2(near_rgb, at(f, 27, 110), WHITE) << "A";
    EXPECT_PRED2(near_rgb, at(f, 39, 110), WHITE) << "B";
    EXPECT_PRED2(near_rgb, at(f, 33, 110), CLEAR) << "between the letters";
    EXPECT_PRED2(near_rgb, at(f, 27, 101), CLEAR) << "above the glyphs";
    EXPECT_PRED2(near_rgb, at(f, 51, 110), focused ? WHITE : CLEAR) << "the caret after B, focused " << focused;
  }
  set_keyboard_focus(nullptr);
}

TEST_F(WidgetsPixels, TextEditScrollsInStepsOfFourToKeepTheCaretInside)
{
  GuiTextEdit edit;
  edit.textColor = E3DCOLOR(255, 0, 0, 255);
  edit.setText("ABCDEFGHIJ"); // 120 wide; the inner width is 96
  auto f = drawNode(edit, 20, 100, 100, 24, "StdTextEdit");
  EXPECT_EQ(edit.firstVisible, 4) << "6 letters (72) and the caret fit";
  EXPECT_PRED2(near_rgb, at(f, 27, 110), RED) << "E at the left";
  EXPECT_PRED2(near_rgb, at(f, 100, 110), CLEAR) << "nothing after J";
  edit.cursor = 0;
  f = drawNode(edit, 20, 100, 100, 24, "StdTextEdit");
  EXPECT_EQ(edit.firstVisible, 0);
  EXPECT_PRED2(near_rgb, at(f, 111, 110), RED) << "the eighth letter at 106..116";
  EXPECT_PRED2(near_rgb, at(f, 121, 110), CLEAR) << "the ninth clipped by the border";
}

TEST_F(WidgetsPixels, NodeListClipsItsScrolledChildrenInsideTheBorder)
{
  GuiNodeList list;
  auto *child = new GuiNode;
  child->rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
  child->rect.xSize.pixels = 100, child->rect.ySize.pixels = 100;
  child->backVisual = make_red_box();
  list.addChild(child);
  // 100 x 60 at (10, 10): the child from y 16 (10 + 2 + 4) to 116, clipped to 12..68.
  drawNode(list, 10, 10, 100, 60, "StdNodeList");
  list.arrangeVertically();
  const struct
  {
    const char *what;
    float scroll;
    int x, y;
    uint32_t colour;
  } spots[] = {{"the frame", 0, 10, 40, NODE_LIST_BORDER}, {"the back inside the border", 0, 11, 40, LIST_BACK},
    {"above the child", 0, 50, 13, LIST_BACK}, {"the child", 0, 50, 30, RED}, {"clipped at the bottom", 0, 50, 69, NODE_LIST_BORDER},
    {"scrolled up to the border", 52, 50, 13, RED}, {"its bottom at 64", 52, 50, 66, LIST_BACK}};
  for (const auto &s : spots)
  {
    list.setVertScroll(s.scroll);
    auto f = drawNode(list, 10, 10, 100, 60, "StdNodeList");
    EXPECT_PRED2(near_rgb, at(f, s.x, s.y), s.colour) << s.what;
  }
}
