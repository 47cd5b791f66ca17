// A frame of boxes, text and pictures read back from the headless device and compared with what the
// batches recorded: colours at area centres, glyph and box edges on whole pixels, mirrored pictures,
// and a frame of half the logical size scaled to the device.
#include "guiDevice.h"

#include <3d/mvu_drv3dTex.h>
#include <guiBase/mvu_guiPictures.h>
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>

using namespace StdGuiRender;

namespace
{
class GuiPixelsTest : public GuiDevice
{
protected:
  void SetUp() override
  {
    GuiDevice::SetUp();
    // Two texels: red on the left, blue on the right.
    TexImage32 *image = alloc_image32(2, 1, main_allocator);
    const uint8_t texels[8] = {0, 0, 255, 255, 255, 0, 0, 255};
    std::copy_n(texels, 8, image->pixels());
    tex = Driver3d::create_tex(image, 0, 0, 0, 1, "gui/two.dds");
    main_allocator->free(image);
    ASSERT_TRUE(tex) << Driver3d::get_last_error();
    texId = texmgr_add_texture("gui/two.dds", tex);
    load_box_fonts({box_font("gui/system", 14, 10)});
  }
  void TearDown() override
  {
    close_gui_pictures();
    texmgr_evict(texId);
    tex->destroy();
    GuiDevice::TearDown();
  }
  BaseTexture *tex = nullptr;
  TextureId texId = -1;
};
} // namespace

TEST_F(GuiPixelsTest, BoxesTextAndPicturesLandOnWholePixels)
{
  std::vector<BatchInfo> batches;
  const std::vector<uint32_t> f = draw_frame([&] {
    render_box(10, 10, 60, 40, E3DCOLOR(0xFFFF0000u), E3DCOLOR(0xFF00FF00u), 2);
    set_color(E3DCOLOR(0xFFFFFFFFu));
    goto_xy(Point2(100, 40));
    draw_str("A");
    TextureId t = -1;
    Point2 c[4];
    const int pic = find_gui_picture("gui/two.dds", t, c);
    set_texture(t);
    render_rect_tc(200, 10, 240, 30, c[0], c[2]);
    render_rect_tc(300, 10, 260, 30, c[0], c[2]); // right to left: mirrored
    release_gui_picture(pic);
    for (int i = 0; i < get_batch_count(); i++)
      batches.push_back(get_batch_info(i));
  });
  // The box drawn with the font's white block shares the text's batch; the picture has its own.
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_LE(batches[0].texture, -2);
  EXPECT_EQ(batches[0].blend, 1);
  EXPECT_EQ(batches[0].faces, 10 + 2);
  EXPECT_EQ(batches[1].texture, texId);

  EXPECT_PRED2(near_rgb, at(f, 35, 25), 0xFF0000u); // fill
  EXPECT_PRED2(near_rgb, at(f, 10, 10), 0x00FF00u); // frame corner
  EXPECT_PRED2(near_rgb, at(f, 11, 25), 0x00FF00u);
  EXPECT_PRED2(near_rgb, at(f, 12, 25), 0xFF0000u);
  EXPECT_PRED2(near_rgb, at(f, 59, 39), 0x00FF00u);
  EXPECT_PRED2(near_rgb, at(f, 60, 39), 0x000000u);
  EXPECT_PRED2(near_rgb, at(f, 9, 10), 0x000000u);
  // The glyph: x 100..109, rows 26..39.
  EXPECT_PRED2(near_rgb, at(f, 100, 26), 0xFFFFFFu);
  EXPECT_PRED2(near_rgb, at(f, 109, 39), 0xFFFFFFu);
  EXPECT_PRED2(near_rgb, at(f, 99, 30), 0x000000u);
  EXPECT_PRED2(near_rgb, at(f, 110, 30), 0x000000u);
  EXPECT_PRED2(near_rgb, at(f, 105, 25), 0x000000u);
  EXPECT_PRED2(near_rgb, at(f, 105, 40), 0x000000u);
  // The picture and its mirror.
  EXPECT_PRED2(near_rgb, at(f, 210, 20), 0xFF0000u);
  EXPECT_PRED2(near_rgb, at(f, 230, 20), 0x0000FFu);
  EXPECT_PRED2(near_rgb, at(f, 270, 20), 0x0000FFu);
  EXPECT_PRED2(near_rgb, at(f, 290, 20), 0xFF0000u);
}

