// The post-effect chain: which blocks it reads, the HDR mode, the order and targets of the effects,
// and a frame of the world renderer through it.
#include "postFxDevice.h"

#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_colorCurveFx.h>
#include <fx/mvu_ldrGlow.h>
#include <fx/mvu_motionBlurFx.h>
#include <fx/mvu_oldTv.h>
#include <fx/mvu_postFx.h>
#include <fx/mvu_zaltoPostFx.h>
#include <shaders/mvu_shaders.h>
#include <testing/mvu_testing.h>

namespace
{
class PostFxChainTest : public PostFxDeviceTest
{
protected:
  void SetUp() override
  {
    PostFxDeviceTest::SetUp();
    Driver3d::set_backbuf_render_target();
    ASSERT_TRUE(Driver3d::get_target_size(screenW, screenH));
  }
  void TearDown() override
  {
    fx.reset();
    postfx_hdr_mode = 0;
    PostFxDeviceTest::TearDown();
  }
  PostFx &make(const DataBlock &defaults, const DataBlock &override, const HdrSettings &hdr = HdrSettings())
  {
    fx.reset();
    fx = std::make_unique<PostFx>(&defaults, &override, &hdr);
    return *fx;
  }
  static int hdr_mode_global()
  {
    int v = -1;
    EXPECT_TRUE(get_shader_global_int(get_shader_variable_id("hdr_mode"), v));
    return v;
  }
  int render(const Target *src, const Target *dst)
  {
    const int before = Driver3d::get_draw_stats().calls;
    fx->render(src ? src->tex : nullptr, src ? src->id : BAD_TEXTUREID, dst ? dst->tex : nullptr,
      dst ? dst->id : BAD_TEXTUREID, false);
    return Driver3d::get_draw_stats().calls - before;
  }
  // The centre of the back buffer.
  uint32_t backBuffer()
  {
    if (!readBack.tex)
      readBack = target(screenW, screenH, 0xFF000000);
    EXPECT_TRUE(Driver3d::stretch_rect(nullptr, readBack.tex, nullptr, nullptr));
    return pixel(readBack.tex, 0.5f, 0.5f);
  }
  void fillBackBuffer(uint32_t argb)
  {
    Driver3d::set_backbuf_render_target();
    Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF, 255), 1, 0);
  }
  static DataBlock gray_curve()
  {
    DataBlock blk;
    DataBlock &curve = *blk.addBlock("postfx");
    curve.setBool("enabled", true);
    curve.addBlock("normal")->setPoint3("gray_color", Point3(255, 128, 0)); // a tint: red stays, green halves
    return blk;
  }

  std::unique_ptr<PostFx> fx;
  Target readBack{nullptr, BAD_TEXTUREID};
  int screenW = 0, screenH = 0;
};
} // namespace

TEST_F(PostFxChainTest, HdrModeIsDecidedAndPublished)
{
  const struct
  {
    bool fromBlock;
    const char *given, *inBlock;
    int mode;
  } cases[] = {
    {false, "none", "fake", 0}, {false, "fake", nullptr, 1}, {false, "FAKE", nullptr, 1}, {false, "None", nullptr, 0},
    {true, "fake", "none", 0}, {true, "none", "Fake", 1}, {true, "none", nullptr, 0},
  };
  for (const auto &c : cases)
  {
    DataBlock defaults, override;
    if (c.inBlock)
      defaults.addBlock("hdr")->setStr("mode", c.inBlock);
    HdrSettings hdr;
    hdr.modeFromBlock = c.fromBlock;
    hdr.mode = c.given;
    make(defaults, override, hdr);
    EXPECT_EQ(postfx_hdr_mode, c.mode) << c.given;
    EXPECT_EQ(hdr_mode_global(), c.mode) << c.given;
    ASSERT_EQ(fx->zalto != nullptr, c.mode == 1) << c.given; // "fake" runs the pipeline without "use"
    if (fx->zalto)
    {
      EXPECT_FALSE(fx->zalto->simpleMode);
      EXPECT_TRUE(fx->getUseAdaptation());
      fx->setUseAdaptation(false);
      EXPECT_FALSE(fx->getUseAdaptation());
    }
  }
  // A device without separate alpha blending (or pixel shaders 2.0) runs "fake" as "none".
  DriverDesc &desc = *Driver3d::get_driver_desc();
  const uint32_t caps2 = desc.caps2;
  desc.caps2 &= ~uint32_t(DDCAPS2_SEPARATE_ALPHA);
  HdrSettings fake;
  fake.mode = "fake";
  make(DataBlock(), DataBlock(), fake);
  desc.caps2 = caps2;
  EXPECT_EQ(postfx_hdr_mode, 0);
  EXPECT_EQ(hdr_mode_global(), 0);
  EXPECT_FALSE(fx->zalto);

  DataBlock defaults;
  defaults.addBlock("hdr")->setStr("mode", "fake");
  make(defaults, DataBlock());
  EXPECT_EQ(postfx_hdr_mode, 0);
  EXPECT_STREQ(fx->defaultsBlk.getBlockByNameEx("hdr")->getStr("mode", "?"), "fake"); // the stored blocks stay as given
}

