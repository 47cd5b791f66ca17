// The flare effect on the headless device: the sprite in its colour when seen along its axis, the
// cone fade, nothing behind the camera or outside the cone, nothing (and no NaN) with the camera
// inside the camera offset, the reflection stretch, and the batched stage.
#include "fxDrawFixture.h"

#include "commonFxFactories.h"

#include <effectWriter.h>
#include <fx/mvu_commonFx.h>
#include <fx/mvu_effectFactory.h>
#include <fx/mvu_flareFx.h>
#include <shaders/mvu_dynShaderBuf.h>

#include <cmath>
#include <memory>

namespace
{
class FlareFxTest : public FxDevice
{
protected:
  // A flare at (x, y, z) whose Z axis points back at the camera, so the camera sees it along its axis.
  FlareFx make(float x, float y, float z, float size = 0.3f, uint32_t argb = RED)
  {
    FlareFx f;
    f.size = size;
    f.color = E3DCOLOR(argb);
    f.innerAngle = 0.5f;
    f.outerAngle = 1.0f;
    f.texture = white;
    f.tm.col[2] = Point3(0, 0, -1);
    f.tm.col[3] = Point3(x, y, z);
    return f;
  }
};
} // namespace

TEST_F(FlareFxTest, SeenAlongItsAxisTheSpriteHasItsColour)
{
  FlareFx f = make(0.3f, 0.2f, 0.5f);
  FxFrame frame = draw([&] { f.render(FX_STAGE_TRANSPARENT); });
  EXPECT_PRED2(near_rgb, frame.clip(0.3f, 0.2f), 0xFF0000u);
  EXPECT_PRED2(near_rgb, frame.clip(0.3f, 0.45f), 0xFF0000u); // half size 0.3
  EXPECT_PRED2(near_rgb, frame.clip(0.3f, 0.6f), 0u);
  EXPECT_PRED2(near_rgb, frame.clip(-0.5f, 0), 0u);
  // Stages other than 2 and 3 draw nothing.
  frame = draw([&] {
    f.render(FX_STAGE_BEFORE_DRAW);
    f.render(FX_STAGE_OPAQUE);
  });
  EXPECT_PRED2(near_rgb, frame.clip(0.3f, 0.2f), 0u);
}

TEST_F(FlareFxTest, TheColourFadesBetweenTheInnerAndOuterAngle)
{
  FlareFx f = make(0, 0, 0.5f, 0.3f, 0xC8FF6432);
  FxQuad q;
  ASSERT_TRUE(f.buildQuad(q));
  EXPECT_EQ(q.color.u, 0xC8FF6432u);
  EXPECT_FLOAT_EQ(q.sortKey, 0.5f);
  // Turned by 0.75 rad about Y: half-way between 0.5 and 1.0, every byte halved and truncated.
  f.tm.col[2] = Point3(-sinf(0.75f), 0, -cosf(0.75f));
  ASSERT_TRUE(f.buildQuad(q));
  const uint32_t half[4] = {0x32 / 2, 0x64 / 2, 0xFF / 2, 0xC8 / 2};
  for (int k = 0; k < 4; k++)
    EXPECT_NEAR(int(q.color.u >> (8 * k) & 0xFF), int(half[k]), 1) << k;
  // Past the outer angle, and with a zero Z axis (a viewing angle of pi / 2), nothing.
  f.tm.col[2] = Point3(-sinf(1.2f), 0, -cosf(1.2f));
  EXPECT_FALSE(f.buildQuad(q));
  f.tm.col[2] = Point3();
  EXPECT_FALSE(f.buildQuad(q));
  f.outerAngle = 1.6f;
  f.innerAngle = 1.5f;
  ASSERT_TRUE(f.buildQuad(q));
  EXPECT_NEAR(int(q.color.a()), int(0xC8 * (1.6f - 1.5707963f) / 0.1f), 1);
  f.outerAngle = 0; // never drawn
  f.tm.col[2] = Point3(0, 0, -1);
  EXPECT_FALSE(f.buildQuad(q));
}

