// Post-effect settings for scripts: nothing happens without the chain; with the Zalto pipeline the
// camera's speed and turning become the blur vector and strength, and the settings record goes in whole.
#include "postFxDevice.h"

#include <postFxSettings.h>

#include <bindSquirrel/mvu_sqBind.h>
#include <sqplus/mvu_sqplus.h>
#include <dataBlock/mvu_dataBlock.h>
#include <fx/mvu_postFx.h>
#include <fx/mvu_zaltoPostFx.h>

#include <math.h>
#include <memory>

namespace
{
// Builds a PostFx chain on the test device, publishes it through the global post_fx, calls the
// settings functions and reads the results back from chain->zalto. Camera blur comes from the
// difference between two successive step calls, and the last camera is remembered across tests, so
// a known camera has to be set before a movement is measured. The script tests extend the same
// fixture with a Squirrel VM and reach the same chain through bound functions.
TMatrix camera_at(const Point3 &pos)
{
  TMatrix tm = TMatrix::IDENT;
  tm.col[3] = pos;
  return tm;
}

class PostFxSettingsTest : public PostFxDeviceTest
{
protected:
  void SetUp() override
  {
    PostFxDeviceTest::SetUp();
    Driver3d::set_backbuf_render_target();
    HdrSettings fake;
    fake.mode = "fake";
    chain = std::make_unique<PostFx>(&none, &none, &fake);
    // The tests dereference chain->zalto freely. A failure here leaves SetUp before post_fx is
    // set, and googletest then skips the test body but still runs TearDown.
    ASSERT_TRUE(chain->zalto);
    post_fx = chain.get();
    set_motion_blur_speed_k({0.001f, 0.001f, 0.005f}, 0.15f, 0.15f);
    // Blur starts above the first vector and is full at the second, per axis. With the factor
    // 0.001, a sideways speed of 10 gives 0.01, halfway between 0.005 and 0.015.
    set_motion_blur_thresholds({0.005f, 0.005f, 0.03f}, {0.015f, 0.015f, 0.09f});
    step(camera_at({0, 0, 0}), 1.f); // forget the previous test's camera
  }
  void TearDown() override
  {
    // The global is cleared before the chain it points to is destroyed, and the chain goes before
    // the base class tears down the device.
    post_fx = nullptr;
    chain.reset();
    postfx_hdr_mode = 0;
    PostFxDeviceTest::TearDown();
  }
  // The two matrices must describe the same camera, so the inverse is derived here and not left to
  // the caller.
  void step(const TMatrix &cam, float dt) { update_motion_blur_from_camera(cam, inverse(cam), dt); }

  // The chain's constructor gets this block's address; declared before chain, it is also destroyed
  // after it.
  DataBlock none;
  std::unique_ptr<PostFx> chain;
};
} // namespace

TEST(PostFxSettingsWithoutChain, SettersDoNothingAndGettersAnswerZero)
{
  post_fx = nullptr;
  postfx_set_old_tv_scale(3);
  postfx_set_show_alpha(true);
  postfx_set_use_adaptation(true);
  postfx_set_motion_blur_frame_k(0.5f);
  postfx_set_pre_color_matrix(TMatrix::IDENT);
  ZaltoPostFxSettings s{};
  // A marker value: the getter below must return false and leave the caller's record untouched, so
  // 7 has to survive.
  s.hueShift = 7;
  postfx_set_zalto_settings(s);
  update_motion_blur_from_camera(TMatrix::IDENT, TMatrix::IDENT, 0.01f);
  EXPECT_EQ(postfx_get_old_tv_scale(), 0.f);
  EXPECT_EQ(postfx_get_film_scale(), 0.f);
  EXPECT_FALSE(postfx_get_show_alpha());
  EXPECT_FALSE(postfx_get_use_adaptation());
  EXPECT_FALSE(postfx_get_zalto_settings(s));
  EXPECT_EQ(s.hueShift, 7.f);
}

