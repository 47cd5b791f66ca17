// Fonts on the device: the font list, ids and names, cell sizes, the pen and its culling, string
// lengths, measuring, glyphs with nothing to draw, strings over two textures, and strings longer than
// one buffer holds.
#include "guiDevice.h"

using namespace StdGuiRender;

namespace
{
class GuiTextTest : public GuiDevice
{
};
} // namespace

TEST_F(GuiTextTest, TheFontListLoadsInOrderAndNamesCompareWithoutCase)
{
  // A box_font of 12, 5 gives its letters an advance of 7 and its blank glyphs an advance of 3;
  // the pen positions in the later tests are built from these two numbers.
  load_box_fonts({box_font("gui/system", 12, 5), box_font("fonts/big", 20, 9)});
  ASSERT_EQ(get_font_count(), 2);
  EXPECT_EQ(get_font_id("GUI/System"), 0);
  EXPECT_EQ(get_font_id("fonts/big"), 1);
  EXPECT_EQ(get_font_id("none"), -1);
  EXPECT_STREQ(get_font_name(1), "fonts/big");
  // An id past the end of the list does not fail: it gives a null name, and further down a cell 1
  // wide and a line spacing of 0.
  EXPECT_EQ(get_font_name(2), nullptr);
  EXPECT_EQ(get_font_cell_size(1).x, 3.f); // the space: glyph 0
  EXPECT_EQ(get_font_cell_size(1).y, 20.f);
  EXPECT_EQ(get_font_cell_size(2).x, 1.f);
  EXPECT_EQ(get_font_line_spacing(0), 14.f);
  EXPECT_EQ(get_font_line_spacing(5), 0.f);
  // set_font returns the font id that was current before the call, so each of these lines checks
  // the state the call before it left: nothing chosen yet gives -1, then 1, then -1 because id 7
  // chose no font.
  EXPECT_EQ(set_font(1, 2), -1);
  EXPECT_EQ(set_font(7, 0), 1); // out of range: no font
  EXPECT_EQ(set_font(0, 0), -1);
}

TEST_F(GuiTextTest, WithoutFontBinsTheSystemFontLoads)
{
  // The block passed in names no font, so load_fonts falls back to gui/system; its file has to be
  // in the folder before the call.
  write_font_file("gui/system.bin", box_font("gui/system", 10, 4));
  DataBlock empty;
  load_fonts(empty);
  EXPECT_EQ(get_font_count(), 1);
}

TEST_F(GuiTextTest, MissingAndDamagedFontFilesAreFatal)
{
  DataBlock blk;
  blk.addBlock("fontbins")->addStr("font", "fonts/absent");
  // The message carries the name as the block gives it, without an extension, and the height of
  // the test device.
  EXPECT_EQ(fatal_message([&] { load_fonts(blk); }),
    "cannot find font file for: <fonts/absent>, h=" + std::to_string(height));
  std::vector<uint8_t> bytes = write_gui_font(box_font("fonts/bad", 10, 4));
  // One changed byte at the start is enough for the file to be refused. The message then names the
  // file with its extension, unlike the one for an absent file.
  bytes[0] = 'X';
  ASSERT_TRUE(write_file_in_folder("fonts/bad.bin", bytes));
  DataBlock bad;
  bad.addBlock("fontbins")->addStr("font", "fonts/bad");
  EXPECT_EQ(fatal_message([&] { load_fonts(bad); }), "cannot load font: fonts/bad.bin");
}

TEST_F(GuiTextTest, ThePenMovesByAdvancesAndStringsCullAgainstTheViewport)
{
  load_box_fonts({box_font("gui/system", 12, 5)});
  start_render(0, 0);
  // Each drawn glyph is a quad of two faces, so six letters give 12. In "A a" the space and the
  // 'a' both count as blank: the pen moves 7 + 3 + 3 and one glyph is drawn. A string that starts
  // at the right edge leaves the pen where it was. One that starts 8 px before the edge draws two
  // glyphs, as the third would begin at width + 6, yet the pen still moves by the full 21.
  const struct
  {
    const char *name;
    const char *text;
    int length;
    float x;
    float penAfter;
    int faces;
  } cases[] = {
    {"whole", "ABCDEF", -1, 10, 10 + 6 * 7, 12},
    {"length 3", "ABCDEF", 3, 10, 10 + 3 * 7, 6},
    {"length 0", "ABCDEF", 0, 10, 10, 0},
    {"blank glyphs advance only", "A a", -1, 10, 10 + 7 + 3 + 3, 2},
    {"starts right of the viewport", "ABC", -1, float(width), float(width), 0},
    {"runs out of the viewport", "ABC", -1, float(width) - 8, float(width) - 8 + 21, 4},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    // Empties the batches of the case before, so that the face count below belongs to this string
    // alone.
    flush_cache();
    goto_xy(Point2(c.x, 50));
    draw_str(c.text, c.length);
    EXPECT_EQ(get_pen().x, c.penAfter);
    int faces = 0;
    // Summing over the batches also covers the cases that draw nothing, where there may be no
    // batch to ask.
    for (int i = 0; i < get_batch_count(); i++)
      faces += get_batch_info(i).faces;
    EXPECT_EQ(faces, c.faces);
  }
  end_render();
}

