// The Zalto pipeline's settings: the colour matrix, the glow kernel, the star rays and what each mode
// creates.
#include "postFxDevice.h"

#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_postFx.h>
#include <fx/mvu_zaltoPostFx.h>

namespace
{
// Gives each test a device from the base fixture and a way to build a pipeline in a chosen mode.
// The mode is the global postfx_hdr_mode, so it outlives a test unless it is put back.
class ZaltoTest : public PostFxDeviceTest
{
protected:
  void TearDown() override
  {
    // Without this, a later test that builds a pipeline without setting the mode would inherit the
    // last one used here. The pipelines are locals of the test bodies, so they are already
    // destroyed at this point.
    postfx_hdr_mode = 0;
    PostFxDeviceTest::TearDown();
  }
  std::unique_ptr<ZaltoPostFx> make(const DataBlock &blk, int mode, const DataBlock &hdr = DataBlock())
  {
    // Must come before the construction, because the constructor reads the global once to choose
    // between simple and full mode.
    postfx_hdr_mode = mode;
    return std::make_unique<ZaltoPostFx>(blk, hdr, 64, 32);
  }
  static Color4 var(PostFxRenderer &p, const char *name)
  {
    Color4 c;
    // A failed lookup is reported with the variable's name and the test carries on, so one missing
    // variable does not hide the others.
    EXPECT_TRUE(p.material->getColor4Variable(get_shader_variable_id(name), c)) << name;
    return c;
  }
};

Point3 apply(const TMatrix &m, const Point3 &c) { return m * c; }
} // namespace

TEST_F(ZaltoTest, DefaultColourMatrixIsTheIdentity)
{
  DataBlock blk;
  auto fx = make(blk, 0);
  // Column 3 is the translation, so this also proves that contrast and brightness add no offset by
  // default.
  for (int c = 0; c < 4; c++)
    for (int r = 0; r < 3; r++)
      EXPECT_NEAR(fx->colorMatrix.col[c][r], TMatrix::IDENT.col[c][r], 1e-6f) << c << r;
  EXPECT_TRUE(fx->simpleMode);
  // With no sun keys the constructor passes angles of 90 and 45 degrees: x = cos 90 * cos 45 = 0,
  // y = sin 45 and z = sin 90 * cos 45.
  EXPECT_NEAR(fx->settings.sunDir.x, 0, 1e-6f);
  EXPECT_NEAR(fx->settings.sunDir.y, 0.70710677f, 1e-6f);
  EXPECT_NEAR(fx->settings.sunDir.z, 0.70710677f, 1e-6f);
}

TEST_F(ZaltoTest, ColourMatrixComposesHueSaturationContrastBrightness)
{
  // Each case sets one key and leaves the others at their defaults, so just one of the four
  // matrices differs from the identity.
  const struct
  {
    const char *key;
    float value;
    Point3 in, out;
  } cases[] = {
    {"hue", 120, {1, 0, 0}, {0, 1, 0}},                     // a third of a turn: red becomes green
    {"saturation", 0, {1, 0, 0}, {0.299f, 0.299f, 0.299f}}, // grey by the luminance weights
    {"contrast", 200, {0.75f, 0.5f, 0.25f}, {1, 0.5f, 0}},  // around the pivot 0.5
    {"brightness", 50, {1, 0.5f, 0}, {0.5f, 0.25f, 0}},
  };
  for (const auto &c : cases)
  {
    DataBlock blk;
    blk.addBlock("colorMatrix")->setReal(c.key, c.value);
    auto fx = make(blk, 0);
    const Point3 out = apply(fx->colorMatrix, c.in);
    for (int i = 0; i < 3; i++)
      EXPECT_NEAR(out[i], c.out[i], 1e-5f) << c.key << " " << i;
  }
  DataBlock blk;
  // A byte of 51 is 51 / 255 = 0.2, and the default brightness of 100 percent leaves it unchanged.
  blk.addBlock("colorMatrix")->setColor("brightnessColor", E3DCOLOR(255, 0, 51));
  auto fx = make(blk, 0);
  EXPECT_NEAR(apply(fx->colorMatrix, Point3(1, 1, 1)).z, 0.2f, 1e-6f);
  EXPECT_EQ(apply(fx->colorMatrix, Point3(1, 1, 1)).y, 0);
}