TEST_F(PostFxSettingsTest, CameraSpeedAlongEachAxisBeginsAndFillsTheBlur)
{
  const struct
  {
    Point3 velocity; // per second, in camera axes (the camera does not turn)
    float strength;
  } cases[] = {
    {{0, 0, 0}, 0.f},   {{4, 0, 0}, 0.f},  {{5, 0, 0}, 0.f},  {{10, 0, 0}, 0.5f}, {{15, 0, 0}, 1.f},
    {{0, -10, 0}, 0.5f}, {{0, 0, 6}, 0.f}, {{0, 0, 12}, 0.5f}, {{0, 0, -18}, 1.f}, {{0, 0, 1e6f}, 1.f},
  };
  const float dt = 0.02f;
  for (const auto &c : cases)
  {
    // Returning to the origin first makes the next step's displacement exactly velocity * dt,
    // whatever the previous case left behind. The blur from this step is overwritten by the next
    // one.
    step(camera_at({0, 0, 0}), dt);
    step(camera_at(c.velocity * dt), dt);
    EXPECT_NEAR(chain->zalto->motionBlurVector.x, c.velocity.x * 0.001f, 1e-5f);
    EXPECT_NEAR(chain->zalto->motionBlurVector.z, c.velocity.z * 0.005f, 1e-5f);
    // Strength ignores the sign and is clamped to 1. For z = 12 the blur is 0.06, and (0.06 -
    // 0.03) / (0.09 - 0.03) = 0.5; for z = -18 its size is 0.09, just full.
    EXPECT_NEAR(chain->zalto->motionBlurStrength, c.strength, 1e-3f) << c.velocity.x << "," << c.velocity.y << ","
                                                                    << c.velocity.z;
  }
}

TEST_F(PostFxSettingsTest, TurningBlursAgainstTheTurnAndEqualThresholdsAreOneMillion)
{
  // Turning 90 degrees right in one step: the last forward (+Z) lies along the new camera's -X.
  TMatrix turned = TMatrix::IDENT;
  turned.col[0] = {0, 0, -1};
  turned.col[2] = {1, 0, 0};
  step(turned, 0.02f);
  // The old forward has x = -1 in the new axes, and the blur is its opposite times 0.15. The turn
  // is not divided by dt, which would give 7.5 here.
  EXPECT_NEAR(chain->zalto->motionBlurVector.x, 0.15f, 1e-5f);
  EXPECT_NEAR(chain->zalto->motionBlurStrength, 1.f, 1e-6f);

  // Begin and full are equal on x, so a plain ramp would divide by zero; a slope of one million
  // stands in for it. The y and z thresholds are out of reach.
  set_motion_blur_thresholds({0.01f, 1, 1}, {0.01f, 2, 2});
  // The first step undoes the turn and the second stands still, so the third measures sideways
  // movement alone.
  step(camera_at({0, 0, 0}), 1.f);
  step(camera_at({0, 0, 0}), 1.f);
  step(camera_at({10.0002f, 0, 0}), 1.f); // blur x 0.0100002: 2e-7 over the threshold, times 1e6
  // The slope magnifies rounding as well: an error of 1e-8 in the blur becomes 0.01 in the
  // strength, hence the wide tolerance.
  EXPECT_NEAR(chain->zalto->motionBlurStrength, 0.2f, 0.05f);
}

TEST_F(PostFxSettingsTest, SettingsRecordGoesInWholeAndRecomputesTheColourMatrix)
{
  ZaltoPostFxSettings s{};
  // Starting from the chain's current record keeps the fields not set below at their working
  // values.
  ASSERT_TRUE(postfx_get_zalto_settings(s));
  s.saturation = 0; // grey: every output channel takes the same mix of the inputs
  s.contrast = s.brightness = 100;
  s.saturationColor = s.grayColor = s.contrastColor = s.brightnessColor = Color3{1, 1, 1};
  postfx_set_zalto_settings(s);
  ZaltoPostFxSettings back{};
  ASSERT_TRUE(postfx_get_zalto_settings(back));
  EXPECT_EQ(back.saturation, 0.f);
  const TMatrix &m = chain->zalto->colorMatrix;
  // A column holds what one input channel adds to each output, so equal components within a column
  // mean a grey result.
  EXPECT_NEAR(m.col[0].x, m.col[0].y, 1e-5f);
  EXPECT_NEAR(m.col[1].x, m.col[1].z, 1e-5f);

  postfx_set_show_alpha(true);
  EXPECT_TRUE(postfx_get_show_alpha());
  postfx_set_after_glow_fade_speed(2.5f);
  EXPECT_EQ(chain->zalto->afterGlowFadeSpeed, 2.5f);
  TMatrix half = TMatrix::IDENT;
  half.col[1].y = 0.5f;
  postfx_set_post_color_matrix(half);
  EXPECT_EQ(chain->zalto->postColorMatrix.col[1].y, 0.5f);
}

