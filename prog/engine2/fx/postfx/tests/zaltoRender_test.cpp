// The Zalto pipeline's frame: the passes each mode runs and the pictures they make.
#include "postFxDevice.h"

#include "../postFx_local.h"

#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_motionBlurFx.h>
#include <fx/mvu_postFx.h>
#include <fx/mvu_zaltoPostFx.h>

namespace
{
constexpr int W = 64, H = 32;

class ZaltoFrameTest : public PostFxDeviceTest
{
protected:
  void TearDown() override
  {
    fx.reset();
    postfx_hdr_mode = 0;
    frame_view_tm = TMatrix::IDENT;
    PostFxDeviceTest::TearDown();
  }
  ZaltoPostFx &make(const DataBlock &blk, int mode, const DataBlock &hdr = DataBlock())
  {
    fx.reset();
    postfx_hdr_mode = mode;
    fx = std::make_unique<ZaltoPostFx>(blk, hdr, W, H);
    return *fx;
  }
  // Draw calls of one frame with the given time step.
  int frame(const Target &src, const Target &dst, float dt)
  {
    fx->elapsedTime = dt;
    const int before = Driver3d::get_draw_stats().calls;
    fx->render(src.tex, src.id, dst.tex, dst.id);
    return Driver3d::get_draw_stats().calls - before;
  }
  static void clearDepth(float z)
  {
    RenderTarget saved;
    Driver3d::get_render_target(saved);
    Driver3d::set_backbuf_render_target();
    Driver3d::clearview(Driver3d::CLEAR_ZBUFFER, E3DCOLOR(), z, 0);
    Driver3d::restore_render_target(saved);
  }
  static uint32_t grey(int v) { return 0xFF000000u | uint32_t(v) * 0x010101u; }
  // Glow, light shafts and adaptation out of the way.
  static DataBlock plain()
  {
    DataBlock blk;
    blk.setReal("darkThreshold", 1);
    blk.setReal("volfogMul", 0);
    return blk;
  }

  std::unique_ptr<ZaltoPostFx> fx;
};
} // namespace

TEST_F(ZaltoFrameTest, SimpleModeIsTheColourMatrix)
{
  DataBlock blk;
  blk.addBlock("colorMatrix")->setReal("hue", 120);
  make(blk, 0);
  const Target src = target(W, H, 0xFFFF0000), dst = target(W, H, 0xFF000000);
  EXPECT_EQ(frame(src, dst, 0.01f), 1); // the combine alone
  EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), 0x00FF00u);
  EXPECT_RGB(pixel(fx->prevFrameTex.tex, 0.5f, 0.5f), 0xFF0000u); // kept for the next frame
  EXPECT_EQ(fx->elapsedTime, 0);

  // The script matrices: pre acts first, post last.
  fx->preColorMatrix = make_brightness_color_matrix({0.5f, 0.5f, 0.5f});
  fx->postColorMatrix = make_blend_to_color_matrix({0, 0, 1}, 0.5f);
  frame(src, dst, 0.01f);
  EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), 0x004080u);
}

TEST_F(ZaltoFrameTest, FrameBlendMixesInThePreviousFrame)
{
  const struct
  {
    float k, dt;
    int expectedRed; // of 255, the previous frame's share
  } cases[] = {{2, 1, 64}, {2, 0.1f, 128}, {0, 1, 128}};
  for (const auto &c : cases)
  {
    for (int mode : {0, 1})
    {
      make(plain(), mode).motionBlurFrameK = c.k;
      fx->setUseAdaptation(false);
      const Target red = target(W, H, 0xFFFF0000), blue = target(W, H, 0xFF0000FF), dst = target(W, H, 0xFF000000);
      frame(red, dst, c.dt); // the first frame blends with itself
      EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), 0xFF0000u);
      const int draws = frame(blue, dst, c.dt);
      EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), uint32_t(c.expectedRed) << 16 | uint32_t(255 - c.expectedRed)) << c.k << " " << c.dt;
      if (mode == 0)
      {
        EXPECT_EQ(draws, 2);
      }
    }
  }
}