TEST_F(ZaltoTest, SimpleModeMakesOnlyTheFrameTargetAndKeepsAdaptationOff)
{
  DataBlock blk, hdr;
  // The block asks for adaptation, but simple mode has to win both here and in the later setter
  // call.
  hdr.setBool("useAdaptation", true);
  auto fx = make(blk, 0, hdr);
  EXPECT_NE(texmgr_find("postfx@prevFrameTex"), BAD_TEXTUREID);
  for (const char *name : {"postfx@lowresA", "postfx@glowTex", "postfx@downsample0", "postfx@curAdaptTex"})
    EXPECT_EQ(texmgr_find(name), BAD_TEXTUREID) << name;
  EXPECT_FALSE(fx->glowCurve.isReady());
  fx->setUseAdaptation(true);
  EXPECT_FALSE(fx->useAdaptation);
  // Runs the destructor, after which the target's name must no longer be found.
  fx.reset();
  EXPECT_EQ(texmgr_find("postfx@prevFrameTex"), BAD_TEXTUREID);
}

TEST_F(ZaltoTest, FullModeMakesEveryTargetAndReadsTheHdrBlock)
{
  DataBlock blk, hdr;
  hdr.setReal("adaptationMultiplier", 0.4f);
  hdr.addBlock("fake")->setReal("adaptationMax", 3);
  // A size that is neither square nor the default 256 x 256, so swapped or ignored dimensions show
  // up.
  blk.addIPoint2("lowRes", IPoint2{128, 64});
  auto fx = make(blk, 1, hdr);
  EXPECT_FALSE(fx->simpleMode);
  EXPECT_TRUE(fx->useAdaptation);
  EXPECT_FLOAT_EQ(fx->settings.targetBrightness, 0.4f);
  EXPECT_FLOAT_EQ(fx->settings.adaptMax, 3);
  // The key is absent from the block, so the default must survive beside the given maximum.
  EXPECT_FLOAT_EQ(fx->settings.adaptMin, 0.3f);
  TextureInfo info;
  ASSERT_TRUE(static_cast<Tex *>(fx->glowTex.tex)->getinfo(&info, 0));
  EXPECT_EQ(info.width, 128);
  EXPECT_EQ(info.height, 64);
  // Each step divides one side by 16, in turn width, height, width, height, down to a single
  // texel.
  const int sizes[5][2] = {{256, 256}, {16, 256}, {16, 16}, {1, 16}, {1, 1}};
  for (int i = 0; i < 5; i++)
  {
    ASSERT_TRUE(static_cast<Tex *>(fx->downsample[i].tex)->getinfo(&info, 0));
    EXPECT_EQ(info.width, sizes[i][0]) << i;
    EXPECT_EQ(info.height, sizes[i][1]) << i;
  }
  EXPECT_NE(texmgr_find("postfx@lastAdaptTex"), BAD_TEXTUREID);
  // There is no starGlow block, hence no rays and no need for their bright pass.
  EXPECT_FALSE(fx->starCurve.isReady());
  fx->setUseAdaptation(false);
  EXPECT_FALSE(fx->useAdaptation);
}