TEST_F(GuiTextTest, TextIsAlphaBlendedWithTheFontTextureCode)
{
  load_box_fonts({box_font("gui/system", 12, 5)});
  start_render(0, 0);
  goto_xy(Point2(10, 50));
  draw_char('A');
  ASSERT_EQ(get_batch_count(), 1);
  // Codes of -2 and lower stand for font textures; the exact code is left open because it depends
  // on the texture, as the test with two textures shows.
  EXPECT_LE(get_batch_info(0).texture, -2);
  EXPECT_EQ(get_batch_info(0).blend, 1);
  EXPECT_EQ(get_pen().x, 17.f);
  end_render();
}

TEST_F(GuiTextTest, MeasuringUsesAdvancesAndSpacing)
{
  GuiFontDesc f = box_font("gui/system", 12, 5);
  // Two glyphs of different advance, 7 and 8, so that a mix-up of the two would change the
  // measured widths. box_font makes glyphs 0 and 1, which is why the new ones get indices 2 and 3.
  f.glyphs.push_back({0, 0, 1, 1, 0, 0, 7, 12, 7, 0});
  f.glyphs.push_back({0, 0, 1, 1, 0, 0, 8, 12, 8, 0});
  f.glyphIndex[int('x')] = 2;
  f.glyphIndex[int('y')] = 3;
  load_box_fonts({f});
  // The spacing of 1 goes between glyphs and not after the last: "xy" is 7 + 1 + 8 = 16 wide. The
  // box is relative to the pen, with y negative above the baseline.
  set_font(0, 1);
  const BBox2 b = get_str_bbox("xy");
  EXPECT_EQ(b.lim[0].x, 0.f);
  EXPECT_EQ(b.lim[0].y, -12.f);
  EXPECT_EQ(b.lim[1].x, 16.f);
  EXPECT_EQ(b.lim[1].y, 0.f);
  // An empty string, a length of 0 and a null pointer are all measured as an empty box.
  EXPECT_TRUE(get_str_bbox("").isEmpty());
  EXPECT_TRUE(get_str_bbox("xy", 0).isEmpty());
  EXPECT_TRUE(get_str_bbox(nullptr).isEmpty());
  // A single character gets no spacing, so 'y' is just its advance of 8 wide.
  const BBox2 c = get_char_bbox('y');
  EXPECT_EQ(c.lim[1].x, 8.f);
  EXPECT_EQ(c.lim[0].y, -12.f);
}

TEST_F(GuiTextTest, AStringOverTwoTexturesIsSentInRunsOfOneTexture)
{
  // 'B' lies on a second texture: "ABAB" is sent as four runs, and the later runs join the batches
  // of the earlier ones, which they do not overlap.
  GuiFontDesc f = box_font("gui/system", 12, 5);
  GuiFontGlyph onSecond = f.glyphs[1];
  // The copy keeps the shape and advance of 'A', so the texture is the one thing that splits the
  // string.
  onSecond.texture = 1;
  f.glyphs.push_back(onSecond);
  f.glyphIndex[int('B')] = 2;
  f.textures.push_back(f.textures[0]);
  load_box_fonts({f});
  start_render(0, 0);
  goto_xy(Point2(10, 50));
  draw_str("ABAB");
  EXPECT_EQ(get_pen().x, 10 + 4 * 7.f);
  ASSERT_EQ(get_batch_count(), 2);
  const BatchInfo a = get_batch_info(0), b = get_batch_info(1);
  EXPECT_LE(a.texture, -2);
  EXPECT_LE(b.texture, -2);
  EXPECT_NE(a.texture, b.texture);
  // The current texture code is that of the last run, the 'B', although that run went into a batch
  // begun earlier.
  EXPECT_EQ(get_texture_code(), b.texture);
  // Two glyphs of two faces on each texture.
  EXPECT_EQ(a.faces, 4);
  EXPECT_EQ(b.faces, 4);
  EXPECT_EQ(a.blend, 1);
  EXPECT_EQ(b.blend, 1);
  end_render();
}

