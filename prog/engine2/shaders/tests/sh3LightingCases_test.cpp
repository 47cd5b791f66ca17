// The SH helpers on the cases their formulas make special: no light, a point at or on a light,
// a rotation by the identity and by a quarter turn of the linear band, irradiance of a constant set.
#include <shaders/mvu_sh3Lighting.h>

#include <gtest/gtest.h>

namespace
{
constexpr Color3 WHITE{1, 1, 1};

// A tol of 0 demands exact equality, which suits coefficients that must be left untouched.
void expect_set_near(const SH3Lighting &a, const SH3Lighting &b, float tol = 1e-5f)
{
  for (int k = 0; k < 9; k++)
    for (int ch = 0; ch < 3; ch++)
      EXPECT_NEAR(color_channel(a.sh[k], ch), color_channel(b.sh[k], ch), tol) << "coefficient " << k << " channel " << ch;
}

SH3Lighting numbered_set()
{
  // All 27 values differ, so a swapped coefficient or channel shows up: k = 2 gives 0.25, -0.4 and
  // 3.
  SH3Lighting sh;
  for (int k = 0; k < 9; k++)
    sh.sh[k] = {0.1f * k + 0.05f, -0.2f * k, 1.0f + k};
  return sh;
}
} // namespace

TEST(Sh3Lighting, ALightOfNoSizeAddsNothing)
{
  // The third argument is the radius squared. Zero and a negative value must both leave the set
  // exactly as it was.
  for (float r2 : {0.f, -1.f})
  {
    SH3Lighting sh = sh3_zero_lighting;
    sh3_add_light(sh, {1, 2, 3}, r2, WHITE);
    expect_set_near(sh, sh3_zero_lighting, 0);
  }
}

TEST(Sh3Lighting, APointAtTheCentreOfALightGetsOnlyTheConstantTerm)
{
  SH3Lighting sh = sh3_zero_lighting;
  // The offset to the light has no length and so no direction, yet the result must stay finite.
  // The light fills the whole sphere: 4 pi x 0.282095 = 3.5449.
  sh3_add_light(sh, {0, 0, 0}, 4, {1, 2, 3});
  SH3Lighting expected = sh3_zero_lighting;
  expected.sh[0] = {3.5449102f, 2 * 3.5449102f, 3 * 3.5449102f};
  expect_set_near(sh, expected);
}

TEST(Sh3Lighting, APointOnTheSurfaceOfALightSeesAHemisphere)
{
  SH3Lighting sh = sh3_zero_lighting;
  // The distance 2 squared equals the radius squared. Half the sphere halves the constant term to
  // 1.7725, and the z direction lands in sh[2] alone.
  sh3_add_light(sh, {0, 0, 2}, 4, WHITE);
  SH3Lighting expected = sh3_zero_lighting;
  expected.sh[0] = {1.7724551f, 1.7724551f, 1.7724551f};
  expected.sh[2] = {1.5349916f, 1.5349916f, 1.5349916f};
  expect_set_near(sh, expected);
}

TEST(Sh3Lighting, InsideALightTheConeIsWiderThanAHemisphere)
{
  SH3Lighting inside = sh3_zero_lighting, surface = sh3_zero_lighting;
  // At distance 1 from the centre of a light of radius 2, the constant term must lie strictly
  // between the surface's 1.7725 and the centre's 3.5449.
  sh3_add_light(inside, {0, 1, 0}, 4, WHITE);
  sh3_add_light(surface, {0, 2, 0}, 4, WHITE);
  EXPECT_GT(inside.sh[0].r, surface.sh[0].r);
  EXPECT_LT(inside.sh[0].r, 3.5449102f);
}

TEST(Sh3Lighting, RotatingByTheIdentityCopies)
{
  SH3Lighting out;
  sh3_rotate(numbered_set(), out, TMatrix::IDENT);
  expect_set_near(out, numbered_set());
}

TEST(Sh3Lighting, RotatingTakesTheSetIntoTheFrameOfTheMatrixAxes)
{
  // Axes x = world +y, y = world -x: light from world +x comes from the frame's -y.
  const TMatrix quarter{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}}};
  SH3Lighting sh = sh3_zero_lighting, out;
  sh3_add_unit_dir_light(sh, {1, 0, 0}, 0.5f, WHITE);
  sh3_rotate(sh, out, quarter);
  const Color3 towards = sh3_get_radiance(out, {0, -1, 0}), away = sh3_get_radiance(out, {0, 1, 0});
  EXPECT_NEAR(out.sh[0].r, sh.sh[0].r, 1e-6f);
  // The frame's y axis is world -x, so the new y term sh[1] is the old x term sh[3] negated. The
  // frame's x axis is world +y, where the source has nothing, so sh[3] becomes 0.
  EXPECT_NEAR(out.sh[1].r, -sh.sh[3].r, 1e-6f);
  EXPECT_NEAR(out.sh[3].r, 0, 1e-6f);
  EXPECT_GT(towards.r, away.r);
}

TEST(Sh3Lighting, IrradianceOfAConstantSetIsTheSameInEveryDirection)
{
  SH3Lighting sh = sh3_zero_lighting;
  sh.sh[0] = {1, 2, 4};
  for (const Point3 &n : {Point3(0, 1, 0), Point3(1, 0, 0), Point3(0.6f, 0, 0.8f)})
  {
    const Color3 e = sh3_get_irradiance(sh, n);
    // Irradiance is pi times the radiance of a constant set: pi x 0.282095 = 0.886227. Red and
    // blue are checked here and green below, which covers each channel once.
    EXPECT_NEAR(e.r, 0.886227f, 1e-6f);
    EXPECT_NEAR(e.b, 4 * 0.886227f, 1e-6f);
    EXPECT_NEAR(sh3_get_radiance(sh, n).g, 2 * 0.282095f, 1e-6f);
  }
}
