// The renderer's frame, viewport stack, states and primitives on the headless device: logical size
// and scale, the fatal frame errors, clipping and culling, texture selection and blending, and the
// clip-space conversion with its half-pixel offset.
#include "guiDevice.h"
#include "../guiRender_local.h"

#include <shaders/mvu_shaders.h>

#include <string.h>

using namespace StdGuiRender;

namespace
{
// Keeps the sides as given, neither sorted nor checked, so tests can pass reversed, empty or NaN
// boxes on purpose.
BBox2 box(float l, float t, float r, float b)
{
  BBox2 x;
  x.lim[0] = Point2(l, t);
  x.lim[1] = Point2(r, b);
  return x;
}
void expect_box(const BBox2 &b, float l, float t, float r, float bottom)
{
  EXPECT_FLOAT_EQ(b.lim[0].x, l);
  EXPECT_FLOAT_EQ(b.lim[0].y, t);
  EXPECT_FLOAT_EQ(b.lim[1].x, r);
  EXPECT_FLOAT_EQ(b.lim[1].y, bottom);
}

// Adds no set-up of its own: a test that draws opens and closes its own frame, with every pushed
// viewport popped before end_render().
class GuiRendererTest : public GuiDevice
{
};
} // namespace

TEST_F(GuiRendererTest, LogicalSizeAndScaleFollowTheFrame)
{
  const struct
  {
    // A zero takes the device's size on that axis alone: {320, 0} gives a logical width of 320
    // with scale width / 320, and the full height with scale 1.
    int w, h;
  } cases[] = {{0, 0}, {640, 480}, {320, 0}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.w);
    start_render(c.w, c.h);
    const float lw = c.w ? float(c.w) : float(width), lh = c.h ? float(c.h) : float(height);
    EXPECT_EQ(screen_width(), lw);
    EXPECT_EQ(screen_height(), lh);
    EXPECT_FLOAT_EQ(get_scale()->x, float(width) / lw);
    EXPECT_FLOAT_EQ(get_scale()->y, float(height) / lh);
    expect_box(*get_viewport(), 0, 0, lw, lh);
    end_render();
  }
  // Asked after the last frame, whose logical width was 320: the device width does not follow the
  // logical size.
  EXPECT_EQ(device_width(), float(width));
}

TEST_F(GuiRendererTest, FramesDoNotNestAndPushesMustBePopped)
{
  start_render(0, 0);
  // The refused call leaves the first frame open, which the viewport push below relies on.
  EXPECT_EQ(fatal_message([] { start_render(0, 0); }),
    "you must call StdGuiRender::end_render() before new StdGuiRender::start_render()!");
  set_viewport(box(10, 10, 20, 20));
  EXPECT_EQ(fatal_message([] { end_render(); }), "set_viewport/restore_viewport mismatch! left 1 viewports in the stack!");
  // The stack still holds both entries: pop one and close the frame properly.
  EXPECT_TRUE(restore_viewport());
  end_render();
  EXPECT_FALSE(is_render_started());
}

TEST_F(GuiRendererTest, ViewportsClipAgainstTheCurrentOne)
{
  start_render(0, 0);
  // The bottom entry is the screen itself and cannot be popped, so false here means that nothing
  // was removed.
  EXPECT_FALSE(restore_viewport()); // only the screen is left

  set_viewport(box(100, 50, 10, 5)); // sorted before clipping
  expect_box(*get_viewport(), 10, 5, 100, 50);
  // The result is the intersection with 10, 5..100, 50: left max(10, 50) = 50, top max(5, 0) = 5,
  // right min(100, 500) = 100, bottom min(50, 30) = 30.
  set_viewport(box(50, 0, 500, 30));
  expect_box(*get_viewport(), 50, 5, 100, 30);
  set_viewport(box(200, 200, 300, 300)); // outside: empty
  expect_box(*get_viewport(), 0, 0, 0, 0);
  set_viewport(box(0, 0, 1000, 1000)); // nested in an empty one stays empty
  expect_box(*get_viewport(), 0, 0, 0, 0);
  render_rect(0, 0, 1000, 1000);
  EXPECT_EQ(get_batch_count(), 0); // nothing is drawn into an empty viewport
  // Four viewports were pushed: three pops lead back to the first one, and the fourth leaves just
  // the screen, as end_render() requires.
  for (int i = 0; i < 3; i++)
    EXPECT_TRUE(restore_viewport());
  expect_box(*get_viewport(), 10, 5, 100, 50);
  EXPECT_TRUE(restore_viewport());
  end_render();
}