TEST_F(PostFxChainTest, BadHdrModesAreFatal)
{
  for (const char *mode : {"bogus", ""})
  {
    HdrSettings hdr;
    hdr.mode = mode;
    DataBlock none;
    EXPECT_THAT(mvu::fatal_text_of([&] { make(none, none, hdr); }), testing::HasSubstr("Invalid hdr mode.")) << mode;
  }
  DataBlock settings;
  settings.addBlock("graphics")->setStr("useHdr", "");
  EXPECT_EQ(hdr_settings_from(settings).mode, ""); // an empty setting stays empty, and so is refused
  EXPECT_EQ(hdr_settings_from(DataBlock()).mode, "none");
  EXPECT_FALSE(hdr_settings_from(DataBlock()).modeFromBlock);
}

TEST_F(PostFxChainTest, GameParamsBlocksWinOverTheLevel)
{
  DataBlock level, gameParams;
  for (DataBlock *b : {&level, &gameParams})
  {
    DataBlock &mb = *b->addBlock("motionBlur");
    mb.setBool("enabled", true);
    mb.setReal("plane_z", b == &level ? 3 : 7);
  }
  DataBlock &curve = *level.addBlock("postfx");
  curve.setBool("enabled", true);
  curve.setReal("fade_speed", 2);
  level.addBlock("ldr_glow")->setBool("enabled", true);
  level.addBlock("ZaltoPostFx")->setBool("use", true);
  gameParams.addBlock("ZaltoPostFx"); // present without "use": the level's block is not read

  make(level, gameParams);
  ASSERT_TRUE(fx->motionBlur);
  EXPECT_FLOAT_EQ(fx->motionBlur->plane_z, 7);
  ASSERT_TRUE(fx->colorCurve);
  EXPECT_FLOAT_EQ(fx->colorCurve->fadeSpeed, 2);
  EXPECT_TRUE(fx->ldrGlowEnabled);
  EXPECT_TRUE(LdrGlow::is_initialized());
  EXPECT_FALSE(fx->zalto);
  EXPECT_FALSE(fx->oldTv);
  EXPECT_EQ(fx->screenWidth, screenW);
  EXPECT_EQ(fx->screenHeight, screenH);
}

TEST_F(PostFxChainTest, InitRebuildsAfterLevelDataAndDeviceReset)
{
  DataBlock none;
  make(none, none);
  EXPECT_FALSE(fx->colorCurve);
  BaseTexture *temp = fx->getTempTarget();
  ASSERT_TRUE(temp);
  EXPECT_EQ(fx->getTempTarget(), temp);
  EXPECT_NE(texmgr_find("postfx@temp"), BAD_TEXTUREID);

  DataBlock pofx = gray_curve();
  fx->init(&pofx, nullptr, nullptr); // the level's "POFX" data
  ASSERT_TRUE(fx->colorCurve);
  EXPECT_FALSE(fx->tempTex);
  EXPECT_EQ(texmgr_find("postfx@temp"), BAD_TEXTUREID);
  fx->colorCurve->setCustomPreset(Point3(), Point3(), Point3(), 0, true);

  fx->init(nullptr, nullptr, nullptr); // after a device reset: the same blocks, the effects afresh
  ASSERT_TRUE(fx->colorCurve);
  EXPECT_EQ(fx->colorCurve->curGray, Point3(1, 128.f / 255, 0));

  fx->update(0.25f);
  fx->close();
  EXPECT_FALSE(fx->colorCurve);
}

TEST_F(PostFxChainTest, WithoutEffectsTheChainIsACopy)
{
  DataBlock none;
  make(none, none);
  const Target src = target(64, 32, 0xFF336699), dst = target(64, 32, 0xFF000000);
  EXPECT_EQ(render(&src, &dst), 0);
  EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), 0x336699u);
  EXPECT_EQ(render(&src, &src), 0);
  EXPECT_RGB(pixel(src.tex, 0.5f, 0.5f), 0x336699u);
  EXPECT_FALSE(fx->tempTex);
}