TEST_F(GuiPixelsTest, TextureAxesRunFromTheCallersFirstCorner)
{
  // The red-blue texture by an origin and u and v axes; a rectangle given right to left mirrors it.
  const struct
  {
    const char *name;
    float x0, x1;
    Point2 origin, du;
    uint32_t left, right;
  } cases[] = {
    {"left to right", 20, 60, Point2(0, 0), Point2(1, 0), 0xFF0000u, 0x0000FFu},
    {"right to left", 60, 20, Point2(0, 0), Point2(1, 0), 0x0000FFu, 0xFF0000u},
    {"a reversed u axis", 20, 60, Point2(1, 0), Point2(-1, 0), 0x0000FFu, 0xFF0000u},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<uint32_t> f = draw_frame([&] {
      set_texture(texId);
      render_rect_t(c.x0, 10, c.x1, 30, c.origin, c.du, Point2(0, 1));
    });
    EXPECT_PRED2(near_rgb, at(f, 30, 20), c.left);
    EXPECT_PRED2(near_rgb, at(f, 50, 20), c.right);
    EXPECT_PRED2(near_rgb, at(f, 60, 20), 0x000000u);
  }
}

TEST_F(GuiPixelsTest, PlainGeometryTakesTheFontWhiteBlockOnlyWhereItLooksTheSame)
{
  GuiFontDesc noBlock = box_font("fonts/noblock", 14, 10);
  noBlock.textures[0].texels[5] = 0; // texel (1, 1)
  load_box_fonts({noBlock});
  const int plain = -1;
  const struct
  {
    const char *name;
    int font; // 0: the font with the white block, 1: without
    E3DCOLOR color;
    bool forceOpaque; // blending switched off over a translucent colour
    bool onFont;
    uint32_t pixel; // on black
  } cases[] = {
    {"opaque", 0, E3DCOLOR(0xFF20C040u), false, true, 0x20C040u},
    {"translucent", 0, E3DCOLOR(0x80FF0000u), false, true, 0x800000u},
    {"unblended on purpose", 0, E3DCOLOR(0x80FF0000u), true, false, 0xFF0000u},
    {"a font without the block", 1, E3DCOLOR(0xFF20C040u), false, false, 0x20C040u},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    BatchInfo batch{};
    int count = 0;
    const std::vector<uint32_t> f = draw_frame([&] {
      set_font(c.font, 0);
      set_color(c.color);
      if (c.forceOpaque)
        set_alpha_blend(false);
      render_rect(20, 20, 60, 50);
      count = get_batch_count();
      if (count)
        batch = get_batch_info(0);
      EXPECT_EQ(get_texture_code(), plain); // the renderer's own state is untouched
    });
    ASSERT_EQ(count, 1);
    EXPECT_EQ(batch.texture <= -2, c.onFont);
    if (!c.onFont)
    {
      EXPECT_EQ(batch.texture, plain);
    }
    EXPECT_PRED2(near_rgb, at(f, 40, 35), c.pixel);
    EXPECT_PRED2(near_rgb, at(f, 20, 20), c.pixel);
    EXPECT_PRED2(near_rgb, at(f, 59, 49), c.pixel);
    EXPECT_PRED2(near_rgb, at(f, 60, 35), 0x000000u);
  }
}

TEST_F(GuiPixelsTest, TextOverItsBoxDrawsInOneCallInCallOrder)
{
  // Box, text over it, a second box over the text: three batches of one state, one draw call.
  int batches = 0, calls = 0;
  const std::vector<uint32_t> f = draw_frame([&] {
    render_box(10, 10, 60, 40, E3DCOLOR(0xFFFF0000u), E3DCOLOR(0xFF00FF00u), 2);
    set_color(E3DCOLOR(0xFFFFFFFFu));
    goto_xy(Point2(20, 35));
    draw_str("A");
    set_color(E3DCOLOR(0xFF0000FFu));
    render_rect(25, 25, 40, 45);
    batches = get_batch_count();
    const int before = Driver3d::get_draw_stats().calls;
    flush_cache();
    calls = Driver3d::get_draw_stats().calls - before;
  });
  EXPECT_EQ(batches, 3);
  EXPECT_EQ(calls, 1);
  // The glyph covers x 20..29, rows 21..34; the blue box 25..39, 25..44 lies over both.
  EXPECT_PRED2(near_rgb, at(f, 15, 15), 0xFF0000u);
  EXPECT_PRED2(near_rgb, at(f, 22, 23), 0xFFFFFFu);
  EXPECT_PRED2(near_rgb, at(f, 27, 30), 0x0000FFu);
  EXPECT_PRED2(near_rgb, at(f, 35, 42), 0x0000FFu);
  EXPECT_PRED2(near_rgb, at(f, 50, 20), 0xFF0000u);
}

