// The fog's colour bytes and sides, the script colour blend and the projection factors.
#include <sceneFog.h>

#include <gtest/gtest.h>
#include <math.h>

namespace
{
TMatrix looking(const Point3 &forward)
{
  TMatrix tm = TMatrix::IDENT;
  tm.col[2] = forward;
  return tm;
}
} // namespace

TEST(FogChannelByte, EdgesAndInside)
{
  const struct
  {
    float v;
    int byte;
  } cases[] = {{-1e30f, 0}, {-0.5f, 0}, {0.f, 0}, {1.f / 256, 1}, {0.25f, 64}, {0.5f, 128}, {0.999f, 255},
    {1.f, 255}, {7.f, 255}, {1e30f, 255}};
  for (const auto &c : cases)
    EXPECT_EQ(fog_channel_byte(c.v), c.byte) << c.v;
}

TEST(FogSideMix, CameraHeadingAgainstTheFogAngle)
{
  const float pi = 3.14159265f;
  const struct
  {
    Point3 forward;
    float angle, t;
  } cases[] = {
    {{0, -1, 0}, 0.f, 0.5f},      // straight down: no heading
    {{1, 0, 0}, 0.f, 1.f},        // toward side 2
    {{-1, 0, 0}, 0.f, 0.f},       // away from it
    {{0, 0, 1}, pi / 2, 1.f},
    {{0, 0, 5}, 0.f, 0.5f},       // across: half way
    {{3, -10, 0}, 0.f, 1.f},      // only the horizontal heading counts
  };
  for (const auto &c : cases)
    EXPECT_NEAR(fog_side_mix(looking(c.forward), c.angle), c.t, 1e-5f);
}

TEST(FogColors, MixEndsAreTheSides)
{
  const E3DCOLOR c1(10, 20, 30, 255), c2(200, 100, 0, 0);
  EXPECT_EQ(mix_fog_colors(c1, c2, 0.f), c1);
  EXPECT_EQ(mix_fog_colors(c1, c2, 1.f), c2);
  // Half way: (10 + 200) / 2 / 255 * 256 = 105.4, and the alpha from 255 and 0.
  E3DCOLOR half = mix_fog_colors(c1, c2, 0.5f);
  EXPECT_EQ(half.r(), 105);
  EXPECT_EQ(half.a(), 128);
}

TEST(FogColors, ScriptBlendGreysByOneMinusX)
{
  const E3DCOLOR base[2] = {E3DCOLOR(255, 0, 0, 255), E3DCOLOR(0, 0, 255, 255)};
  const Color4 keep{0, 0, 0, 0}; // alpha 0: the base colour unchanged
  E3DCOLOR out[2];
  blend_script_fog_colors(base, keep, keep, 1.f, out);
  EXPECT_EQ(out[0], base[0]);
  EXPECT_EQ(out[1], base[1]);
  // x = 0: colour 1 becomes its grey (1/3 -> floor(256/3) = 85) and colour 2 equals colour 1.
  blend_script_fog_colors(base, keep, keep, 0.f, out);
  EXPECT_EQ(out[0], E3DCOLOR(85, 85, 85, 255));
  EXPECT_EQ(out[1], out[0]);
  // A script colour fully over the base.
  blend_script_fog_colors(base, Color4{0, 1, 0, 1}, Color4{0, 0, 0, 0}, 1.f, out);
  EXPECT_EQ(out[0], E3DCOLOR(0, 255, 0, 255));
}

TEST(FogColors, ScriptChannelsOutsideZeroToOneClamp)
{
  const E3DCOLOR base[2] = {E3DCOLOR(128, 128, 128, 255), E3DCOLOR(128, 128, 128, 255)};
  E3DCOLOR out[2];
  blend_script_fog_colors(base, Color4{-1000, 1000, -3, 2}, Color4{0, 0, 0, 0}, 1.f, out);
  EXPECT_EQ(out[0].r(), 0);
  EXPECT_EQ(out[0].g(), 255);
  EXPECT_EQ(out[0].b(), 0);
}

TEST(ScenePerspective, FovIsHorizontalOnFourThreeAndKeepsTheVerticalOnWider)
{
  float wk, hk;
  scene_perspective(90.f, 800, 600, wk, hk);
  EXPECT_NEAR(wk, 1.f, 1e-5f);
  EXPECT_NEAR(hk, 4.f / 3, 1e-5f);
  float wide_wk, wide_hk;
  scene_perspective(90.f, 1920, 1080, wide_wk, wide_hk);
  EXPECT_NEAR(wide_hk, hk, 1e-5f);
  EXPECT_NEAR(wide_wk, 0.75f, 1e-5f);
  scene_perspective(60.f, 640, 480, wk, hk);
  EXPECT_NEAR(wk, 1.f / tanf(30.f * 3.14159265f / 180), 1e-4f);
}