TEST_F(ZaltoTest, GlowKernelWeightsAndOffsets)
{
  DataBlock blk;
  blk.setReal("glowFadeK", 0); // flat: four equal kernel values, an eighth each
  blk.setReal("glowPower", 0.5f); // powers of 1 or less do not dim the glow
  blk.setReal("glowRadius", 0.2f);
  blk.setReal("glowAngleU", 0);
  blk.setReal("glowAngleV", 90);
  auto fx = make(blk, 1);
  for (int j = 0; j < 8; j++)
  {
    const std::string w = "weight" + std::to_string(j), tm = "texTm" + std::to_string(j);
    EXPECT_NEAR(var(fx->glowBlurU, w.c_str()).r, 0.125f, 1e-6f) << j;
    // Taps run from -1 to 1, symmetric about the middle, and none lies at 0.
    const float u = (float(j) - 3.5f) / 3.5f;
    const Color4 tu = var(fx->glowBlurU, tm.c_str()), tv = var(fx->glowBlurV, tm.c_str());
    EXPECT_NEAR(tu.b, 0.75f * u * 0.2f, 1e-6f) << j; // along u, scaled by the aspect
    EXPECT_NEAR(tu.a, 0, 1e-6f) << j;
    EXPECT_NEAR(tv.a, -u * 0.2f, 1e-6f) << j; // angle -90 degrees
    EXPECT_NEAR(var(fx->glowBlurU2, tm.c_str()).b, 4 * tu.b, 1e-6f) << j;
  }

  // The default fade: (1 - t) over t = 0 .. 0.75 with an edge of 0.1, normalised to a half each side;
  // power 4 doubles the amplitude.
  DataBlock fade;
  fade.setReal("glowPower", 4);
  fx = make(fade, 1);
  const float k[4] = {1, 0.775f, 0.55f, 0.325f}, sum = 2 * (1 + 0.775f + 0.55f + 0.325f);
  for (int j = 0; j < 8; j++)
    EXPECT_NEAR(var(fx->glowBlurV, ("weight" + std::to_string(j)).c_str()).g, 2 * k[j < 4 ? 3 - j : j - 4] / sum, 1e-6f) << j;
}

TEST_F(ZaltoTest, StarRaysFromTheirBlocks)
{
  DataBlock blk;
  // A negative count is clamped to zero instead of reaching the resize.
  blk.addBlock("starGlow")->setInt("numRays", -3);
  auto fx = make(blk, 1);
  EXPECT_TRUE(fx->rays.empty());
  EXPECT_FALSE(fx->starCurve.isReady());

  DataBlock two;
  DataBlock &star = *two.addBlock("starGlow");
  star.setInt("numRays", 2);
  star.addBlock("defaultRayParams")->setReal("radius", 0.3f);
  DataBlock &ray1 = *star.addBlock("ray01");
  ray1.setReal("angle", 30);
  ray1.setReal("radius", 0.5f); // ignored without useCustom
  DataBlock &ray2 = *star.addBlock("ray02");
  ray2.setBool("useCustom", true);
  ray2.setReal("radius", 0.5f);
  ray2.setColor("color", E3DCOLOR(255, 0, 0));
  // The new pipeline is built before the assignment destroys the old one, so for a moment both
  // hold targets made under the same names.
  fx = make(two, 1);
  ASSERT_EQ(fx->rays.size(), 2u);
  EXPECT_TRUE(fx->starCurve.isReady());
  EXPECT_FLOAT_EQ(fx->rays[0]->radius, 0.3f);
  EXPECT_FLOAT_EQ(fx->rays[0]->angle, 30);
  EXPECT_FLOAT_EQ(fx->rays[1]->radius, 0.5f);
  // The add pass carries the ray colour: no green or blue for the red ray.
  const Color4 w = var(fx->rays[1]->add, "weight0");
  // Tap 0 uses the outermost kernel value: 0.25 out of a sum of 2.5, halved for the two sides,
  // gives 0.05.
  EXPECT_GT(w.r, 0);
  EXPECT_EQ(w.g, 0);
  EXPECT_EQ(w.a, 0);
  EXPECT_FLOAT_EQ(var(fx->rays[1]->blur, "weight3").r, 0.125f);
  // Tap 7 lies at u = 1, so the add pass reaches the full radius: the quarter spread of the blur
  // pass times 4.
  EXPECT_NEAR(var(fx->rays[0]->add, "texTm7").b, 0.75f * 0.25f * 4 * 0.3f * cosf(-30 * 0.017453292f), 1e-6f);
}