TEST_F(ZaltoFrameTest, FullModePassSequence)
{
  TMatrix behind = TMatrix::IDENT; // half a turn about the vertical: the sun behind the camera
  behind.col[0] = Point3(-1, 0, 0);
  behind.col[2] = Point3(0, 0, -1);
  const struct
  {
    const char *what;
    void (*setup)(DataBlock &blk, DataBlock &hdr);
    bool sunBehind;
    int draws;
  } cases[] = {
    // bright pass, two blurs, sky plane, sky mask, two radial blurs, combine, four downsamples, adaptation
    {"defaults", [](DataBlock &, DataBlock &) {}, false, 13},
    {"no adaptation", [](DataBlock &, DataBlock &hdr) { hdr.setBool("useAdaptation", false); }, false, 8},
    {"sun behind", [](DataBlock &, DataBlock &) {}, true, 9},
    {"better glow", [](DataBlock &blk, DataBlock &) { blk.setBool("useBetterGlow", true); }, false, 15},
    {"two rays", [](DataBlock &blk, DataBlock &) { blk.addBlock("starGlow")->setInt("numRays", 2); }, false, 18},
    {"afterglow", [](DataBlock &blk, DataBlock &) { blk.setReal("afterGlowFadeSpeed", 0.001f); }, false, 14},
    {"faded out", [](DataBlock &blk, DataBlock &) { blk.setReal("afterGlowFadeSpeed", 255); }, false, 13},
  };
  const Target src = target(W, H, 0xFF808080), dst = target(W, H, 0xFF000000);
  for (const auto &c : cases)
  {
    DataBlock blk, hdr;
    c.setup(blk, hdr);
    make(blk, 1, hdr);
    frame_view_tm = c.sunBehind ? behind : TMatrix::IDENT;
    EXPECT_EQ(frame(src, dst, 1), c.draws) << c.what;
    Color4 fog;
    ASSERT_TRUE(fx->combine.material->getColor4Variable(get_shader_variable_id("volfogScale"), fog));
    const float amount = c.sunBehind ? 0 : (0.70710677f - cosf(70 * 0.017453292f)) / (1 - cosf(70 * 0.017453292f));
    EXPECT_NEAR(fog.a, amount, 1e-5f) << c.what;
    EXPECT_NEAR(fog.r, amount, 1e-5f) << c.what;
  }
  // A tiny fade still takes 1/255 a frame.
  float power = 0;
  DataBlock blk;
  blk.setReal("afterGlowFadeSpeed", 0.001f);
  make(blk, 1);
  frame(src, dst, 1);
  ASSERT_TRUE(fx->afterglow.material->getRealVariable(get_shader_variable_id("power"), power));
  EXPECT_FLOAT_EQ(power, -1.f / 255);
}

TEST_F(ZaltoFrameTest, BrightPartsGlow)
{
  DataBlock blk;
  blk.setReal("volfogMul", 0);
  blk.setReal("darkCurve", 1);
  DataBlock hdr;
  hdr.setBool("useAdaptation", false);
  make(blk, 1, hdr);
  // 0.6 lies 0.1 above the threshold 0.5: a fifth of the way to 1, halved by the dark multiplier.
  const Target src = target(W, H, grey(153)), dst = target(W, H, 0xFF000000);
  frame(src, dst, 0.01f);
  EXPECT_RGB(pixel(fx->glowTex.tex, 0.5f, 0.5f), 0x1A1A1Au);
  EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), 0xB3B3B3u);
  const Target dark = target(W, H, grey(100));
  frame(dark, dst, 0.01f);
  EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), 0x646464u);
  fx->showAlpha = true; // the picture's alpha as grey
  frame(dark, dst, 0.01f);
  EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), 0xFFFFFFu);
}

TEST_F(ZaltoFrameTest, StarRaysGrowFromTheAlphaChannel)
{
  DataBlock blk = plain();
  blk.addBlock("starGlow")->setInt("numRays", 1);
  DataBlock hdr;
  hdr.setBool("useAdaptation", false);
  make(blk, 1, hdr);
  const Target dst = target(W, H, 0xFF000000);
  // Alpha above "alphaThreshold" (0.9) marks a source: the ray adds its colour once more.
  const struct
  {
    uint32_t src, expected;
  } cases[] = {{0xFF505050, 0xA0A0A0}, {0x80505050, 0x505050}};
  TextureId id;
  BaseTexture *src = make_postfx_target("zalto@alphaSource", W, H, 0xF6, id); // with an alpha channel
  for (const auto &c : cases)
  {
    Driver3d::set_render_target(0, src, 0, false);
    Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(c.src >> 16 & 0xFF, c.src >> 8 & 0xFF, c.src & 0xFF, c.src >> 24), 1, 0);
    frame({src, id}, dst, 0.01f);
    EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), c.expected) << std::hex << c.src;
  }
  fx.reset(); // its passes hold the source
  texmgr_release_target(src, id);
}

