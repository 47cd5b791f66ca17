// The LDR glow: its constants and the bright part it adds, into another target or in place.
#include "postFxDevice.h"

#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_ldrGlow.h>
#include <testing/mvu_testing.h>

namespace
{
Color4 color_var(ShaderMaterial *m, const char *name)
{
  Color4 c;
  EXPECT_TRUE(m && m->getColor4Variable(get_shader_variable_id(name), c)) << name;
  return c;
}
} // namespace

TEST_F(PostFxDeviceTest, LdrGlowAddsTheBrightPart)
{
  DataBlock blk;
  LdrGlow::init(blk);
  ASSERT_TRUE(LdrGlow::is_initialized());
  // 0.8 is 0.31 above the threshold 0.5 - 0.01; a fifth of it is added. 0.25 stays below.
  const struct
  {
    uint32_t src, expected;
    bool inPlace;
  } cases[] = {{0xFFCCCCCC, 0xDCDCDC, false}, {0xFFCCCCCC, 0xDCDCDC, true}, {0xFF404040, 0x404040, false}};
  for (const auto &c : cases)
  {
    const Target src = target(64, 32, c.src);
    const Target dst = c.inPlace ? src : target(64, 32, 0xFF0000FF);
    LdrGlow::render(src.tex, src.id, dst.tex);
    EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), c.expected) << c.inPlace;
    EXPECT_RGB(pixel(dst.tex, 0.1f, 0.9f), c.expected) << c.inPlace;
    if (!c.inPlace)
    {
      EXPECT_RGB(pixel(src.tex, 0.5f, 0.5f), c.src & 0xFFFFFF); // the source is left as it was
    }
  }
  EXPECT_EQ(color_var(LdrGlow::glow_material(), "glow_multiplier"), (Color4{0.2f, 0.2f, 0.2f, 0.2f}));
  EXPECT_FLOAT_EQ(color_var(LdrGlow::copy_material(), "blur_intens").r, 0.49f);
  LdrGlow::term();
  EXPECT_FALSE(LdrGlow::is_initialized());
  EXPECT_EQ(texmgr_find("ldrglow@lowresA"), BAD_TEXTUREID);
}

TEST_F(PostFxDeviceTest, LdrGlowTapsFollowTheRadius)
{
  DataBlock blk;
  blk.setReal("glow_radius", 0);
  LdrGlow::init(blk);
  const Target src = target(64, 32, 0xFF808080);
  LdrGlow::render(src.tex, src.id, src.tex);
  const float du = 1.f / 512, dv = 1.f / 256;
  for (const char *tap : {"tex_add1", "tex_add2", "tex_add3", "tex_add4"})
    EXPECT_EQ(color_var(LdrGlow::blur_material(), tap), (Color4{du / 2, dv / 2, 0, 0})) << tap;
  LdrGlow::term();

  blk.setReal("glow_radius", 2);
  LdrGlow::init(blk);
  LdrGlow::render(src.tex, src.id, src.tex);
  const float s = 2 * 1.41421354f; // the second blur's diagonal-length taps are left in the material
  EXPECT_FLOAT_EQ(color_var(LdrGlow::blur_material(), "tex_add1").r, s * du + du / 2);
  EXPECT_FLOAT_EQ(color_var(LdrGlow::blur_material(), "tex_add4").g, -s * dv + dv / 2);
  LdrGlow::term();
}