TEST_F(FlareFxTest, BehindTheCameraNothingIsDrawnAndNoStateChanges)
{
  FlareFx f = make(0, 0, -0.5f);
  f.shader = 2;
  FxInterface::set_blend_mode(0);
  FxFrame frame = draw([&] { f.render(FX_STAGE_TRANSPARENT); });
  EXPECT_EQ(FxInterface::get_current_material(), 0);
  EXPECT_EQ(FxInterface::get_cached_texture(0), BAD_TEXTUREID);
  EXPECT_PRED2(near_rgb, frame.clip(0, 0), 0u);
}

TEST_F(FlareFxTest, WithTheCameraInsideTheOffsetNothingIsDrawn)
{
  FlareFx f = make(0, 0, 0.5f);
  f.cameraOffset = 0.2f; // pulled towards the camera, still in front of it
  FxQuad q;
  ASSERT_TRUE(f.buildQuad(q));
  EXPECT_FLOAT_EQ(q.pos.z, 0.3f);
  for (float offset : {0.5f, 1.0f})
  {
    f.cameraOffset = offset;
    EXPECT_FALSE(f.buildQuad(q)) << offset;
    FxFrame frame = draw([&] { f.render(FX_STAGE_TRANSPARENT); });
    EXPECT_PRED2(near_rgb, frame.clip(0, 0), 0u) << offset;
  }
  // The camera exactly at the flare, without an offset.
  f = make(0, 0, 0.5f);
  frame_camera_itm.col[3] = Point3(0, 0, 0.5f);
  EXPECT_FALSE(f.buildQuad(q));
}

TEST_F(FlareFxTest, TheReflectionStretchAndTheTransformScaleTheSprite)
{
  FlareFx f = make(0, 0, 0.5f, 0.1f);
  f.tm.col[0] = Point3(2, 0, 0);
  FlareFx::quadScaleX = 1.5f;
  FlareFx::quadScaleY = 2.0f;
  FxQuad q;
  ASSERT_TRUE(f.buildQuad(q));
  FlareFx::quadScaleX = FlareFx::quadScaleY = 1;
  EXPECT_FLOAT_EQ(q.axisA.x, 0.3f);
  EXPECT_FLOAT_EQ(q.axisB.y, -0.4f);
}

TEST_F(FlareFxTest, TheBatchedStageAddsToTheCallersBatch)
{
  FlareFx a = make(-0.5f, 0, 0.5f, 0.2f, RED), b = make(0.5f, 0, 0.5f, 0.2f, GREEN);
  b.shader = 1; // another material: the first is drawn on the change
  FxFrame frame = draw([&] {
    FxInterface::start_render();
    a.render(FX_STAGE_BATCHED);
    b.render(FX_STAGE_BATCHED);
    EXPECT_EQ(FxInterface::get_buffer()->getBatchFaces(), 2);
    FxInterface::end_render();
  });
  EXPECT_PRED2(near_rgb, frame.clip(-0.5f, 0), 0xFF0000u);
  EXPECT_PRED2(near_rgb, frame.clip(0.5f, 0), 0x00FF00u);
}

TEST_F(FlareFxTest, ACloneCarriesEveryFieldAndTheTransform)
{
  FlareFxDesc d;
  d.size = 0.25f;
  d.color = GREEN;
  d.cameraOffset = 0.1f;
  const Bytes blob = flare_fx_blob(d);
  std::unique_ptr<BaseEffectObject> proto(find_common_fx_factory("FlareFx")->create());
  proto->loadParamsData(blob.data(), int(blob.size()), nullptr);
  TMatrix tm = TMatrix::IDENT;
  tm.col[2] = Point3(0, 0, -1);
  tm.col[3] = Point3(0, 0, 0.5f);
  proto->setParam(HUID_TM, &tm);
  std::unique_ptr<BaseEffectObject> copy(proto->clone());
  TMatrix out;
  EXPECT_EQ(copy->getParam(HUID_TM, &out), nullptr);
  EXPECT_EQ(out, tm);
  auto *flare = static_cast<FlareFx *>(copy.get());
  EXPECT_EQ(flare->size, 0.25f);
  EXPECT_EQ(flare->color.u, GREEN);
  FxInterface::set_texture(white, 0); // the blob has no texture: keep one bound
  flare->texture = white;
  FxFrame frame = draw([&] { copy->render(FX_STAGE_TRANSPARENT); });
  EXPECT_PRED2(near_rgb, frame.clip(0, 0), 0x00FF00u);
}
