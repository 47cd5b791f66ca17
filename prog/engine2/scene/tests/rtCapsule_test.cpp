// Sphere and capsule contacts: a floor/wall corner, edges, solid sides against the side vector.
#include "rtTestSoups.h"

#include <gtest/gtest.h>

using namespace rttest;

namespace
{
// A floor (y = 0, facing +y, faces 0-1) meeting a wall (x = 0, facing +x, faces 2-3).
RtSoup corner_soup()
{
  RtSoup s;
  s.addTriangle({0, 0, -5}, {0, 0, 5}, {5, 0, -5});
  s.addTriangle({5, 0, -5}, {0, 0, 5}, {5, 0, 5});
  s.addTriangle({0, 0, -5}, {0, 5, -5}, {0, 0, 5});
  s.addTriangle({0, 5, -5}, {0, 5, 5}, {0, 0, 5});
  return s;
}

int clip(StaticSceneRayTracer &rt, const Point3 &from, const Point3 &to, float r, Point3 &sp, Point3 &fp, float &sep,
  const Point3 &side = {})
{
  CapsuleQuery q;
  q.set(from, to, r);
  sep = 1;
  return rt.clipCapsule(q, sp, fp, sep, side);
}

void expect_point(const Point3 &a, const Point3 &b)
{
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}
} // namespace

TEST(ClipCapsule, DeepestContactInAFloorWallCorner)
{
  auto rt = load_tracer(corner_soup(), {1, 2, 1});
  Point3 sp, fp;
  float sep;
  // Into the floor by 0.4 and the wall by 0.2: the floor is the deeper contact.
  const int face = clip(*rt, {0.8f, 0.6f, 0.5f}, {0.8f, 0.6f, 0.5f}, 1, sp, fp, sep);
  EXPECT_TRUE(face == 0 || face == 1);
  EXPECT_NEAR(sep, -0.4f, 1e-5f);
  expect_point(sp, {0.8f, -0.4f, 0.5f});
  expect_point(fp, {0.8f, 0, 0.5f});
  // Looking up, the floor shows its back (not solid): the wall remains.
  const int wall = clip(*rt, {0.8f, 0.6f, 0.5f}, {0.8f, 0.6f, 0.5f}, 1, sp, fp, sep, {0, 1, 0});
  EXPECT_TRUE(wall == 2 || wall == 3);
  EXPECT_NEAR(sep, -0.2f, 1e-5f);
  expect_point(fp, {0, 0.6f, 0.5f});
  // A starting separation deeper than any contact is kept.
  CapsuleQuery q;
  q.set({0.8f, 0.6f, 0.5f}, {0.8f, 0.6f, 0.5f}, 1);
  sep = -2;
  EXPECT_EQ(rt->clipCapsule(q, sp, fp, sep, {}), -1);
  EXPECT_EQ(sep, -2);
}

TEST(ClipCapsule, PushingOutOfTheCornerEndsTouchingBoth)
{
  // The camera's way out of walls: push along each deepest contact until none is left.
  auto rt = load_tracer(corner_soup(), {1, 2, 1});
  Point3 centre(0.3f, 0.2f, 1), sp, fp;
  float sep;
  int passes = 0;
  while (passes < 30 && clip(*rt, centre, centre, 1, sp, fp, sep) >= 0)
  {
    centre = centre + (fp - sp);
    passes++;
  }
  EXPECT_LT(passes, 30);
  EXPECT_NEAR(centre.x, 1, 1e-3f);
  EXPECT_NEAR(centre.y, 1, 1e-3f);
}

TEST(ClipCapsule, MovingSphereMeetsTheFloorAtItsLowestPoint)
{
  auto rt = load_tracer(corner_soup(), {1, 2, 1});
  Point3 sp, fp;
  float sep;
  // Falling from y = 3 to y = 0.5 with radius 1 at x = 3: half a unit into the floor at the end.
  const int face = clip(*rt, {3, 3, 0}, {3, 0.5f, 0}, 1, sp, fp, sep);
  EXPECT_TRUE(face == 0 || face == 1);
  EXPECT_NEAR(sep, -0.5f, 1e-5f);
  expect_point(sp, {3, -0.5f, 0});
  expect_point(fp, {3, 0, 0});
  // Passing above the floor, clear of it: nothing.
  EXPECT_EQ(clip(*rt, {3, 3, 0}, {4, 1.5f, 0}, 1, sp, fp, sep), -1);
}

TEST(ClipCapsule, SphereBeyondAnEdgeTouchesTheEdge)
{
  RtSoup s;
  s.addTriangle({0, 0, -5}, {0, 0, 5}, {5, 0, -5});
  s.addTriangle({5, 0, -5}, {0, 0, 5}, {5, 0, 5});
  auto rt = load_tracer(s, {1, 2, 1});
  Point3 sp, fp;
  float sep;
  // Past the edge x = 5, above it: the nearest point is on the edge.
  EXPECT_GE(clip(*rt, {5.5f, 0.3f, 0}, {5.5f, 0.3f, 0}, 1, sp, fp, sep), 0);
  EXPECT_NEAR(sep, std::sqrt(0.25f + 0.09f) - 1, 1e-5f);
  expect_point(fp, {5, 0, 0});
  EXPECT_NEAR((sp - Point3(5.5f, 0.3f, 0)).length(), 1, 1e-5f);
  // Too far past the edge: nothing.
  EXPECT_EQ(clip(*rt, {6.5f, 0.3f, 0}, {6.5f, 0.3f, 0}, 1, sp, fp, sep), -1);
}