TEST_F(ZaltoFrameTest, SkyPlaneMarksWhereTheSceneLeftTheSky)
{
  DataBlock blk = plain();
  blk.setBool("useRawSkyMask", true);
  blk.setReal("volfogMul", 1);
  make(blk, 1);
  const Target src = target(W, H, 0xFF808080), dst = target(W, H, 0xFF000000);
  for (float depth : {1.f, 0.5f})
  {
    clearDepth(depth);
    frame(src, dst, 0.01f);
    EXPECT_RGB(pixel(fx->skyTex.tex, 0.5f, 0.5f), depth == 1 ? 0xFFFFFFu : 0u) << depth;
  }

  // The shafts: the bright sky blurred towards the sun and added; the glow itself scaled away.
  DataBlock shafts;
  shafts.setReal("darkCurve", 1);
  shafts.setReal("glowPower", 0);
  DataBlock hdr;
  hdr.setBool("useAdaptation", false);
  make(shafts, 1, hdr);
  const Target bright = target(W, H, grey(204));
  for (float depth : {1.f, 0.5f})
  {
    clearDepth(depth);
    frame(bright, dst, 0.01f);
    const int v = int(pixel(dst.tex, 0.5f, 0.5f) & 0xFF);
    if (depth == 1)
    {
      EXPECT_GT(v, 204 + 5);
    }
    else
    {
      EXPECT_NEAR(v, 204, 2);
    }
  }
}

TEST_F(ZaltoFrameTest, EyeAdaptationBringsTheFrameToTheTarget)
{
  DataBlock hdr;
  hdr.setReal("adaptationMultiplier", 0.45f);
  hdr.setReal("adaptationTimeNormToHigh", 0.1f); // falls within one second
  make(plain(), 1, hdr);
  const Target src = target(W, H, grey(230)), dst = target(W, H, 0xFF000000);
  frame(src, dst, 1);
  EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), 0xE6E6E6u); // the neutral start
  frame(src, dst, 1);
  EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), 0x737373u); // halved: 0.9 brought to 0.45
  frame(src, dst, 1);
  EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), 0x737373u);

  // Rising takes "adaptationTimeHighToNorm" (5 s): a fifth of the way in one second.
  const Target darker = target(W, H, grey(115));
  frame(darker, dst, 1); // the multiplier measured on the darker picture moves up
  frame(darker, dst, 1);
  const int v = int(pixel(dst.tex, 0.5f, 0.5f) & 0xFF);
  EXPECT_GT(v, 58);
  EXPECT_LT(v, 115);
}

TEST_F(ZaltoFrameTest, CameraMotionBlurBlendsTheBlurredCopy)
{
  make(plain(), 1).motionBlurStrength = 1;
  fx->setUseAdaptation(false);
  const Target src = halves(0xFFFF0000, 0xFF0000FF, "zalto@halves");
  const Target scene = target(W, H, 0xFF000000), dst = target(W, H, 0xFF000000);
  Driver3d::stretch_rect(src.tex, scene.tex, nullptr, nullptr);
  EXPECT_EQ(frame(scene, dst, 0.01f), 8 + 3);
  EXPECT_RGB(pixel(dst.tex, 0.1f, 0.5f), 0xFF0000u); // no motion: the copy is the picture
  fx->motionBlurVector = Point3(0.5f, 0, 0);
  frame(scene, dst, 0.01f);
  const uint32_t mixed = pixel(dst.tex, 0.4f, 0.5f);
  EXPECT_GT(mixed & 0xFF, 0x20u); // blue smeared over the red half
  EXPECT_GT(mixed >> 16, 0x20u);
}
