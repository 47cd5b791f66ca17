// Every visual drawn on the headless device and read back: colours at area centres, edges on whole
// pixels, the opacity formula, rotation then mirroring, cropping, tiles and cross-fades.
#include "visualsDevice.h"

#include <3d/mvu_drv3d.h>

namespace
{
class VisualPixels : public VisualsDevice
{
protected:
  void SetUp() override
  {
    VisualsDevice::SetUp();
    addQuadrantTexture("ui/quad.dds", 4);
    addWhiteTexture("ui/white.dds");
  }
  // A picture visual of the quadrant texture at (10, 10), 100 x 100.
  StdGuiPictureVisual *quadPicture()
  {
    auto *p = new StdGuiPictureVisual;
    p->setPicture("ui/quad.dds");
    place(*p, 10, 10, 100, 100);
    return p;
  }
  // The colours at the centres of the four quadrants of (10, 10, 100, 100).
  void expectQuadrants(const std::vector<uint32_t> &f, uint32_t lt, uint32_t rt, uint32_t lb, uint32_t rb)
  {
    EXPECT_PRED2(near_rgb, at(f, 35, 35), lt);
    EXPECT_PRED2(near_rgb, at(f, 85, 35), rt);
    EXPECT_PRED2(near_rgb, at(f, 35, 85), lb);
    EXPECT_PRED2(near_rgb, at(f, 85, 85), rb);
  }
};
} // namespace

TEST(GuiOpacity, ChannelsScaleBy256AndStayBelow256)
{
  struct Case
  {
    uint32_t in;
    float opacity;
    uint32_t out;
  } cases[] = {
    {0xFFFFFFFFu, 1.f, 0xFFFFFFFFu},
    {0x12345678u, 2.f, 0x12345678u},
    {0xFFFFFFFFu, 0.5f, 0x80808080u},   // 255 / 255 * 0.5 * 256 = 128
    {0xFF804020u, 0.25f, 0x40201008u}, // 128 / 255 * 64 = 32.1; 64 / 255 * 64 = 16.06; 32 / 255 * 64 = 8.03
    {0xFFFFFFFFu, 0.999f, 0xFFFFFFFFu}, // 255.7 is held at 255
    {0xFF000000u, 0.f, 0u},
  };
  for (const Case &c : cases)
    EXPECT_EQ(gui_opacity_color(E3DCOLOR(c.in), c.opacity).u, c.out) << std::hex << c.in << " at " << c.opacity;
}

TEST_F(VisualPixels, BoxFillsItsRectangleInsideItsBorder)
{
  StdGuiBoxVisual box(E3DCOLOR(0xFFFF0000u), E3DCOLOR(0xFF00FF00u), 2);
  auto *child = new StdGuiBoxVisual(E3DCOLOR(0xFF0000FFu), E3DCOLOR(0xFF0000FFu), 1);
  box.addChild(child);
  place(box, 10, 10, 60, 40);
  child->rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
  child->rect.xOffset.pixels = 100;
  child->rect.xSize.pixels = child->rect.ySize.pixels = 10;
  box.recalcRect(&screen, nullptr);
  std::vector<uint32_t> f = drawVisual(box);
  EXPECT_PRED2(near_rgb, at(f, 40, 30), RED);
  EXPECT_PRED2(near_rgb, at(f, 10, 10), GREEN);
  EXPECT_PRED2(near_rgb, at(f, 11, 30), GREEN);
  EXPECT_PRED2(near_rgb, at(f, 12, 30), RED);
  EXPECT_PRED2(near_rgb, at(f, 69, 49), GREEN);
  EXPECT_PRED2(near_rgb, at(f, 70, 30), BLACK);
  EXPECT_PRED2(near_rgb, at(f, 115, 15), BLUE); // the child, relative to the box
  box.setVisible(false);
  f = drawVisual(box);
  EXPECT_PRED2(near_rgb, at(f, 40, 30), BLACK);
  EXPECT_PRED2(near_rgb, at(f, 115, 15), BLACK);
}

