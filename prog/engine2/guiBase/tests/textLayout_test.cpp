// The multi-line text layout as a table: white space, "|", colour tags splitting words, wrapping,
// right, centre and justified lines, vertical alignment, clipping, the maximum height and the
// measuring layout of gui.calcMultilineTextHeight. Letters advance 12 (boxes 10 wide), the space 3,
// lines are 16 apart, the ascent 14.
#include "visualsDevice.h"

namespace
{
struct Run
{
  const char *text;
  float x, y;
  uint32_t color;
};

struct LayoutCase
{
  const char *name;
  const char *text;
  float width, height;
  int alignX, alignY;
  std::vector<Run> runs;
};

constexpr uint32_t BASE = 0xFF000000u;

// With top alignment the first baseline is top - 1 + 14 = 13.
const LayoutCase layout_cases[] = {
  {"space runs are one space", "AB  \t CD", 100, 100, GUI_TEXT_LEFT, GUI_TEXT_TOP, {{"AB", 0, 13, BASE}, {"CD", 27, 13, BASE}}},
  {"leading white space", " \t AB", 100, 100, GUI_TEXT_LEFT, GUI_TEXT_TOP, {{"AB", 0, 13, BASE}}},
  {"a bar joins and is drawn as a space", "A|B C", 100, 100, GUI_TEXT_LEFT, GUI_TEXT_TOP,
    {{"A B", 0, 13, BASE}, {"C", 30, 13, BASE}}}, // "A|B" measures 12 + 3 + 12
  {"a tag splits a word", "A<color=#00FF00>B", 100, 100, GUI_TEXT_LEFT, GUI_TEXT_TOP,
    {{"A", 0, 13, BASE}, {"B", 15, 13, 0xFF00FF00u}}},
  {"tag, word, closing tag, word", "<COLOR=#FF000080>AB</color> CD", 100, 100, GUI_TEXT_LEFT, GUI_TEXT_TOP,
    {{"AB", 0, 13, 0x80FF0000u}, {"CD", 27, 13, BASE}}},
  {"missing digits keep the default's", "<color=#12>A", 100, 100, GUI_TEXT_LEFT, GUI_TEXT_TOP, {{"A", 0, 13, 0xFF1200FFu}}},
  {"another < is a letter", "<b>", 100, 100, GUI_TEXT_LEFT, GUI_TEXT_TOP, {{"<b>", 0, 13, BASE}}},
  {"wraps past the width", "AB CD EF", 50, 100, GUI_TEXT_LEFT, GUI_TEXT_TOP,
    {{"AB", 0, 13, BASE}, {"CD", 0, 29, BASE}, {"EF", 0, 45, BASE}}},
  {"fits the width exactly", "AB CD EF", 51, 100, GUI_TEXT_LEFT, GUI_TEXT_TOP,
    {{"AB", 0, 13, BASE}, {"CD", 27, 13, BASE}, {"EF", 0, 29, BASE}}},
  {"right", "AB CD", 100, 100, GUI_TEXT_RIGHT, GUI_TEXT_TOP, {{"AB", 49, 13, BASE}, {"CD", 76, 13, BASE}}},
  {"centre", "AB CD", 100, 100, GUI_TEXT_CENTER, GUI_TEXT_TOP, {{"AB", 25, 13, BASE}, {"CD", 52, 13, BASE}}},
  // Wrapped lines spread by (60 - 51) / 1; a line ended by a line feed or the text stays left.
  {"justify except the last line", "AB CD EF\nGH IJ", 60, 100, GUI_TEXT_JUSTIFY, GUI_TEXT_TOP,
    {{"AB", 0, 13, BASE}, {"CD", 36, 13, BASE}, {"EF", 0, 29, BASE}, {"GH", 0, 45, BASE}, {"IJ", 27, 45, BASE}}},
  // The first line stays empty, so its ascent counts as 0: the baseline of line 2 is 16 - 1.
  {"a word wider than the box", "AB", 20, 100, GUI_TEXT_LEFT, GUI_TEXT_TOP, {{"AB", 0, 15, BASE}}},
  {"bottom", "AB\nCD", 100, 100, GUI_TEXT_LEFT, GUI_TEXT_BOTTOM, {{"AB", 0, 83, BASE}, {"CD", 0, 99, BASE}}},
  // floor(((100 - 1 + 14) - 16) * 0.5 + 0.5)
  {"middle", "AB\nCD", 100, 100, GUI_TEXT_LEFT, GUI_TEXT_CENTER, {{"AB", 0, 49, BASE}, {"CD", 0, 65, BASE}}},
  {"a tag cut short ends the text", "AB <color=#00", 100, 100, GUI_TEXT_LEFT, GUI_TEXT_TOP, {{"AB", 0, 13, BASE}}},
  {"nothing", "", 100, 100, GUI_TEXT_LEFT, GUI_TEXT_TOP, {}},
};

class TextLayout : public VisualsDevice
{
};
} // namespace

