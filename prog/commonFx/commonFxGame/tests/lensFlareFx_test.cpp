// Lens flares: the occlusion sample points, the life cycle, the angle and distance fades, elements
// placed on the line through the light, the visible fraction scaling the colour but not the alpha,
// and, on the headless device, the occlusion query measured a frame or more late and drawn flares.
#include "fxDrawFixture.h"

#include "commonFxFactories.h"
#include "lensFlareFx.h"

#include <effectWriter.h>
#include <fx/mvu_effectFactory.h>

#include <cfloat>
#include <cmath>
#include <memory>

namespace
{
class LensFlareTest : public FxDevice
{
protected:
  // The occlusion points' material is made on this test's shaders; the next test loads its own.
  void TearDown() override
  {
    LensFlareFx::freeClassResources();
    FxDevice::TearDown();
  }
  std::unique_ptr<LensFlareFx> make(const LensFlareFxDesc &d, const Point3 &at)
  {
    const Bytes blob = lens_flare_fx_blob(d);
    std::unique_ptr<LensFlareFx> fx(static_cast<LensFlareFx *>(find_common_fx_factory("LensFlareFx")->create()));
    fx->loadParamsData(blob.data(), int(blob.size()), nullptr);
    fx->shader.texture = white;
    TMatrix tm = TMatrix::IDENT;
    tm.col[3] = at;
    fx->setParam(HUID_EMITTER_TM, &tm);
    fx->update(0);
    return fx;
  }
  static LensFlareElementDesc element(float size, uint32_t argb, float position)
  {
    LensFlareElementDesc e;
    e.size.scale = size;
    e.color = argb;
    e.position = {position, fx_const(1), {}};
    return e;
  }
  // A frame whose depth buffer is cleared to z: the samples at a larger depth are hidden.
  static FxFrame frame(LensFlareFx &fx, float z)
  {
    return draw([&] {
      Driver3d::clearview(Driver3d::CLEAR_ZBUFFER, E3DCOLOR(0, 0, 0, 255), z, 0);
      fx.render(FX_STAGE_TRANSPARENT);
    });
  }
};
} // namespace

TEST(LensFlarePoints, FiveJitteredRingsCoverTheUnitDisk)
{
  Point3 pts[LensFlareFx::OCCLUSION_POINTS];
  LensFlareFx::occlusion_points(pts);
  for (int i = 0; i < 5; i++)
    for (int j = 0; j < 10; j++)
    {
      const Point3 &p = pts[i * 10 + j];
      const float r = p.length();
      EXPECT_GE(r, 0.2f * float(i) - 1e-6f);
      EXPECT_LT(r, 0.2f * float(i + 1));
      EXPECT_EQ(p.z, 0);
      const float turn = atan2f(p.y, p.x) / 6.2831853f * 10;
      EXPECT_NEAR(fmodf(turn + 10, 10), float(j) + 0.5f, 0.51f) << i << " " << j;
    }
}

TEST_F(LensFlareTest, TheLifeCycleNeedsAnEmitterAndRepeatsWithTheOverrun)
{
  LensFlareFxDesc d;
  d.lifeTime = 1;
  d.repeat = true;
  d.repeatDelay = 0.5f;
  d.elements = {element(0.4f, RED, 1)};
  auto fx = make(d, Point3(0, 0, 0.5f));
  EXPECT_EQ(fx->lifeTime, 1);
  fx->update(1.1f);
  EXPECT_NEAR(fx->age, -0.4f, 1e-6f);
  std::unique_ptr<BaseEffectObject> copy(fx->clone());
  auto *c = static_cast<LensFlareFx *>(copy.get());
  EXPECT_EQ(c->query, nullptr);
  EXPECT_NE(c->emitter, fx->emitter);

  auto lone = make(d, Point3());
  lone->setParam(HUID_EMITTER, nullptr);
  lone->lifeTime = LensFlareFx::NOT_STARTED;
  lone->update(0.1f);
  EXPECT_EQ(lone->lifeTime, LensFlareFx::NOT_STARTED);
  d.repeat = false;
  auto once = make(d, Point3());
  once->update(2);
  EXPECT_EQ(once->lifeTime, LensFlareFx::FINISHED);
}

