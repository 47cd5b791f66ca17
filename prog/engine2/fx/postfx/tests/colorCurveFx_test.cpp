// The colour curve: its shader constants from the settings and the fade, and the picture it draws.
#include "postFxDevice.h"

#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_colorCurveFx.h>

namespace
{
// EXPECT does not stop the test, so a missing variable is reported by name and the check that
// follows still runs.
Color4 color_var(ShaderMaterial &m, const char *name)
{
  Color4 c;
  EXPECT_TRUE(m.getColor4Variable(get_shader_variable_id(name), c)) << name;
  return c;
}
float real_var(ShaderMaterial &m, const char *name)
{
  float v = 0;
  EXPECT_TRUE(m.getRealVariable(get_shader_variable_id(name), v)) << name;
  return v;
}
} // namespace

TEST_F(PostFxDeviceTest, ColourCurveDefaultsReachTheShader)
{
  DataBlock blk;
  ColorCurveFx fx(blk);
  ShaderMaterial &m = *fx.screenMesh.material;
  // White, 255 of 255, becomes 1 for the tint, while saturation and contrast are halved to 0.5.
  // The default centre of 127.5 becomes 0.5, sent as w = 0.25 and as -0.5.
  EXPECT_EQ(color_var(m, "gray_color"), (Color4{1, 1, 1, 1}));
  EXPECT_EQ(color_var(m, "saturation"), (Color4{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(color_var(m, "contrast"), (Color4{0.5f, 0.5f, 0.5f, 0.25f}));
  EXPECT_FLOAT_EQ(real_var(m, "contrast_neg_zero"), -0.5f);
  EXPECT_FLOAT_EQ(fx.fadeSpeed, 10);
}

TEST_F(PostFxDeviceTest, ColourCurvePresetsFadeInAndClamp)
{
  DataBlock blk;
  ColorCurveFx fx(blk);
  ShaderMaterial &m = *fx.screenMesh.material;
  // Values outside 0 to 1 are deliberate: they show that the fade runs on raw numbers and that
  // only the shader constants are clamped.
  fx.setCustomPreset(Point3(-1, 0.5f, 2), Point3(3, 1, 0), Point3(1, 1, 1), 0.5f, false);
  EXPECT_EQ(color_var(m, "gray_color"), (Color4{1, 1, 1, 1})); // nothing sent yet
  // Speed 10 times 0.05 gives k = 0.5, the midpoint between (1, 1, 1) and (-1, 0.5, 2).
  fx.update(0.05f); // half way
  EXPECT_EQ(color_var(m, "gray_color"), (Color4{0, 0.75f, 1, 1})); // (0, 0.75, 1.5) clamped
  fx.update(0.1f); // k = 1: the target
  EXPECT_EQ(color_var(m, "gray_color"), (Color4{0, 0.5f, 1, 1}));
  // Halving (3, 1, 0) gives (1.5, 0.5, 0), and the clamp cuts the first to 1.
  EXPECT_EQ(color_var(m, "saturation"), (Color4{1, 0.5f, 0, 1}));
  fx.setCustomPreset(Point3(1, 1, 1), Point3(1, 1, 1), Point3(2, 2, 2), 0.25f, true);
  // An immediate preset needs no update. Contrast 2 halves to 1, and centre 0.25 to 0.125.
  EXPECT_EQ(color_var(m, "contrast"), (Color4{1, 1, 1, 0.125f}));
  EXPECT_FLOAT_EQ(real_var(m, "contrast_neg_zero"), -0.25f);
}

TEST_F(PostFxDeviceTest, ColourCurveDrawsTintedAndDesaturated)
{
  const Target src = halves(0xFFFF0000, 0xFF00FF00, "src"); // red left, green right
  const Target dst = target(64, 32, 0xFF000000);
  DataBlock blk;
  ColorCurveFx fx(blk);
  fx.render(src.tex, src.id, dst.tex, dst.id);
  EXPECT_RGB(pixel(dst.tex, 0.25f, 0.5f), 0xFF0000u); // the defaults change nothing
  EXPECT_RGB(pixel(dst.tex, 0.75f, 0.5f), 0x00FF00u);

  // No saturation: the grey of red is 0.299; then tinted by (1, 0.5, 0).
  fx.setCustomPreset(Point3(1, 0.5f, 0), Point3(0, 0, 0), Point3(1, 1, 1), 0.5f, true);
  fx.render(src.tex, src.id, dst.tex, dst.id);
  // 0.299 of 255 is about 76, or 0x4C; the green tint halves it to 38, or 0x26, and blue is
  // multiplied by 0.
  EXPECT_RGB(pixel(dst.tex, 0.25f, 0.5f), 0x4C2600u);
}

TEST_F(PostFxDeviceTest, ColourCurveWithoutItsClassCopies)
{
  const Target src = halves(0xFFFF0000, 0xFF00FF00, "src");
  const Target dst = target(8, 1, 0xFF000000);
  DataBlock blk;
  blk.setStr("shader", "");
  ColorCurveFx fx(blk);
  EXPECT_FALSE(fx.screenMesh.material);
  // Checks that the setters called by update cope with a missing material; the fade itself still
  // runs.
  fx.update(0.1f);
  fx.render(src.tex, src.id, dst.tex, dst.id);
  EXPECT_RGB(pixel(dst.tex, 0.1f, 0.5f), 0xFF0000u);
}
