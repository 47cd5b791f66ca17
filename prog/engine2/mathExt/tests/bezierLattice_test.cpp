// Free-form deformation by the Bezier lattice.
#include <mathExt/mvu_bezierLattice.h>

#include <gtest/gtest.h>

namespace
{
void expect_near(const Point3 &a, const Point3 &b, float eps = 1e-5f)
{
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(BezierLattice, IdentityLeavesPointsWhereTheyAre)
{
  BezierLattice lattice;
  lattice.init();
  // Control points are stored in box-relative units, so the box can change after init without
  // resetting them.
  lattice.box.lim[0] = {-2, 0, 1};
  lattice.box.lim[1] = {2, 3, 5};
  // The last probe lies outside: without clipping the undeformed cubic still extrapolates to the
  // same point, with clipping it is handed back.
  const Point3 probes[] = {{0, 1, 2}, {-2, 0, 1}, {2, 3, 5}, {1.5f, 0.25f, 4.9f}, {7, -3, 0}};
  for (const Point3 &p : probes)
  {
    Point3 out;
    expect_near(lattice.deformPoint(out, p, false), p);
    expect_near(lattice.deformPoint(out, p, true), p);
  }
}

TEST(BezierLattice, DentMovesFacesAndEdges)
{
  BezierLattice lattice;
  lattice.init();
  lattice.initDent(0.1f, true);
  expect_near(lattice.points[0 * 16 + 1 * 4 + 1], Point3(0.1f, 1 / 3.0f, 1 / 3.0f));
  // An edge point moves half the amount in total, split over two axes: 0.1 / 2 * 0.7071 = 0.035 on
  // each.
  expect_near(lattice.points[0 * 16 + 0 * 4 + 1], Point3(0.1f * 0.7071068f / 2, 0.1f * 0.7071068f / 2, 1 / 3.0f));
  expect_near(lattice.points[0], Point3(0, 0, 0));                          // corner
  expect_near(lattice.points[1 * 16 + 1 * 4 + 2], Point3(1 / 3.0f, 1 / 3.0f, 2 / 3.0f)); // inner
  expect_near(lattice.points[3 * 16 + 2 * 4 + 2], Point3(1 - 0.1f, 2 / 3.0f, 2 / 3.0f)); // far face moves back
  // initDent resets the points first, so the face point below is at 0.1 again, not 0.2, and the
  // edge point is back in place.
  lattice.initDent(0.1f, false);
  expect_near(lattice.points[0 * 16 + 0 * 4 + 1], Point3(0, 0, 1 / 3.0f));
  expect_near(lattice.points[0 * 16 + 1 * 4 + 1], Point3(0.1f, 1 / 3.0f, 1 / 3.0f));
  lattice.resetPoints();
  expect_near(lattice.points[0 * 16 + 1 * 4 + 1], Point3(0, 1 / 3.0f, 1 / 3.0f));
}

TEST(BezierLattice, DentedLatticeDeformsInsideAndClipKeepsOutside)
{
  BezierLattice lattice;
  lattice.init();
  lattice.initDent(0.3f, true);
  Point3 out;
  // The middle of a face is pulled inwards; the box centre stays by symmetry.
  lattice.deformPoint(out, {0, 0.5f, 0.5f}, true);
  // The four middle face points weigh 0.5625 and move 0.3, the edge points weigh 0.375 and move
  // 0.106, the corners stay: x is about 0.21.
  EXPECT_GT(out.x, 0.05f);
  expect_near(lattice.deformPoint(out, {0.5f, 0.5f, 0.5f}, true), {0.5f, 0.5f, 0.5f});
  Point3 outside(1.5f, 0.5f, 0.5f);
  // Tolerance 0, because a clipped point must come back unchanged.
  expect_near(lattice.deformPoint(out, outside, true), outside, 0);
  lattice.deformPoint(out, outside, false);
  EXPECT_NE(out.x, outside.x);
}
} // namespace