TEST_F(GuiRendererTest, TheSameViewportDrawsNothingEarly)
{
  start_render(0, 0);
  render_rect(0, 0, 10, 10);
  set_viewport(box(0, 0, float(width), float(height)));
  EXPECT_EQ(get_batch_count(), 1);
  // The equal viewport was still pushed as an entry of its own, so it needs its pop, and that pop
  // draws nothing early either.
  EXPECT_TRUE(restore_viewport());
  EXPECT_EQ(get_batch_count(), 1);
  set_viewport(box(0, 0, 5, 5)); // a real change draws what is pending
  EXPECT_EQ(get_batch_count(), 0);
  EXPECT_TRUE(restore_viewport());
  end_render();
}

TEST_F(GuiRendererTest, RenderFacesConvertsToClipSpaceOfTheViewport)
{
  start_render(0, 0);
  set_viewport(box(100, 40, 300, 140));
  // With a viewport 200 wide and 100 high, x becomes (x - 0.5 - 100) / 200 * 2 - 1, so 100.5 gives
  // -1, 200.5 gives 0 and 300.5 gives 1. The y axis is flipped: 40.5 at the top gives 1 and 140.5
  // at the bottom gives -1.
  GuiVertex v[3] = {{100.5f, 40.5f, E3DCOLOR(0u), 0, 0}, {300.5f, 140.5f, E3DCOLOR(0u), 0, 0}, {200.5f, 90.5f, E3DCOLOR(0u), 0, 0}};
  const int idx[3] = {0, 1, 2};
  // The conversion is written into the caller's array, so the same vertices must not be passed a
  // second time as pixel positions.
  render_faces(v, 3, idx, 1);
  EXPECT_FLOAT_EQ(v[0].x, -1);
  EXPECT_FLOAT_EQ(v[0].y, 1);
  EXPECT_FLOAT_EQ(v[1].x, 1);
  EXPECT_FLOAT_EQ(v[1].y, -1);
  EXPECT_FLOAT_EQ(v[2].x, 0);
  EXPECT_FLOAT_EQ(v[2].y, 0);
  restore_viewport();
  end_render();
}

TEST_F(GuiRendererTest, RectanglesSortCullAndDeselectTheTexture)
{
  const TextureId tex = texmgr_add("gui_renderer_test_tex");
  start_render(0, 0);
  set_texture(tex);
  set_viewport(box(0, 0, 50, 50));
  render_rect(100, 100, 200, 200); // culled: the texture stays
  EXPECT_EQ(get_texture_code(), tex);
  // The corners come in reverse order. Sorted they are 10, 5..40, 30, inside the viewport, so one
  // quad of two faces is drawn without the texture.
  render_rect(40, 30, 10, 5);
  EXPECT_EQ(get_texture_code(), -1);
  ASSERT_EQ(get_batch_count(), 1);
  EXPECT_EQ(get_batch_info(0).texture, -1);
  EXPECT_EQ(get_batch_info(0).faces, 2);
  restore_viewport();
  end_render();
}