TEST_F(PostFxChainTest, ZaltoRunsAloneUntilTheOldTvTurnsOn)
{
  DataBlock blk = gray_curve();
  DataBlock &zalto = *blk.addBlock("ZaltoPostFx");
  zalto.setBool("use", true);
  zalto.addBlock("colorMatrix")->setReal("hue", 120);
  blk.addBlock("oldTv")->setBool("enabled", true); // tvScale and filmScale 0: inactive
  make(DataBlock(), blk);
  ASSERT_TRUE(fx->zalto && fx->colorCurve && fx->oldTv);
  EXPECT_TRUE(fx->zalto->simpleMode);

  const Target src = target(screenW, screenH, 0xFFFF0000), dst = target(screenW, screenH, 0xFF000000);
  EXPECT_EQ(render(&src, &dst), 1); // the combine: no colour curve
  EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), 0x00FF00u);
  EXPECT_FALSE(fx->tempTex);
  EXPECT_EQ(render(&src, &src), 1); // in place through the temporary target
  EXPECT_RGB(pixel(src.tex, 0.5f, 0.5f), 0x00FF00u);
  EXPECT_TRUE(fx->tempTex);
  fillBackBuffer(0xFFFF0000); // the scene in the back buffer: the pipeline reads a copy of it
  EXPECT_EQ(render(nullptr, &dst), 1);
  EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), 0x00FF00u);

  fx->oldTv->tvScale = 1; // now the ordinary chain runs instead: the curve, then the old TV
  const Target red = target(screenW, screenH, 0xFFFF0000);
  EXPECT_EQ(render(&red, &dst), 2);
  EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), 0xFF0000u); // the tint keeps red; the TV's textures add nothing
}

TEST_F(PostFxChainTest, EffectsNeverReadTheBackBuffer)
{
  // Each case ends in the back buffer; those that run two effects must pass the picture through a
  // texture between them.
  const struct
  {
    const char *what;
    bool curve, glow, tv;
    int draws;
    uint32_t expected;
  } cases[] = {
    {"curve", true, false, false, 1, 0xFF4000u},
    {"glow and curve", true, true, false, 5, 0xFF4000u},
    {"curve and old TV", true, false, true, 2, 0xFF4000u},
    {"glow and old TV", false, true, true, 5, 0xFF8000u},
  };
  for (const auto &c : cases)
  {
    DataBlock blk = c.curve ? gray_curve() : DataBlock();
    if (c.glow)
    {
      DataBlock &glow = *blk.addBlock("ldr_glow");
      glow.setBool("enabled", true);
      glow.setReal("glow_bright", 0); // adds nothing
    }
    if (c.tv)
    {
      DataBlock &tv = *blk.addBlock("oldTv");
      tv.setBool("enabled", true);
      tv.setReal("tvScale", 1);
    }
    make(DataBlock(), blk);
    const Target scene = target(screenW, screenH, 0xFFFF8000);
    fillBackBuffer(0xFF000000);
    EXPECT_EQ(render(&scene, nullptr), c.draws) << c.what;
    EXPECT_RGB(backBuffer(), c.expected) << c.what;
    // The scene already in the back buffer: taken into the temporary target first.
    fillBackBuffer(0xFFFF8000);
    render(nullptr, nullptr);
    EXPECT_RGB(backBuffer(), c.expected) << c.what;
  }
}

TEST_F(PostFxChainTest, MotionBlurRunsFirstAndInPlaceBeforeTheCurve)
{
  DataBlock blk = gray_curve();
  blk.addBlock("motionBlur")->setBool("enabled", true);
  make(DataBlock(), blk);
  ASSERT_TRUE(fx->motionBlur);
  const Target scene = target(screenW, screenH, 0xFFFF8000), dst = target(screenW, screenH, 0xFF000000);
  // Two pre-blur passes and the copy are filter shaders; the blur, the mix and the curve are passes.
  const int draws = render(&scene, &dst);
  EXPECT_GE(draws, 3);
  EXPECT_RGB(pixel(dst.tex, 0.5f, 0.5f), 0xFF4000u);
  const int noBlur = [&] {
    const int before = Driver3d::get_draw_stats().calls;
    fx->render(scene.tex, scene.id, dst.tex, dst.id, true);
    return Driver3d::get_draw_stats().calls - before;
  }();
  EXPECT_EQ(noBlur, 1);
}