namespace
{
// The same from scripts: the table "postfx" and the class ZaltoPostFxSettings.
class PostFxScriptTest : public PostFxSettingsTest
{
protected:
  void SetUp() override
  {
    // The chain must exist before scripts run, and the VM before anything is registered in it.
    PostFxSettingsTest::SetUp();
    init_squirrel_vm();
    register_math_api();
    register_postfx_bindings();
  }
  void TearDown() override
  {
    shutdown_squirrel_vm();
    PostFxSettingsTest::TearDown();
  }
  // Returns the value of the script's return statement. Slots made with <- stay in the root table
  // for later calls within the same test, while locals end with their script.
  static SquirrelObject run(const char *text) { return SquirrelVM::RunScript(SquirrelVM::CompileBuffer(text, "test")); }
};
} // namespace

TEST_F(PostFxScriptTest, SettingsGoThroughTheScriptRecordAndClonesAreIndependent)
{
  EXPECT_EQ(run("return ZaltoPostFxSettings().saturation").ToFloat(), 0.f); // a script's own starts at zero
  EXPECT_FALSE(run("return ZaltoPostFxSettings().useRawSkyMask").ToBool());
  // Assigning a Squirrel instance only shares it, so an independent copy needs
  // clone_zalto_settings. The later change to c must reach neither s nor the chain, which both
  // keep 30.
  run("s <- ZaltoPostFxSettings(); ok <- postfx.get_zalto_settings(s); s.hueShift = 30; s.glowPower = 2; "
      "postfx.set_zalto_settings(s); c <- postfx.clone_zalto_settings(s); c.hueShift = 5;");
  EXPECT_TRUE(run("return ok").ToBool());
  EXPECT_EQ(chain->zalto->settings.hueShift, 30.f);
  EXPECT_EQ(chain->zalto->settings.glowPower, 2.f);
  EXPECT_EQ(run("return s.hueShift").ToFloat(), 30.f);
  EXPECT_EQ(run("return c.hueShift").ToFloat(), 5.f);
  // Azimuth 90, zenith 0: (cos 90 cos 0, sin 0, sin 90 cos 0) = (0, 0, 1).
  run("s.setSunDir(90, 0); d <- s.sunDir;");
  EXPECT_NEAR(run("return d.x").ToFloat(), 0.f, 1e-6f);
  EXPECT_NEAR(run("return d.y").ToFloat(), 0.f, 1e-6f);
  EXPECT_NEAR(run("return d.z").ToFloat(), 1.f, 1e-6f);

  run("postfx.setShowAlpha(true); postfx.setMotionBlurFrameK(0.25);");
  EXPECT_TRUE(chain->zalto->showAlpha);
  EXPECT_TRUE(run("return postfx.getShowAlpha()").ToBool());
  EXPECT_EQ(chain->zalto->motionBlurFrameK, 0.25f);
}

TEST_F(PostFxScriptTest, WithoutTheChainTheTableAnswersNothing)
{
  // Only the pointer is cleared; the chain itself still exists. The bound functions must therefore
  // look at post_fx on every call and not keep what it was at registration.
  post_fx = nullptr;
  EXPECT_EQ(run("postfx.setOldTvScale(3); return postfx.getOldTvScale()").ToFloat(), 0.f);
  EXPECT_EQ(run("return postfx.getFilmScale()").ToFloat(), 0.f);
  EXPECT_FALSE(run("return postfx.getUseAdaptation()").ToBool());
  // False comes back only if the getter reported failure and also left the record's 7 alone.
  EXPECT_FALSE(run("local s = ZaltoPostFxSettings(); s.hueShift = 7; local r = postfx.get_zalto_settings(s); "
                   "return r || s.hueShift != 7")
                 .ToBool());
}