TEST_F(LensFlareTest, AngleAndDistanceFadeTheFlare)
{
  LensFlareFxDesc d;
  d.elements = {element(0.4f, RED, 1)};
  d.fadeAngle = 0;
  EXPECT_FLOAT_EQ(make(d, Point3(0, 0, 1))->cosFadeAngle, 0.999f);
  d.fadeAngle = 90;
  d.fadeStartDist = 100;
  d.maxDist = 200;
  const struct
  {
    Point3 at;
    bool drawn;
    float fade;
  } cases[] = {{{0, 0, 150}, true, 0.5f}, {{0, 0, 50}, true, 1}, {{0, 0, 201}, false, 0}, {{0, 0, -150}, false, 0},
    {{150, 0, -1}, false, 0}};
  for (const auto &c : cases)
  {
    auto fx = make(d, c.at);
    Point3 light;
    float fade = -1;
    EXPECT_EQ(fx->lightFade(light, fade), c.drawn) << c.at.z;
    if (c.drawn)
    {
      EXPECT_FLOAT_EQ(fade, c.fade) << c.at.z;
    }
  }
  d.fadeStartDist = 0; // distance ignored
  auto far = make(d, Point3(0, 0, 1000));
  Point3 light;
  float fade = 0;
  EXPECT_TRUE(far->lightFade(light, fade));
  EXPECT_EQ(fade, 1);
}

TEST_F(LensFlareTest, ElementsSitOnTheLineThroughTheLightAndVisibilityScalesOnlyTheColour)
{
  LensFlareFxDesc d;
  d.elements = {element(0.4f, 0xFFC86432, 1), element(0.2f, GREEN, -1), element(0, BLUE, 0)};
  auto fx = make(d, Point3(0.25f, 0.125f, 0.5f));
  Point3 light;
  float fade = 0;
  ASSERT_TRUE(fx->lightFade(light, fade));
  ASSERT_TRUE(fx->buildQuads(light, fade, 1));
  EXPECT_FLOAT_EQ(fx->quads[0].pos.x, 0.25f); // the identity projection: clip x and y as they are
  EXPECT_FLOAT_EQ(fx->quads[0].pos.y, 0.125f);
  EXPECT_FLOAT_EQ(fx->quads[1].pos.x, -0.25f);
  EXPECT_FLOAT_EQ(fx->quads[1].pos.y, -0.125f);
  EXPECT_EQ(fx->quads[2].sortKey, -FLT_MAX); // no size
  EXPECT_FLOAT_EQ(fx->quads[0].axisA.x, 0.2f);
  EXPECT_EQ(fx->quads[0].color.u, 0xFFC86432u);
  fx->buildQuads(light, fade, 0.5f); // 25 of 50 samples
  EXPECT_EQ(fx->quads[0].color.u, 0xFF643219u);
  EXPECT_FALSE(fx->buildQuads(light, fade, 0));

  // A projection with w = z: a light behind the camera draws no element.
  Matrix44 persp = Matrix44::IDENT;
  persp.m[2][3] = 1;
  persp.m[3][3] = 0;
  Driver3d::settm(Driver3d::TM_PROJ, &persp);
  ASSERT_TRUE(fx->buildQuads(Point3(0.25f, 0, -0.5f), 1, 1));
  EXPECT_EQ(fx->quads[0].sortKey, -FLT_MAX);
  EXPECT_EQ(fx->quads[1].sortKey, -FLT_MAX);
  ASSERT_TRUE(fx->buildQuads(Point3(0.25f, 0, 0.5f), 1, 1));
  EXPECT_FLOAT_EQ(fx->quads[0].pos.x, 0.5f);
}

TEST_F(LensFlareTest, TheQueryMeasuresTheHiddenPartFramesLateAndIsMadeAgainAfterAReset)
{
  LensFlareFxDesc d;
  d.elements = {element(0.4f, RED, 1), element(0.2f, GREEN, -1)};
  auto fx = make(d, Point3(0.25f, 0, 0.5f));
  // In the open: the flare on the light and its mirror image.
  FxFrame f = frame(*fx, 1);
  for (int i = 0; i < 5 && fx->queryFrames != 0; i++)
    f = frame(*fx, 1);
  ASSERT_NE(fx->query, nullptr);
  EXPECT_EQ(fx->visibility, 1);
  EXPECT_PRED2(near_rgb, f.clip(0.35f, 0.1f), 0xFF0000u);
  EXPECT_PRED2(near_rgb, f.clip(-0.25f, 0), 0x00FF00u);
  EXPECT_PRED2(near_rgb, f.clip(0, 0.6f), 0u);

  // Behind something nearer: the stored visibility holds until the new result arrives.
  int frames = 0;
  while (fx->visibility > 0 && frames < 6)
  {
    f = frame(*fx, 0.2f);
    frames++;
  }
  EXPECT_EQ(fx->visibility, 0);
  EXPECT_GE(frames, 1);
  f = frame(*fx, 0.2f);
  EXPECT_PRED2(near_rgb, f.clip(0.35f, 0.1f), 0u);

  fx->beforeDeviceReset();
  EXPECT_EQ(fx->query, nullptr);
  EXPECT_EQ(fx->queryFrames, 0);
  frame(*fx, 1);
  EXPECT_NE(fx->query, nullptr);
}
