// Bounding spheres of point sets.
#include <mathExt/mvu_bsphereFit.h>

#include <gtest/gtest.h>

#include <math.h>
#include <vector>

namespace
{
// A small generator of our own for the point sets.
struct Lcg
{
  uint32_t state;
  float next() // in [-1, 1)
  {
    state = state * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so the quotient stays below 2 and the result never
    // rounds up to 1.
    return float(state >> 8) / float(1 << 23) - 1.0f;
  }
};

void expect_sphere(const BSphere3 &s, Point3 c, float r, float eps = 1e-5f)
{
  EXPECT_NEAR(s.c.x, c.x, eps);
  EXPECT_NEAR(s.c.y, c.y, eps);
  EXPECT_NEAR(s.c.z, c.z, eps);
  EXPECT_NEAR(s.r, r, eps);
  // An error e in r shifts r2 by about 2 * r * e, so above radius 2 this is the tighter check.
  EXPECT_NEAR(s.r2, r * r, 4 * eps);
}

TEST(BSphereFit, NoPoints)
{
  BSphere3 s;
  s.r = 5;
  for (auto fn : {fit_bsphere, min_bsphere, approx_bsphere})
  {
    // A stale positive radius shows that each function really writes the empty result.
    s.r = s.r2 = 5;
    fn(s, nullptr, 0);
    EXPECT_EQ(s.r, -1);
    EXPECT_EQ(s.r2, -1);
  }
}

TEST(BSphereFit, SmallSets)
{
  BSphere3 s;
  Point3 one(3, -2, 1);
  // min_bsphere leaves its margin of 0.0001 in the radius, so the expected radii in this test
  // include it.
  expect_sphere(min_bsphere(s, &one, 1), one, 0.0001f);
  Point3 two[] = {{0, 0, 0}, {2, 0, 0}};
  expect_sphere(min_bsphere(s, two, 2), {1, 0, 0}, 1.0001f);
  std::vector<Point3> cube;
  // The three bits of k are the corner's coordinates.
  for (int k = 0; k < 8; k++)
    cube.push_back(Point3(float(k & 1), float(k >> 1 & 1), float(k >> 2)));
  expect_sphere(min_bsphere(s, cube.data(), 8), {0.5f, 0.5f, 0.5f}, sqrtf(0.75f) + 0.0001f);
  Point3 triangle[] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
  expect_sphere(min_bsphere(s, triangle, 3), {2, 2, 0}, sqrtf(8) + 0.0001f);
}

TEST(BSphereFit, DegenerateSetsStillContainEveryPoint)
{
  std::vector<Point3> line, same(10, Point3(1, 1, 1)), plane;
  for (int k = 0; k < 10; k++)
  {
    // Collinear points have no circumcircle and coplanar ones no circumsphere, so these sets can
    // lead to the fallback.
    line.push_back(Point3(float(k), float(2 * k), 0));
    plane.push_back(Point3(float(k % 3), float(k / 3), 0));
  }
  for (const std::vector<Point3> *set : {&line, &same, &plane})
  {
    BSphere3 fit, approx;
    fit_bsphere(fit, set->data(), int(set->size()));
    approx_bsphere(approx, set->data(), int(set->size()));
    for (const Point3 &p : *set)
    {
      Point3 d = p - fit.c;
      // No tolerance is needed, because fit_bsphere ends by raising r2 to this very float
      // expression. approx_bsphere rounds from double without such a pass, hence its factor
      // 1.0001.
      EXPECT_LE(d * d, fit.r2);
      Point3 e = p - approx.c;
      EXPECT_LE(e * e, approx.r2 * 1.0001f);
    }
  }
}

float diameter(const std::vector<Point3> &points)
{
  float best = 0;
  for (const Point3 &a : points)
    for (const Point3 &b : points)
      best = fmaxf(best, sqrtf((a - b) * (a - b)));
  return best;
}

// Every point inside, and no more than the bound any enclosing sphere of minimal size meets (Jung: r <= d sqrt(3/8)).
TEST(BSphereFit, RandomSetsAreContainedAndNearMinimal)
{
  Lcg rng{12345};
  for (int set = 0; set < 40; set++)
  {
    // Sizes run from 2 to 275 points, small enough for comparing all pairs in diameter.
    int count = 2 + set * 7;
    std::vector<Point3> points;
    for (int k = 0; k < count; k++)
      points.push_back(Point3(rng.next() * 10, rng.next() * 5, rng.next() * 2 + 3));
    BSphere3 fit;
    fit_bsphere(fit, points.data(), count);
    for (const Point3 &p : points)
    {
      Point3 d = p - fit.c;
      EXPECT_LE(d * d, fit.r2);
    }
    float d = diameter(points);
    // No sphere can hold two points d apart with a radius below d / 2. The slack in the upper
    // bound leaves room for the margin and rounding.
    EXPECT_GE(fit.r, d / 2 - 1e-4f);
    EXPECT_LE(fit.r, d * sqrtf(3.0f / 8.0f) + 1e-3f);
  }
}

TEST(BSphereFit, PointsOnASphereGiveThatSphere)
{
  Lcg rng{777};
  std::vector<Point3> points;
  Point3 centre(1, 2, 3);
  while (points.size() < 300)
  {
    Point3 v(rng.next(), rng.next(), rng.next());
    float len = sqrtf(v * v);
    // Very short vectors are dropped because scaling them to length 5 would magnify their
    // rounding; dropping those beyond 1 keeps the cube's corners from being favoured.
    if (len > 0.1f && len <= 1)
      points.push_back(centre + v * (5 / len));
  }
  BSphere3 s;
  fit_bsphere(s, points.data(), int(points.size()));
  expect_sphere(s, centre, 5, 0.05f);
  approx_bsphere(s, points.data(), int(points.size()));
  // The approximate sphere need not be minimal, so it is allowed 10 percent more.
  EXPECT_LE(s.r, 5 * 1.1f);
}
} // namespace