TEST_F(PostFxChainTest, AWorldFrameThroughTheChain)
{
  // As the world renderer does it: GameParams as both blocks, the user's HDR setting, the scene target
  // drawn, then update and render into the back buffer.
  DataBlock gameParams, settings;
  DataBlock &zalto = *gameParams.addBlock("ZaltoPostFx");
  zalto.setBool("use", true);
  DataBlock &cm = *zalto.addBlock("colorMatrix");
  cm.setReal("saturation", 0);
  cm.setReal("brightness", 50);
  settings.addBlock("graphics")->setStr("useHdr", "none");
  const HdrSettings hdr = hdr_settings_from(settings);
  PostFx &chain = make(gameParams, gameParams, hdr);
  ASSERT_TRUE(chain.zalto);

  const Target scene = target(screenW, screenH, 0xFF000000);
  Driver3d::set_render_target(0, scene.tex, 0, true);
  Driver3d::clearview(Driver3d::CLEAR_TARGET | Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 255, 0, 255), 1, 0);
  fillBackBuffer(0xFF0000FF);
  chain.update(0.02f);
  EXPECT_FLOAT_EQ(chain.zalto->elapsedTime, 0.02f);
  chain.renderFrame(scene.tex, scene.id);
  EXPECT_RGB(backBuffer(), 0x4B4B4Bu); // green to its grey 0.587, halved
}

// A frame whose first row is white and the rest dark red, through each effect of the chain, between
// targets and in the back buffer: the last row keeps the colour of the rows above it (no wrap to the
// first row, no shift by a row); effects that do not blur keep every row's own colour.
TEST_F(PostFxChainTest, EveryRowOfAFrameKeepsItsOwnColourThroughTheChain)
{
  struct Case
  {
    const char *what;
    DataBlock blk;
    const char *hdr;
    bool blurs;
    uint32_t firstRow; // when it does not blur
  };
  DataBlock zalto;
  zalto.addBlock("ZaltoPostFx")->setBool("use", true);
  DataBlock glow, blur;
  glow.addBlock("ldr_glow")->setBool("enabled", true);
  blur.addBlock("motionBlur")->setBool("enabled", true);
  const Case cases[] = {{"colour curve", gray_curve(), "none", false, 0xFF8000}, {"zalto", zalto, "none", false, 0xFFFFFF},
    {"zalto with glow", zalto, "fake", true, 0}, {"ldr glow", glow, "none", true, 0}, {"motion blur", blur, "none", true, 0}};
  if (!readBack.tex)
    readBack = target(screenW, screenH, 0xFF000000);
  auto paint_frame = [&](BaseTexture *into) {
    RenderTarget saved;
    Driver3d::get_render_target(saved);
    if (into)
      Driver3d::set_render_target(0, into, 0, false);
    else
      Driver3d::set_backbuf_render_target();
    int x, y, w, h;
    float zn, zf;
    Driver3d::getview(x, y, w, h, zn, zf);
    Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(128, 0, 0, 255), 1, 0);
    Driver3d::setview(0, 0, screenW, 1, zn, zf);
    Driver3d::clearview(Driver3d::CLEAR_TARGET, E3DCOLOR(255, 255, 255, 255), 1, 0);
    Driver3d::setview(x, y, w, h, zn, zf);
    Driver3d::restore_render_target(saved);
  };
  for (const Case &c : cases)
  {
    HdrSettings hdr;
    hdr.mode = c.hdr;
    make(DataBlock(), c.blk, hdr);
    const Target src = target(screenW, screenH, 0xFF000000), dst = target(screenW, screenH, 0xFF000000);
    for (bool backBuffer : {false, true})
    {
      SCOPED_TRACE(testing::Message() << c.what << (backBuffer ? " in the back buffer" : " between targets"));
      paint_frame(backBuffer ? nullptr : src.tex);
      fx->update(0.02f);
      render(backBuffer ? nullptr : &src, backBuffer ? nullptr : &dst);
      BaseTexture *out = dst.tex;
      if (backBuffer)
      {
        ASSERT_TRUE(Driver3d::stretch_rect(nullptr, readBack.tex, nullptr, nullptr));
        out = readBack.tex;
      }
      auto row = [&](int r) { return pixel(out, 0.5f, (float(r) + 0.5f) / float(screenH)); };
      EXPECT_RGB(row(screenH - 1), row(screenH / 2));
      EXPECT_RGB(row(screenH - 2), row(screenH / 2));
      if (!c.blurs)
      {
        EXPECT_RGB(row(0), c.firstRow);
        EXPECT_RGB(row(1), row(screenH / 2));
        EXPECT_RGB(row(screenH - 1), 0x800000u);
      }
    }
  }
}
