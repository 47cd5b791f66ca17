// Full-screen passes of demo classes on the headless device.
#include "postFxDevice.h"

#include <shaders/mvu_postFxRenderer.h>
#include <testing/mvu_testing.h>
#include <workCycle/mvu_workCycle.h>

TEST_F(PostFxDeviceTest, ThePassCoversTheTargetWithTheClassesPicture)
{
  const Target src = halves(0xFFFF0000, 0xFF0000FF, "src");
  const Target dst = target(64, 32, 0xFF000000);
  PostFxRenderer r;
  r.init("color_post_fx");
  ASSERT_TRUE(r.material);
  r.material->setTextureVariable(get_shader_variable_id("tex"), src.id);
  // The last two components add half a pixel of the 64 x 32 target to the 0.5 offset: 0.5 / 64 =
  // 0.0078 across and 0.5 / 32 = 0.0156 down.
  r.material->setColor4Variable(get_shader_variable_id("texsz_consts"), Color4{0.5f, -0.5f, 0.5f + 0.5f / 64, 0.5f + 0.5f / 32});
  for (bool wireframe : {false, true})
  {
    debug_wireframe = wireframe;
    Driver3d::set_render_target(0, dst.tex, 0, false);
    // Cleared in each round, so the wireframe round cannot pass on the picture left by the solid
    // one.
    Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(0, 0, 0, 255), 1.f, 0);
    r.render();
    EXPECT_RGB(pixel(dst.tex, 0.25f, 0.5f), 0xFF0000u) << wireframe; // drawn solid, inside too
    EXPECT_RGB(pixel(dst.tex, 0.75f, 0.5f), 0x0000FFu) << wireframe;
  }
  // The flag is global and not part of the renderer, so r.clear() is no substitute for resetting
  // it.
  debug_wireframe = false;
  r.clear();
  EXPECT_FALSE(r.material);
  r.render(); // nothing to draw
}

TEST_F(PostFxDeviceTest, AMissingClassIsFatal)
{
  PostFxRenderer r;
  // Matching only the end leaves room for text placed before the message.
  EXPECT_THAT(mvu::fatal_text_of([&] { r.init("no_such_class", ""); }), ::testing::EndsWith("can't create ShaderMaterial for 'no_such_class'"));
}