TEST_F(GuiTextTest, StringsOfMoreThan2048GlyphsAreSentInPieces)
{
  // Narrow glyphs so that 5000 of them stay on the screen in rows.
  GuiFontDesc f = box_font("gui/system", 2, 1);
  // With an advance of 0 the pen stays put and the glyphs lie on top of each other, so none of
  // them is culled and the face count can be exact.
  f.glyphs[1].advance = 0;
  load_box_fonts({f});
  start_render(0, 0);
  const std::string text(5000, 'A');
  goto_xy(Point2(10, 10));
  draw_str(text.c_str());
  int faces = 0;
  for (int i = 0; i < get_batch_count(); i++)
    faces += get_batch_info(i).faces;
  EXPECT_EQ(faces, 10000);
  // 5000 glyphs in pieces of at most 2048 are 2048 + 2048 + 904, hence at least three batches.
  EXPECT_GE(get_batch_count(), 3);
  end_render();
}

TEST_F(GuiTextTest, ATrueTypeFontDrawsWhereItsAdvancesSay)
{
  GuiFontDesc f;
  std::string error;
  // The test needs this font file on the machine; without it the assertion stops here and prints
  // the error text.
  ASSERT_TRUE(make_truetype_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20, "gui/system", f, error)) << error;
  load_box_fonts({f});
  const GuiFontGlyph &h = f.glyphs[f.glyphIndex[int('H')]];
  set_font(0, 0);
  // The spacing is 0, so two glyphs measure exactly two advances.
  EXPECT_EQ(get_str_bbox("HH").lim[1].x, float(2 * h.advance));
  EXPECT_EQ(get_font_cell_size(0).y, float(f.ascent));
  const std::vector<uint32_t> px = draw_frame([&] {
    set_color(E3DCOLOR(0xFFFFFFFFu));
    goto_xy(Point2(50, 100));
    draw_str("H");
  });
  // Whole pixels: every pixel of the glyph's middle row shows its own texel, and nothing lies beside it.
  const int left = 50 + f.biasX + h.x0, top = 100 + f.biasY + h.y0, row = (h.y1 - h.y0) / 2;
  const GuiFontTexels &t = f.textures[0];
  // Turns texture coordinates back into whole texels; the added half keeps a float result such as
  // 6.9999 from being cut down to 6.
  const int tx = int(h.tu0 * float(t.width) + 0.5f), ty = int(h.tv0 * float(t.height) + 0.5f);
  for (int i = 0; i < h.x1 - h.x0; i++)
  {
    const uint32_t v = t.texels[size_t(ty + row) * size_t(t.width) + size_t(tx + i)];
    // White text on black shows the texel value as grey: multiplying by 0x010101 copies it into
    // all three channels, so 0x80 becomes 0x808080.
    EXPECT_PRED2(near_rgb, at(px, left + i, top + row), v * 0x010101u) << i;
  }
  EXPECT_PRED2(near_rgb, at(px, left - 1, top + row), 0x000000u);
  EXPECT_PRED2(near_rgb, at(px, left + h.x1 - h.x0, top + row), 0x000000u);
}

TEST_F(GuiTextTest, ATrueTypeFontCarriesAWhiteBlockThatBoxesDrawWith)
{
  GuiFontDesc f;
  std::string error;
  ASSERT_TRUE(make_truetype_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14, "gui/system", f, error)) << error;
  const GuiFontTexels &t = f.textures[0];
  EXPECT_TRUE(has_gui_font_white_block(t));
  // No glyph reaches into the block or the texel of space around it.
  constexpr int end = GUI_FONT_WHITE_BLOCK_AT + GUI_FONT_WHITE_BLOCK_SIZE;
  for (const GuiFontGlyph &g : f.glyphs)
    if (g.texture == 0)
    {
      // Being clear of the block along one axis is enough, hence the "or".
      EXPECT_TRUE(g.tu0 * float(t.width) >= end + 1 || g.tv0 * float(t.height) >= end + 1);
    }
  load_box_fonts({f});
  int batches = 0;
  const std::vector<uint32_t> px = draw_frame([&] {
    render_box(40, 40, 100, 70, E3DCOLOR(0xFF336699u), E3DCOLOR(0xFFCCAA11u), 1);
    set_color(E3DCOLOR(0xFFFFFFFFu));
    goto_xy(Point2(45, 60));
    draw_str("HH");
    render_rect(200, 40, 230, 70); // after the text, beside it: joins the first batch
    // Counted inside the drawing callback, while the frame is still being built. The box and the
    // later rectangle share one batch and the text has the other.
    batches = get_batch_count();
  });
  EXPECT_EQ(batches, 2);
  EXPECT_PRED2(near_rgb, at(px, 90, 65), 0x336699u);
  EXPECT_PRED2(near_rgb, at(px, 40, 40), 0xCCAA11u);
  // Right and bottom edges are exclusive: the border's last pixel is (99, 69), and x = 100 is
  // already background.
  EXPECT_PRED2(near_rgb, at(px, 99, 69), 0xCCAA11u);
  EXPECT_PRED2(near_rgb, at(px, 100, 69), 0x000000u);
  EXPECT_PRED2(near_rgb, at(px, 215, 55), 0xFFFFFFu);
}