TEST_F(VisualPixels, SimpleTextAlignsOnWholePixels)
{
  // "AB" is 24 wide (two advances of 12) with an ascent of 14, in (100, 100, 200, 50): the baseline at
  // floor((50 - 14) * 0.5 + 100 + 14 + 0.5) = 132, so the letters cover rows 118 to 131.
  struct Case
  {
    float alignX;
    int firstLit, lastLit; // the columns of "A"'s left and "B"'s right edge
  } cases[] = {
    {-1, 100, 121},
    {0, 188, 209},  // floor(176 * 0.5 + 100 + 0.5)
    {1, 276, 297},  // the advance box ends on the rectangle's right
    {0.5f, 232, 253}, // floor(176 * 0.75 + 100 + 0.5)
  };
  StdGuiSimpleTextVisual text(E3DCOLOR(0xFFFFFFFFu), "AB");
  place(text, 100, 100, 200, 50);
  for (const Case &c : cases)
  {
    text.alignX = c.alignX;
    const std::vector<uint32_t> f = drawVisual(text);
    EXPECT_PRED2(near_rgb, at(f, c.firstLit, 125), WHITE) << c.alignX;
    EXPECT_PRED2(near_rgb, at(f, c.firstLit - 1, 125), BLACK) << c.alignX;
    EXPECT_PRED2(near_rgb, at(f, c.lastLit, 125), WHITE) << c.alignX;
    EXPECT_PRED2(near_rgb, at(f, c.lastLit + 1, 125), BLACK) << c.alignX;
    EXPECT_PRED2(near_rgb, at(f, c.firstLit + 5, 118), WHITE) << c.alignX;
    EXPECT_PRED2(near_rgb, at(f, c.firstLit + 5, 117), BLACK) << c.alignX;
    EXPECT_PRED2(near_rgb, at(f, c.firstLit + 5, 131), WHITE) << c.alignX;
    EXPECT_PRED2(near_rgb, at(f, c.firstLit + 5, 132), BLACK) << c.alignX;
  }
}

TEST_F(VisualPixels, SimpleTextKerningKeepsARightAlignedLineInPlace)
{
  StdGuiSimpleTextVisual text(E3DCOLOR(0xFFFFFFFFu), "AB");
  place(text, 100, 100, 200, 50);
  text.alignX = 1;
  PropertiesAccess *pa = text.getPropertiesAccess();
  ASSERT_TRUE(pa->setInt(pa->getPropIndex("fontKern"), 2));
  EXPECT_EQ(text.textWidth, 26.f); // 12 + 2 + 12
  const std::vector<uint32_t> f = drawVisual(text);
  EXPECT_PRED2(near_rgb, at(f, 297, 125), WHITE);
  EXPECT_PRED2(near_rgb, at(f, 298, 125), BLACK);
  EXPECT_PRED2(near_rgb, at(f, 274, 125), WHITE); // "A" from floor(174 + 100 + 0.5)
  EXPECT_PRED2(near_rgb, at(f, 273, 125), BLACK);
}

TEST_F(VisualPixels, SimpleTextOpacityAndHiding)
{
  StdGuiSimpleTextVisual text(E3DCOLOR(0xFFFFFFFFu), "AB");
  auto *child = new StdGuiBoxVisual(E3DCOLOR(0xFF0000FFu), E3DCOLOR(0xFF0000FFu), 1);
  text.addChild(child);
  place(text, 100, 100, 200, 50);
  child->rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
  child->rect.xSize.pixels = child->rect.ySize.pixels = 10;
  text.recalcRect(&screen, nullptr);
  // Opacity 0.5: the colour 0x80808080 blended over black gives 128 * 128 / 255 per channel.
  text.setOpacity(0.5f);
  std::vector<uint32_t> f = drawVisual(text);
  EXPECT_PRED2(near_rgb, at(f, 192, 125), 0x404040u);
  EXPECT_PRED2(near_rgb, at(f, 105, 105), BLUE);
  // Opacity 0 draws no text but the children.
  text.setOpacity(0);
  f = drawVisual(text);
  EXPECT_PRED2(near_rgb, at(f, 192, 125), BLACK);
  EXPECT_PRED2(near_rgb, at(f, 105, 105), BLUE);
  // Hidden: neither.
  text.setOpacity(1);
  text.setVisible(false);
  f = drawVisual(text);
  EXPECT_PRED2(near_rgb, at(f, 192, 125), BLACK);
  EXPECT_PRED2(near_rgb, at(f, 105, 105), BLACK);
}

