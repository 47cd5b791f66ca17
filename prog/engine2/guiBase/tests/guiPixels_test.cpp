// A frame of boxes, text and pictures read back from the headless device and compared with what the
// batches recorded: colours at area centres, glyph and box edges on whole pixels, a mirrored picture,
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
  // Plain geometry, the font texture and the picture: three batches.
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].texture, -1);
  EXPECT_LE(batches[1].texture, -2);
  EXPECT_EQ(batches[2].texture, texId);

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