TEST_F(GuiRendererTest, AFrameCullsEachStripAndDeselectsTheTextureOnceOneIsDrawn)
{
  const TextureId tex = texmgr_add("gui_renderer_frame_tex");
  start_render(0, 0);
  set_viewport(box(0, 0, 50, 50));
  const struct
  {
    const char *name;
    float x0, y0, x1, y1;
    // Each visible strip is a quad of two faces. With the top at y -100 three strips remain, 6
    // faces; with the bottom at y 100 as well just the left and right ones remain, 4 faces.
    int faces;
  } frames[] = {{"all outside", 100, 100, 200, 200, 0}, {"top strip outside", 10, -100, 40, 30, 6},
    {"only the sides", 10, -100, 40, 100, 4}, {"all inside", 10, 10, 40, 40, 8}};
  for (const auto &c : frames)
  {
    SCOPED_TRACE(c.name);
    flush_cache();
    // Selected again for each case, because a frame that draws at least one strip leaves no
    // texture selected.
    set_texture(tex);
    render_frame(c.x0, c.y0, c.x1, c.y1, 2);
    // Summed over all batches, so the check does not depend on how the strips are spread among
    // them.
    int faces = 0;
    for (int i = 0; i < get_batch_count(); i++)
      faces += get_batch_info(i).faces;
    EXPECT_EQ(faces, c.faces);
    EXPECT_EQ(get_texture_code(), c.faces ? -1 : tex);
  }
  restore_viewport();
  end_render();
  set_texture(-1);
}

TEST(GuiClipMap, FourSidesAtOnceEqualEachSideConverted)
{
  const BBox2 viewports[] = {box(0, 0, 1024, 768), box(100, 40, 300, 140), box(-3.25f, 7.5f, 613.7f, 411.1f), box(0, 0, 1, 1)};
  // Fractions, huge and tiny values make a different order of rounding show up in the last bits.
  const float values[] = {0, 0.5f, 1, -1, 17.3f, 100.5f, 333.3333f, -2048.75f, 1e7f, 3e-30f, 767.99994f};
  for (const BBox2 &vp : viewports)
  {
    const guirender::ClipMap clip(vp);
    for (float a : values)
      for (float b : values)
      {
        SCOPED_TRACE(testing::Message() << a << " " << b);
        float cl, ct, cr, cb;
        // The order is left, top, right, bottom. Passing a, b, b, a sends both values through the
        // x and the y conversion, and also yields reversed boxes whenever a is greater than b.
        clip.sides(a, b, b, a, cl, ct, cr, cb);
        const float each[4] = {clip.x(a), clip.y(b), clip.x(b), clip.y(a)}, once[4] = {cl, ct, cr, cb};
        // A comparison of bytes is stricter than one of floats: it also tells -0 from 0.
        EXPECT_EQ(memcmp(each, once, sizeof(each)), 0); // to the last bit
        float packed[4];
        clip.sides(guirender::box_sides(box(a, b, b, a)), packed[0], packed[1], packed[2], packed[3]);
        EXPECT_EQ(memcmp(each, packed, sizeof(each)), 0); // the box in one register, the same
      }
  }
}

TEST(GuiViewportTouch, ABoxInOneRegisterTouchesAsItsFourSidesDo)
{
  const BBox2 vp = box(10, 20, 110, 220);
  const float nan = __builtin_nanf(""), inf = __builtin_inff();
  // Boxes that meet the viewport at just a corner, miss it by 0.01, are infinite, reversed or hold
  // a NaN. Any ordered comparison with NaN is false, so a test written the other way round would
  // answer differently; both forms have to agree on these too.
  const BBox2 boxes[] = {box(0, 0, 10, 20), box(110, 220, 120, 230), box(0, 0, 9.99f, 100), box(50, 220.01f, 60, 300),
    box(-inf, -inf, inf, inf), box(nan, 30, 40, 50), box(20, 30, 40, nan), box(40, 30, 20, 25), box(0, 0, 0, 0)};
  for (const BBox2 &b : boxes)
  {
    SCOPED_TRACE(testing::Message() << b.lim[0].x << " " << b.lim[0].y << " " << b.lim[1].x << " " << b.lim[1].y);
    EXPECT_EQ(guirender::touches(vp, guirender::box_sides(b)), guirender::touches(vp, b.lim[0].x, b.lim[0].y, b.lim[1].x, b.lim[1].y));
  }
}