TEST_F(TextLayout, RunsOfTheTable)
{
  for (const LayoutCase &c : layout_cases)
  {
    StdGuiTextVisual v(c.text, E3DCOLOR(BASE));
    v.alignX = c.alignX;
    v.alignY = c.alignY;
    place(v, 0, 0, c.width, c.height);
    v.layout();
    ASSERT_EQ(v.runs.size(), c.runs.size()) << c.name;
    for (size_t i = 0; i < c.runs.size(); i++)
    {
      EXPECT_EQ(v.runs[i].text, c.runs[i].text) << c.name << " " << i;
      EXPECT_EQ(v.runs[i].x, c.runs[i].x) << c.name << " " << i;
      EXPECT_EQ(v.runs[i].y, c.runs[i].y) << c.name << " " << i;
      EXPECT_EQ(v.runs[i].color.u, c.runs[i].color) << c.name << " " << i;
    }
  }
}

TEST_F(TextLayout, TheRectangleMovesTheRunsAndMakesTheLayoutAgain)
{
  StdGuiTextVisual v("AB", E3DCOLOR(BASE));
  v.alignX = GUI_TEXT_LEFT;
  v.alignY = GUI_TEXT_TOP;
  place(v, 10, 20, 100, 100);
  Event render(RENDER_GUI_NODE_EVENT, nullptr, false);
  draw_frame([&] { v.render(render); });
  ASSERT_EQ(v.runs.size(), 1u);
  EXPECT_EQ(v.runs[0].x, 10.f);
  EXPECT_EQ(v.runs[0].y, 33.f);
  // The same text again keeps the layout; a move makes it again at the next render.
  v.setText("AB");
  EXPECT_TRUE(v.layoutValid);
  place(v, 30, 20, 100, 100);
  EXPECT_FALSE(v.layoutValid);
  draw_frame([&] { v.render(render); });
  EXPECT_EQ(v.runs[0].x, 30.f);
  v.setText("CD");
  EXPECT_FALSE(v.layoutValid);
}

TEST_F(TextLayout, ClipDrawsOnlyBaselinesInsideTheRectangle)
{
  // Bottom-aligned in (0, 20, 100, 20): baselines 20 - 1 + 20 - 32 = 7, then 23 and 39. The first is
  // above the top and skipped; the others are inside. Glyphs hang 14 rows above their baselines.
  StdGuiTextVisual v("AB\nCD\nEF", E3DCOLOR(0xFFFFFFFFu));
  v.alignX = GUI_TEXT_LEFT;
  v.alignY = GUI_TEXT_BOTTOM;
  place(v, 0, 20, 100, 20);
  std::vector<uint32_t> f = drawVisual(v);
  EXPECT_PRED2(near_rgb, at(f, 5, 3), WHITE);
  v.clip = true;
  f = drawVisual(v);
  EXPECT_PRED2(near_rgb, at(f, 5, 3), BLACK);
  EXPECT_PRED2(near_rgb, at(f, 5, 16), WHITE);
  EXPECT_PRED2(near_rgb, at(f, 5, 32), WHITE);
  // Top-aligned: baselines 33, 49, 65; drawing stops at the first at or below the bottom edge 40.
  v.alignY = GUI_TEXT_TOP;
  v.layoutValid = false;
  f = drawVisual(v);
  EXPECT_PRED2(near_rgb, at(f, 5, 26), WHITE);
  EXPECT_PRED2(near_rgb, at(f, 5, 42), BLACK);
  EXPECT_PRED2(near_rgb, at(f, 5, 58), BLACK);
}