TEST_F(VisualPixels, SwitchShowsTheVisualOfItsHiliteState)
{
  struct Case
  {
    bool normal, hilighted, hilited;
    uint32_t expected;
  } cases[] = {
    {true, true, false, RED},
    {true, true, true, BLUE},
    {true, false, true, RED},   // only a normal one: shown whatever the state
    {false, true, false, BLUE}, // only a hilighted one: likewise
    {false, false, true, BLACK},
  };
  for (const Case &c : cases)
  {
    GuiHLSwitchVisual sw;
    if (c.normal)
      GuiHLSwitchVisual::replaceOwned(sw.normal, new StdGuiBoxVisual(E3DCOLOR(0xFFFF0000u), E3DCOLOR(0xFFFF0000u), 1));
    if (c.hilighted)
      GuiHLSwitchVisual::replaceOwned(sw.hilighted, new StdGuiBoxVisual(E3DCOLOR(0xFF0000FFu), E3DCOLOR(0xFF0000FFu), 1));
    if (c.hilited)
      sw.flags |= GuiVisual::FLAG_HIGHLIGHTED;
    place(sw, 10, 10, 50, 50);
    const std::vector<uint32_t> f = drawVisual(sw);
    EXPECT_PRED2(near_rgb, at(f, 35, 35), c.expected) << c.normal << c.hilighted << c.hilited;
  }
}

TEST_F(VisualPixels, AHiddenSwitchStillDrawsItsVisualButNotItsChildren)
{
  GuiHLSwitchVisual sw;
  GuiHLSwitchVisual::replaceOwned(sw.normal, new StdGuiBoxVisual(E3DCOLOR(0xFFFF0000u), E3DCOLOR(0xFFFF0000u), 1));
  auto *child = new StdGuiBoxVisual(E3DCOLOR(0xFF00FF00u), E3DCOLOR(0xFF00FF00u), 1);
  sw.addChild(child);
  child->rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
  child->rect.xOffset.pixels = 100;
  child->rect.xSize.pixels = child->rect.ySize.pixels = 10;
  place(sw, 10, 10, 50, 50);
  std::vector<uint32_t> f = drawVisual(sw);
  EXPECT_PRED2(near_rgb, at(f, 35, 35), RED);
  EXPECT_PRED2(near_rgb, at(f, 115, 15), GREEN);
  sw.setVisible(false);
  f = drawVisual(sw);
  EXPECT_PRED2(near_rgb, at(f, 35, 35), RED);
  EXPECT_PRED2(near_rgb, at(f, 115, 15), BLACK);
}