TEST_F(GuiRendererTest, LinesFramesAndBoxes)
{
  start_render(0, 0);
  const struct
  {
    const char *name;
    float x0, y0, x1, y1, t;
    int faces;
  } lines[] = {{"zero thickness", 0, 0, 100, 0, 0, 0}, {"horizontal", 0, 0, 100, 0, 2, 2}, {"vertical", 5, 0, 5, 100, 2, 2},
    {"slanted", 0, 0, 100, 100, 2, 2}};
  for (const auto &c : lines)
  {
    SCOPED_TRACE(c.name);
    // The check below reads batch 0, which would otherwise still hold the line of the case before.
    flush_cache();
    draw_line(c.x0, c.y0, c.x1, c.y1, c.t);
    // A line of no thickness opens no batch, so there is no batch 0 to ask about.
    EXPECT_EQ(get_batch_count() ? get_batch_info(0).faces : 0, c.faces);
  }
  flush_cache();
  render_box(0, 0, 100, 100, E3DCOLOR(0xFF00FF00u), E3DCOLOR(0xFFFF0000u), 0); // fill only
  EXPECT_EQ(get_batch_info(0).faces, 2);
  flush_cache();
  // Two strips of 2 px use up the whole 4 px side, leaving no inside to fill: four strips of two
  // faces make 8.
  render_box(0, 0, 4, 4, E3DCOLOR(0xFF00FF00u), E3DCOLOR(0xFFFF0000u), 2); // frame only
  EXPECT_EQ(get_color(), E3DCOLOR(0xFFFF0000u));
  int faces = 0;
  for (int i = 0; i < get_batch_count(); i++)
    faces += get_batch_info(i).faces;
  EXPECT_EQ(faces, 8);
  end_render();
}

TEST_F(GuiRendererTest, BlendingFollowsColourAlphaAndTextureAlpha)
{
  set_texture(-1);
  set_color(E3DCOLOR(0x80FFFFFFu));
  EXPECT_TRUE(get_alpha_blend());
  // The texture is still -1, so the colour's alpha decides alone: 0x80 turns blending on, 0xFF
  // turns it off.
  set_color(E3DCOLOR(0xFFFFFFFFu));
  EXPECT_FALSE(get_alpha_blend());

  BaseTexture *alpha = Driver3d::create_tex(nullptr, 4, 4, TEXCF_ALPHA8, 1, "gui_alpha_tex");
  BaseTexture *opaque = Driver3d::create_tex(nullptr, 4, 4, 0, 1, "gui_opaque_tex");
  ASSERT_TRUE(alpha && opaque);
  const TextureId alphaId = texmgr_add_texture("gui_alpha_tex", alpha), opaqueId = texmgr_add_texture("gui_opaque_tex", opaque);
  // The colour is still the opaque one set above, so the switch to blending can come from the
  // texture alone.
  set_texture(alphaId);
  EXPECT_TRUE(get_alpha_blend()); // an opaque colour with a texture that has alpha
  set_texture(opaqueId);
  EXPECT_FALSE(get_alpha_blend());
  // The order matters: deselect first, then drop the ids, then destroy the textures, so that
  // neither the selection nor an id is left naming a destroyed texture.
  set_texture(-1);
  texmgr_evict(alphaId);
  texmgr_evict(opaqueId);
  alpha->destroy();
  opaque->destroy();
}

TEST_F(GuiRendererTest, AMissingGuiShaderIsFatal)
{
  EXPECT_EQ(fatal_message([] { set_shader("no_such_gui_shader"); }), "StdGuiRender - shader 'no_such_gui_shader' not found!");
}