TEST_F(GuiPixelsTest, AHalfSizeFrameIsScaledToTheDevice)
{
  std::vector<uint32_t> f;
  {
    Driver3d::beginscene();
    Driver3d::setview(0, 0, width, height, 0, 1);
    Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(0u), 1, 0);
    start_render(width / 2, height / 2);
    set_color(E3DCOLOR(0xFF0000FFu));
    render_rect(10, 10, 20, 20);
    BBox2 vp;
    vp.lim[0] = Point2(30, 10);
    vp.lim[1] = Point2(40, 20);
    set_viewport(vp);
    set_color(E3DCOLOR(0xFF00FF00u));
    render_rect(0, 0, 100, 100); // clipped to the viewport
    restore_viewport();
    end_render();
    Driver3d::endscene();
    int w = 0, h = 0;
    f = read_back_frame(w, h);
  }
  // The half-pixel offset is half a logical pixel: one device pixel at scale 2.
  EXPECT_PRED2(near_rgb, at(f, 19, 19), 0x0000FFu);
  EXPECT_PRED2(near_rgb, at(f, 38, 38), 0x0000FFu);
  EXPECT_PRED2(near_rgb, at(f, 39, 30), 0x000000u);
  EXPECT_PRED2(near_rgb, at(f, 18, 30), 0x000000u);
  EXPECT_PRED2(near_rgb, at(f, 60, 20), 0x00FF00u);
  EXPECT_PRED2(near_rgb, at(f, 79, 39), 0x00FF00u);
  EXPECT_PRED2(near_rgb, at(f, 59, 30), 0x000000u);
  EXPECT_PRED2(near_rgb, at(f, 80, 30), 0x000000u);
  EXPECT_PRED2(near_rgb, at(f, 70, 40), 0x000000u); // the device viewport ends at 40
}

// Index lists of every length reach the buffer with the batch's earlier vertices added: quads of
// several colours after a rectangle of the same batch, drawn in lists of 1, 3 and 5 quads.
TEST_F(GuiPixelsTest, TrianglesOfAnyIndexCountLandWhereTheirVerticesAre)
{
  const uint32_t colours[5] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u, 0x00FFFFu};
  for (int quads : {1, 3, 5})
  {
    SCOPED_TRACE(quads);
    std::vector<GuiVertex> v;
    std::vector<int> idx;
    for (int k = 0; k < quads; k++)
    {
      const float l = 20 + 30 * float(k), r = l + 20;
      const E3DCOLOR c(0xFF000000u | colours[k]);
      v.insert(v.end(), {{l, 40, c, 0, 0}, {l, 60, c, 0, 0}, {r, 60, c, 0, 0}, {r, 40, c, 0, 0}});
      for (int i : {0, 2, 1, 2, 0, 3})
        idx.push_back(4 * k + i);
    }
    int batches = 0;
    const std::vector<uint32_t> f = draw_frame([&] {
      set_color(E3DCOLOR(0xFFFFFFFFu));
      render_rect(0, 0, 10, 10);
      render_faces(v.data(), int(v.size()), idx.data(), int(idx.size() / 3));
      batches = get_batch_count();
    });
    EXPECT_EQ(batches, 1);
    EXPECT_PRED2(near_rgb, at(f, 5, 5), 0xFFFFFFu);
    for (int k = 0; k < quads; k++)
      EXPECT_PRED2(near_rgb, at(f, 30 + 30 * k, 50), colours[k]) << "quad " << k;
    EXPECT_PRED2(near_rgb, at(f, 30 + 30 * quads, 50), 0x000000u);
  }
}