TEST_F(VisualPixels, PictureTurnsAboutItsCentreThenMirrors)
{
  std::unique_ptr<StdGuiPictureVisual> p(quadPicture());
  expectQuadrants(drawVisual(*p), RED, GREEN, BLUE, WHITE);
  // 90 degrees: each corner (x, y) about the centre goes to (y, -x), so the top-left texel lands
  // at the bottom left.
  p->setAngle(90);
  expectQuadrants(drawVisual(*p), GREEN, WHITE, RED, BLUE);
  // flipX exchanges the turned corners left and right: together a transpose.
  p->flipX = true;
  p->dirty = true;
  expectQuadrants(drawVisual(*p), RED, BLUE, GREEN, WHITE);
  // A pivot 50 pixels right moves the centre of the turn to (110, 60): the rectangle, -100..0 by
  // -50..50 about it, turns to -50..50 by 0..100, that is x 60..160 and y 60..160.
  p->flipX = false;
  p->xPivot.pixels = 50;
  p->recalcRect(&screen, nullptr);
  const std::vector<uint32_t> f = drawVisual(*p);
  EXPECT_PRED2(near_rgb, at(f, 85, 85), GREEN);
  EXPECT_PRED2(near_rgb, at(f, 135, 135), BLUE);
  EXPECT_PRED2(near_rgb, at(f, 35, 35), BLACK);
  EXPECT_PRED2(near_rgb, at(f, 85, 55), BLACK);
}

TEST_F(VisualPixels, PictureFlipsAloneAndColours)
{
  std::unique_ptr<StdGuiPictureVisual> p(quadPicture());
  PropertiesAccess *pa = p->getPropertiesAccess();
  ASSERT_TRUE(pa->setBool(pa->getPropIndex("flipY"), true));
  expectQuadrants(drawVisual(*p), BLUE, WHITE, RED, GREEN);
  ASSERT_TRUE(pa->setColor(pa->getPropIndex("color"), E3DCOLOR(0xFF00FFFFu)));
  expectQuadrants(drawVisual(*p), 0x0000FFu, 0x00FFFFu, 0x000000u, 0x00FF00u);
}

TEST_F(VisualPixels, PictureCropShowsPartsAndWritesBackItsClamps)
{
  std::unique_ptr<StdGuiPictureVisual> p(quadPicture());
  PropertiesAccess *pa = p->getPropertiesAccess();
  // cropX 0.5: half as wide, the left half of the picture.
  ASSERT_TRUE(pa->setReal(pa->getPropIndex("cropX"), 0.5f));
  std::vector<uint32_t> f = drawVisual(*p);
  EXPECT_PRED2(near_rgb, at(f, 22, 35), RED);
  EXPECT_PRED2(near_rgb, at(f, 47, 35), RED);
  EXPECT_PRED2(near_rgb, at(f, 47, 85), BLUE);
  EXPECT_PRED2(near_rgb, at(f, 85, 35), BLACK);
  // cropLeft 2 of the picture's 4 pixels, cropWidth 0 = the rest: the right half over the whole width.
  pa->setReal(pa->getPropIndex("cropX"), 1.f);
  pa->setReal(pa->getPropIndex("cropLeft"), 2.f);
  f = drawVisual(*p);
  expectQuadrants(f, GREEN, GREEN, WHITE, WHITE);
  EXPECT_EQ(pa->getReal(pa->getPropIndex("cropWidth")), 2.f);
  // cropLeft beyond the picture is reset to 0 and written back.
  pa->setReal(pa->getPropIndex("cropLeft"), 9.f);
  f = drawVisual(*p);
  EXPECT_EQ(pa->getReal(pa->getPropIndex("cropLeft")), 0.f);
  EXPECT_EQ(pa->getReal(pa->getPropIndex("cropWidth")), 2.f); // kept: it fits the 4 pixels
  expectQuadrants(f, RED, RED, BLUE, BLUE);
}

TEST_F(VisualPixels, HiddenOrTransparentPictureDrawsNothingNotEvenChildren)
{
  std::unique_ptr<StdGuiPictureVisual> p(quadPicture());
  auto *child = new StdGuiBoxVisual(E3DCOLOR(0xFF0000FFu), E3DCOLOR(0xFF0000FFu), 1);
  p->addChild(child);
  child->rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
  child->rect.xOffset.pixels = 150;
  child->rect.xSize.pixels = child->rect.ySize.pixels = 10;
  p->recalcRect(&screen, nullptr);
  EXPECT_PRED2(near_rgb, at(drawVisual(*p), 165, 15), BLUE);
  p->setOpacity(0);
  std::vector<uint32_t> f = drawVisual(*p);
  EXPECT_PRED2(near_rgb, at(f, 35, 35), BLACK);
  EXPECT_PRED2(near_rgb, at(f, 165, 15), BLACK);
  p->setOpacity(1);
  p->setVisible(false);
  f = drawVisual(*p);
  EXPECT_PRED2(near_rgb, at(f, 35, 35), BLACK);
  EXPECT_PRED2(near_rgb, at(f, 165, 15), BLACK);
}

