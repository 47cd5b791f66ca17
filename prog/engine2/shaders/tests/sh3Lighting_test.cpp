// Spherical-harmonics helpers: evaluation against the basis, cone and sphere lights at their edge
// cases, and rotation (identity copies; a quarter turn moves band 1 between axes; radiance follows).
#include <shaders/mvu_sh3Lighting.h>

#include <gtest/gtest.h>

#include <math.h>

namespace
{
SH3Lighting numbered()
{
  SH3Lighting sh;
  for (int k = 0; k < 9; k++)
    sh.sh[k] = Color3{float(k + 1), float(k + 1) * 0.5f, -float(k)};
  return sh;
}

void expect_near(const Color3 &a, const Color3 &b, float tol = 1e-4f)
{
  EXPECT_NEAR(a.r, b.r, tol);
  EXPECT_NEAR(a.g, b.g, tol);
  EXPECT_NEAR(a.b, b.b, tol);
}

TMatrix quarter_turn_z()
{
  TMatrix m = TMatrix::IDENT;
  m.col[0] = Point3(0, 1, 0);
  m.col[1] = Point3(-1, 0, 0);
  return m;
}
} // namespace

TEST(SH3Lighting, RadianceAndIrradianceUseTheirBases)
{
  SH3Lighting sh = {};
  sh.sh[0] = Color3{1, 0, 0};
  sh.sh[2] = Color3{0, 1, 0};
  sh.sh[6] = Color3{0, 0, 1};
  const Point3 up(0, 0, 1);
  expect_near(sh3_get_radiance(sh, up), Color3{0.282095f, 0.488603f, 0.315392f * 2});
  expect_near(sh3_get_irradiance(sh, up), Color3{0.886227f, 1.023328f, 0.743125f - 0.247708f});
  expect_near(sh3_get_radiance(sh3_zero_lighting, up), Color3{});
}

TEST(SH3Lighting, SphereLightsAtTheirEdgeCases)
{
  const Color3 white{1, 1, 1};
  SH3Lighting sh = {};
  sh3_add_light(sh, Point3(1, 0, 0), 0, white);
  sh3_add_light(sh, Point3(1, 0, 0), -1, white);
  for (const Color3 &c : sh.sh)
    expect_near(c, Color3{}, 0);

  sh3_add_light(sh, Point3(0, 0, 0), 4, Color3{2, 1, 0}); // at the centre: the constant term only
  expect_near(sh.sh[0], Color3{2 * 3.5449102f, 3.5449102f, 0});
  for (int k = 1; k < 9; k++)
    expect_near(sh.sh[k], Color3{}, 0);

  SH3Lighting surface = {};
  sh3_add_light(surface, Point3(0, 2, 0), 4, white); // on the surface: a hemisphere
  expect_near(surface.sh[0], Color3{1.7724551f, 1.7724551f, 1.7724551f});
  expect_near(surface.sh[1], Color3{1.5349916f, 1.5349916f, 1.5349916f});
  expect_near(surface.sh[3], Color3{});
  for (int k = 4; k < 9; k++)
    expect_near(surface.sh[k], Color3{});

  SH3Lighting cone = {}, viaLight = {};
  const float t = sqrtf(1 - 1.f / 9.f);
  sh3_add_unit_dir_light(cone, Point3(1, 0, 0), t, white);
  sh3_add_light(viaLight, Point3(3, 0, 0), 1, white);
  for (int k = 0; k < 9; k++)
    expect_near(cone.sh[k], viaLight.sh[k]);
  EXPECT_NEAR(cone.sh[8].r, 1.7320539f * 1.9816663f * t * (1 - t * t), 1e-5f); // x^2 alone
  EXPECT_NEAR(cone.sh[6].r, 0, 1e-6f);
}

TEST(SH3Lighting, RotationMovesTheBandsWithTheAxes)
{
  const SH3Lighting src = numbered();
  SH3Lighting same;
  sh3_rotate(src, same, TMatrix::IDENT);
  for (int k = 0; k < 9; k++)
    expect_near(same.sh[k], src.sh[k], 0);

  // Radiance of the rotated set in the rotated direction is that of the source, for every band.
  SH3Lighting lit = {};
  sh3_add_unit_dir_light(lit, Point3(0.6f, 0, 0.8f), 0.3f, Color3{1, 2, 3});
  const TMatrix m = quarter_turn_z();
  SH3Lighting turned;
  sh3_rotate(lit, turned, m);
  // The rotated set seen in direction d is the source seen in m d, in every band.
  for (const Point3 &d : {Point3(1, 0, 0), Point3(0, 0.6f, 0.8f), Point3(0.48f, 0.6f, 0.64f)})
    expect_near(sh3_get_radiance(turned, d), sh3_get_radiance(lit, m.transformDir(d)));
  // Band 1 under a quarter turn about z: new y takes the old x term.
  EXPECT_FLOAT_EQ(turned.sh[1].r, -lit.sh[3].r);
  EXPECT_FLOAT_EQ(turned.sh[2].r, lit.sh[2].r);
  EXPECT_FLOAT_EQ(turned.sh[0].r, lit.sh[0].r);
}
