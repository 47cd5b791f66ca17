// Boxes against a frustum, spheres against triangles.
#include <mathExt/mvu_intersect.h>

#include <gtest/gtest.h>

#include <math.h>

namespace
{
// Looking down +z from the origin: half-sizes 1 at the near distance 1, far at 10.
const Frustum VIEW{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, 1, 1, 1, 10};

BBox3 box_at(const Point3 &c, float half)
{
  BBox3 box;
  box.lim[0] = c - Point3(half, half, half);
  box.lim[1] = c + Point3(half, half, half);
  return box;
}

struct BoxCase
{
  const char *what;
  Point3 centre;
  float half;
  bool reaches;
};

class BoxFrustum : public testing::TestWithParam<BoxCase>
{};

TEST_P(BoxFrustum, WorldAndOrientedAxesAgree)
{
  const BoxCase &c = GetParam();
  BBox3 box = box_at(c.centre, c.half);
  EXPECT_EQ(test_bbox_frustum(box, VIEW), c.reaches) << c.what;
  Matrix3 ident{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  EXPECT_EQ(test_box_frustum(box, ident, VIEW), c.reaches) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxFrustum,
  testing::Values(BoxCase{"centre inside", {0, 0, 5}, 0.1f, true},
    BoxCase{"behind the near plane", {0, 0, 0.2f}, 0.5f, false}, BoxCase{"behind the apex", {0, 0, -5}, 1, false},
    BoxCase{"beyond the far plane", {0, 0, 12}, 1, false}, BoxCase{"straddling the far plane", {0, 0, 10.5f}, 1, true},
    BoxCase{"beside the frustum", {8, 0, 5}, 1, false}, BoxCase{"touching a side from outside", {5.8f, 0, 5}, 1, true},
    BoxCase{"above the frustum", {0, 9, 5}, 1, false}, BoxCase{"containing the whole frustum", {0, 0, 5}, 100, true},
    BoxCase{"past a corner edge", {9, 9, 5}, 1.5f, false},
    BoxCase{"reaching in at a corner edge", {7, 7, 5}, 1.5f, true}, BoxCase{"near the apex outside", {1.5f, 0, 0.5f}, 0.4f, false}));

TEST(BoxFrustumOriented, RotationDecides)
{
  // A long thin box at the apex: along z it runs through the frustum, turned to lie along x it stays before
  // the near plane.
  BBox3 box;
  box.lim[0] = {-0.1f, -0.1f, -3.5f};
  box.lim[1] = {0.1f, 0.1f, 4.5f};
  Matrix3 ident{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Matrix3 turned{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}; // the box's z axis becomes the world's x
  EXPECT_TRUE(test_box_frustum(box, ident, VIEW));
  EXPECT_FALSE(test_box_frustum(box, turned, VIEW));
}

// A thin rod across the frustum's edge x = y = z: beside it, only the cross product of the rod and that edge
// separates the two (each side plane alone leaves part of the rod inside); through it, they meet.
TEST(BoxFrustumOriented, EdgeCrossAxisDecides)
{
  auto rod = [](float offset) {
    float r2 = sqrtf(2), r3 = sqrtf(3), r6 = sqrtf(6);
    Point3 along(1 / r2, -1 / r2, 0), diag(1 / r3, 1 / r3, 1 / r3), out(1 / r6, 1 / r6, -2 / r6);
    Point3 centre = Point3(5, 5, 5) + out * offset;
    BBox3 box;
    box.lim[0] = centre - Point3(2, 0.01f, 0.01f);
    box.lim[1] = centre + Point3(2, 0.01f, 0.01f);
    Matrix3 axes{{along, (diag + out) * (1 / r2), (diag - out) * (1 / r2)}};
    return test_box_frustum(box, axes, VIEW);
  };
  EXPECT_FALSE(rod(0.3f));
  EXPECT_TRUE(rod(0));
  EXPECT_TRUE(rod(-0.3f));
}

TEST(BoxFrustumOriented, MovedApexAndTiltedView)
{
  float s = sqrtf(0.5f);
  Frustum tilted{{s, 0, -s}, {0, 1, 0}, {s, 0, s}, {10, 0, 10}, 0.5f, 0.5f, 1, 20};
  EXPECT_TRUE(test_bbox_frustum(box_at(Point3(10, 0, 10) + Point3(s, 0, s) * 5, 0.2f), tilted));
  EXPECT_FALSE(test_bbox_frustum(box_at(Point3(10, 0, 10) + Point3(-s, 0, -s) * 5, 0.2f), tilted));
  EXPECT_FALSE(test_bbox_frustum(box_at(Point3(10, 0, 10) + Point3(s, 0, -s) * 5, 0.2f), tilted));
}

TEST(TriangleSphere, InsideOnTheEdgeAndTouching)
{
  Point3 a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
  auto sphere = [](Point3 centre, float r2) {
    BSphere3 s;
    s.c = centre;
    s.r2 = r2;
    s.r = sqrtf(r2);
    return s;
  };
  EXPECT_TRUE(test_triangle_sphere(a, b, c, sphere({1, 1, 0}, 1e-6f)));
  EXPECT_FALSE(test_triangle_sphere(a, b, c, sphere({1, 1, 1}, 1.0f))); // touches the face only
  EXPECT_TRUE(test_triangle_sphere(a, b, c, sphere({1, 1, 1}, 1.01f)));
  EXPECT_FALSE(test_triangle_sphere(a, b, c, sphere({-1, -1, 0}, 2.0f))); // touches corner a
  EXPECT_TRUE(test_triangle_sphere(a, b, c, sphere({-1, -1, 0}, 2.1f)));
  EXPECT_FALSE(test_triangle_sphere(a, b, c, sphere({2, -1, 0}, 1.0f))); // touches edge ab
  EXPECT_TRUE(test_triangle_sphere(a, b, c, sphere({2, -1, 0}, 1.1f)));
  EXPECT_FALSE(test_triangle_sphere(a, b, c, sphere({3, 3, 0}, 1.9f))); // beyond edge bc: distance^2 2
  EXPECT_TRUE(test_triangle_sphere(a, b, c, sphere({3, 3, 0}, 2.1f)));
  EXPECT_FALSE(test_triangle_sphere(a, b, c, sphere({6, 0, 0}, 3.9f))); // beyond corner b: distance^2 4
  EXPECT_TRUE(test_triangle_sphere(a, b, c, sphere({6, 0, 0}, 4.1f)));
}
} // namespace

// Identity projection with depth 0..w: the clip volume is |x|, |y| <= w, 0 < z <= w (w = 1).
TEST(SphereOutsideClip, OnePlaneDecides)
{
  const Matrix44 m = Matrix44::IDENT;
  const Point4 unit(1, 1, 1, 0);
  struct Case
  {
    Point3 c;
    float r;
    bool outside;
  } cases[] = {
    {{0, 0, 0.5f}, 0.1f, false},  // inside
    {{1.2f, 0, 0.5f}, 0.1f, true}, // beyond x = w
    {{1.05f, 0, 0.5f}, 0.1f, false}, // reaches back over x = w
    {{0, -1.2f, 0.5f}, 0.1f, true},
    {{0, 0, -0.2f}, 0.1f, true},   // behind the near plane
    {{0, 0, -0.05f}, 0.1f, false}, // touches it
    {{0, 0, 1.2f}, 0.1f, true},    // beyond the far plane
    {{1.2f, 1.2f, 0.5f}, 1.f, false}, // large: reaches in over every plane
  };
  for (const Case &k : cases)
    EXPECT_EQ(sphere_outside_clip(k.c, k.r, m, unit), k.outside) << k.c.x << " " << k.c.y << " " << k.c.z;
}

// The same clip volume for boxes: outside only when all corners are beyond one plane, so a box that
// spans a corner of the volume from outside two planes still counts as reaching it.
TEST(BoxOutsideClip, AllCornersBeyondOnePlane)
{
  struct Case
  {
    Point3 c;
    float half;
    bool outside;
  } cases[] = {
    {{0, 0, 0.5f}, 0.1f, false},     // inside
    {{1.2f, 0, 0.5f}, 0.1f, true},   // beyond x = w
    {{1.05f, 0, 0.5f}, 0.1f, false}, // straddles x = w
    {{0, -1.2f, 0.5f}, 0.1f, true},
    {{0, 0, -0.2f}, 0.1f, true},     // behind the near plane
    {{0, 0, 1.2f}, 0.1f, true},      // beyond the far plane
    {{1.2f, 1.2f, 0.5f}, 0.3f, false}, // beyond x and y by turns, one corner beyond neither
    {{0, 0, 0.5f}, 5.f, false},      // holds the whole volume
  };
  for (const Case &k : cases)
    EXPECT_EQ(box_outside_clip(box_at(k.c, k.half), Matrix44::IDENT), k.outside) << k.c.x << " " << k.c.y << " " << k.c.z;
}

// A perspective view: w grows with depth, and a box behind the eye (w < 0) is beyond the near plane.
TEST(BoxOutsideClip, PerspectiveDepth)
{
  const float q = 10.f / 9.f; // near 1, far 10
  const Matrix44 persp = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, q, 1}, {0, 0, -q, 0}}};
  EXPECT_FALSE(box_outside_clip(box_at({4, 0, 5}, 0.5f), persp)); // x 4.5 within w 5.5 at the far side
  EXPECT_TRUE(box_outside_clip(box_at({7, 0, 5}, 0.5f), persp));
  EXPECT_TRUE(box_outside_clip(box_at({0, 0, -5}, 1), persp));
  EXPECT_FALSE(box_outside_clip(box_at({0, 0, 0}, 2), persp)); // round the eye, reaching past the near plane
  EXPECT_TRUE(box_outside_clip(box_at({0, 0, 12}, 1), persp));
}