TEST_F(VisualPixels, MorphingBlendsItsTwoVisualsByActivity)
{
  auto colouredPicture = [&](uint32_t argb) {
    auto *p = new StdGuiPictureVisual;
    p->setPicture("ui/white.dds");
    p->color = E3DCOLOR(argb);
    p->rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
    p->rect.xSize.parentWidth = p->rect.ySize.parentHeight = 100;
    return p;
  };
  GuiMorphingVisual m;
  GuiHLSwitchVisual::replaceOwned(m.visual0, colouredPicture(0xFFFF0000u));
  GuiHLSwitchVisual::replaceOwned(m.visual1, colouredPicture(0xFF0000FFu));
  place(m, 10, 10, 100, 100);
  struct Case
  {
    float activity;
    uint32_t expected;
  } cases[] = {
    {0.f, RED},
    {0.0005f, RED},
    {0.9995f, BLUE},
    {1.f, BLUE},
    // Red at 0x80FF0000 -> 0x80800000 over black: 128 * 128 / 255 = 64; then blue at the same
    // strength: red 64 * 127 / 255 = 32, blue 64.
    {0.5f, 0x200040u},
  };
  for (const Case &c : cases)
  {
    m.activity = c.activity;
    EXPECT_PRED2(near_rgb, at(drawVisual(m), 60, 60), c.expected) << c.activity;
  }
}

TEST_F(VisualPixels, TilerRepeatsAndCutsTheLastColumnAndRow)
{
  addQuadrantTexture("ui/quad32.dds", 32);
  ASSERT_EQ(run("tiler = GuiTilerVisual() tiler:setScaleFunc(function(w, h) return w, h end)"), "");
  lua_getglobal(L, "tiler");
  auto *t = static_cast<GuiTilerVisual *>(lua_gui_check<GuiVisual>(L, -1, "GuiTilerVisual"));
  lua_pop(L, 1);
  t->setPicture("ui/quad32.dds");
  place(*t, 0, 0, 100, 50);
  const std::vector<uint32_t> f = drawVisual(*t);
  EXPECT_PRED2(near_rgb, at(f, 8, 8), RED);
  EXPECT_PRED2(near_rgb, at(f, 24, 24), WHITE);
  EXPECT_PRED2(near_rgb, at(f, 40, 8), RED);   // the second tile
  EXPECT_PRED2(near_rgb, at(f, 98, 8), RED);   // the last column: the left eighth
  EXPECT_PRED2(near_rgb, at(f, 50, 40), GREEN); // the last row: the top 18 of 32 rows
  EXPECT_PRED2(near_rgb, at(f, 8, 49), BLUE);
  EXPECT_PRED2(near_rgb, at(f, 8, 50), BLACK);
  EXPECT_PRED2(near_rgb, at(f, 100, 8), BLACK);
  ASSERT_EQ(run("tiler.color = Color(0, 255, 0, 255)"), "");
  EXPECT_PRED2(near_rgb, at(drawVisual(*t), 24, 24), GREEN);
  run("tiler:delete()");
}