TEST_F(TextLayout, TagColoursAreDrawnAtTheVisualsOpacity)
{
  StdGuiTextVisual v("A <color=#00FF00>B</color> C", E3DCOLOR(0xFFFF0000u));
  v.alignX = GUI_TEXT_LEFT;
  v.alignY = GUI_TEXT_TOP;
  place(v, 0, 0, 200, 50);
  std::vector<uint32_t> f = drawVisual(v);
  EXPECT_PRED2(near_rgb, at(f, 5, 6), RED);
  EXPECT_PRED2(near_rgb, at(f, 20, 6), GREEN); // "B" at 15
  EXPECT_PRED2(near_rgb, at(f, 35, 6), RED);   // "C" at 30
  v.setOpacity(0.5f);
  f = drawVisual(v);
  EXPECT_PRED2(near_rgb, at(f, 20, 6), 0x004000u);
  v.setOpacity(0);
  f = drawVisual(v);
  EXPECT_PRED2(near_rgb, at(f, 20, 6), BLACK);
}

TEST_F(TextLayout, MeasuringGivesTheHeightAndTheBytesUsed)
{
  struct Case
  {
    const char *text;
    float width;
    int maxHeight;
    float height;
    int used;
  } cases[] = {
    {"", 100, -1, 16, 1},
    {"AB CD EF", 50, -1, 48, 9},
    {"AB CD EF", 50, 20, 32, 6},       // "EF" would need a line ending at 48 > 20
    {"AB CD", 30, 0, 16, 3},           // not even a second line fits height 0
    {"AB\n\n\nCD", 100, 0, 64, 8},     // line feeds are never refused
    {"AB CD  ", 100, -1, 16, 6},       // trailing spaces are not used
  };
  for (const Case &c : cases)
  {
    const GuiTextMeasure m = gui_measure_multiline_text(c.text, 0, c.width, GUI_TEXT_LEFT, c.maxHeight);
    EXPECT_EQ(m.height, c.height) << c.text << " " << c.maxHeight;
    EXPECT_EQ(m.used, c.used) << c.text << " " << c.maxHeight;
  }
  EXPECT_EQ(run("return gui.calcMultilineTextHeight('AB CD EF', 'gui/system', 50, 'left', 20)"), "32 6");
  EXPECT_EQ(run("return gui.calcMultilineTextHeight('', 'GUI/SYSTEM', 50, 'left')"), "16 1");
}

TEST_F(TextLayout, AlignmentNames)
{
  EXPECT_EQ(gui_text_align_by_name("JUSTIFY"), GUI_TEXT_JUSTIFY);
  EXPECT_EQ(gui_text_align_by_name("bottom"), GUI_TEXT_BOTTOM);
  EXPECT_EQ(gui_text_align_by_name("sideways"), GUI_TEXT_CENTER);
  EXPECT_EQ(gui_text_align_by_name(nullptr), GUI_TEXT_CENTER);
  EXPECT_STREQ(gui_text_align_name(4), "top");
  EXPECT_STREQ(gui_text_align_name(6), "???");
  EXPECT_EQ(run("t = StdGuiTextVisual() t.baseAlignX = 'Right' t.baseAlignY = 'nowhere' return t.baseAlignX, t.baseAlignY, t.baseFont"),
    "right center gui/system");
  run("t:delete()");
}