TEST_F(VisualPixels, TextureTextDrawsOneQuadPerCharacterLastToFirst)
{
  addQuadrantTexture("ui/quad32.dds", 32);
  GuiBitmapFont *font = create_listed_bitmap_font("pixels");
  font->setCharTex('A', "ui/quad32.dds");
  font->setCharTex('B', "ui/white.dds");
  font->defWidth.pixels = 10;
  font->defHeight.pixels = 20;
  GuiTextureTextVisual v;
  v.setFont("pixels");
  v.setText("AB");
  place(v, 0, 0, 100, 40);
  // Centred: the width 20 gives x 40, the height 20 gives y 10.
  std::vector<uint32_t> f = drawVisual(v);
  EXPECT_PRED2(near_rgb, at(f, 42, 12), RED);
  EXPECT_PRED2(near_rgb, at(f, 48, 28), WHITE);
  EXPECT_PRED2(near_rgb, at(f, 55, 20), WHITE);
  EXPECT_PRED2(near_rgb, at(f, 39, 20), BLACK);
  EXPECT_PRED2(near_rgb, at(f, 60, 20), BLACK);
  EXPECT_PRED2(near_rgb, at(f, 45, 9), BLACK);
  // A spacing of -5: advance 5, width 10 gives x 45; "A" (45..55) is drawn last, over "B" (50..60).
  v.spacing.pixels = -5;
  v.recalcRect(&screen, nullptr);
  v.textColor = E3DCOLOR(0xFFFFFF00u);
  f = drawVisual(v);
  EXPECT_PRED2(near_rgb, at(f, 47, 12), RED);
  EXPECT_PRED2(near_rgb, at(f, 53, 12), GREEN); // "A"'s right half
  EXPECT_PRED2(near_rgb, at(f, 57, 12), 0xFFFF00u); // white times yellow
  // A new text shows only after the next layout.
  v.setText("B");
  EXPECT_PRED2(near_rgb, at(drawVisual(v), 47, 12), RED);
  v.recalcRect(&screen, nullptr);
  EXPECT_PRED2(near_rgb, at(drawVisual(v), 47, 12), BLACK);
}

TEST_F(VisualPixels, GraphDrawsItsLineStraightWithTheDeviceAndTheFrameGoesOn)
{
  StdGuiGraphVisual g;
  auto *child = new StdGuiBoxVisual(E3DCOLOR(0xFF0000FFu), E3DCOLOR(0xFF0000FFu), 1);
  g.addChild(child);
  child->rect.init(0, 0, GUI_ALIGN_LEFT | GUI_ALIGN_TOP);
  child->rect.xOffset.pixels = 150;
  child->rect.xSize.pixels = child->rect.ySize.pixels = 10;
  place(g, 20, 20, 100, 100);
  // Nothing at all without values.
  std::vector<uint32_t> f = drawVisual(g);
  EXPECT_PRED2(near_rgb, at(f, 175, 25), BLACK);
  // Value 50 of 99 in a rectangle 100 high: the line runs along row 20 + 99 - 50.
  const float values[] = {50, 50, 50};
  g.setValues(values, 3);
  g.topValue = 99;
  g.lineColor = E3DCOLOR(0xFF00FF00u);
  f = draw_frame([&] {
    Event render(RENDER_GUI_NODE_EVENT, nullptr, false);
    g.render(render);
    StdGuiRender::render_box(300, 20, 320, 40, E3DCOLOR(0xFFFF0000u), E3DCOLOR(0xFFFF0000u), 1);
  });
  EXPECT_PRED2(near_rgb, at(f, 70, 69), GREEN);
  EXPECT_PRED2(near_rgb, at(f, 21, 69), GREEN);
  EXPECT_PRED2(near_rgb, at(f, 70, 65), BLACK);
  EXPECT_PRED2(near_rgb, at(f, 175, 25), BLUE); // the children after the line
  EXPECT_PRED2(near_rgb, at(f, 310, 30), RED);  // the GUI frame goes on over the whole screen
  int x, y, w, h;
  float minz, maxz;
  Driver3d::getview(x, y, w, h, minz, maxz);
  EXPECT_EQ(w, width);
  EXPECT_EQ(maxz, 1.f);
}
