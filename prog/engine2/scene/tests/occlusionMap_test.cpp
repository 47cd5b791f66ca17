// The software occlusion map: sphere outcodes, grid sizes, occluder sets and refused occluders, the merge
// of partial coverages, back faces, the box test against a wall, and the driver's view in prepare.
#include <scene/mvu_occlusionMap.h>

#include <3d/mvu_drv3d.h>

#include <gtest/gtest.h>
#include <testing/mvu_headlessDriver.h>

namespace
{
// A wall across the whole view at NDC depth z (VP = identity: clip = world, w = 1).
DumpOccluder screen_triangle(Point3 a, Point3 b, Point3 c)
{
  DumpOccluder o;
  o.vertices = {a, b, c};
  o.indices = {0, 1, 2};
  const float sphere[5] = {0, 0, 0.5f, 1.5f, 2.25f};
  std::copy(sphere, sphere + 5, o.sphere);
  return o;
}

DumpOccluder wall(float z, bool facing = true)
{
  DumpOccluder o;
  o.vertices = {{-4, -4, z}, {4, -4, z}, {4, 4, z}, {-4, 4, z}};
  o.indices = facing ? std::vector<uint16_t>{0, 3, 2, 0, 2, 1} : std::vector<uint16_t>{0, 2, 3, 0, 1, 2};
  const float sphere[5] = {0, 0, z, 0.5f, 0.25f};
  std::copy(sphere, sphere + 5, o.sphere);
  return o;
}

BBox3 box(Point3 lo, Point3 hi)
{
  BBox3 b;
  b.lim[0] = lo;
  b.lim[1] = hi;
  return b;
}

// A perspective of Direct3D's form: camera at the origin looking along +z.
Matrix44 perspective(float znear, float zfar)
{
  const float q = zfar / (zfar - znear);
  return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, q, 1}, {0, 0, -q * znear, 0}}};
}
} // namespace

TEST(OcclusionMap, SphereOutcodes)
{
  const Matrix44 vp = Matrix44::IDENT;
  const Point4 ext = clip_extent_of(vp);
  struct Case
  {
    Point3 c;
    float r;
    int code;
  } cases[] = {
    {{0, 0, 0.5f}, 0.1f, SPHERE_CLIP_INSIDE}, {{0.95f, 0, 0.5f}, 0.1f, SPHERE_CLIP_STRADDLES},
    {{0, 0, -1}, 0.1f, SPHERE_CLIP_NEAR},     {{0, 0, 3}, 0.1f, SPHERE_CLIP_FAR},
    {{-3, 0, 0.5f}, 0.1f, SPHERE_CLIP_LEFT},  {{3, 0, 0.5f}, 0.1f, SPHERE_CLIP_RIGHT},
    {{0, -3, 0.5f}, 0.1f, SPHERE_CLIP_BOTTOM}, {{0, 3, 0.5f}, 0.1f, SPHERE_CLIP_TOP},
  };
  for (const Case &c : cases)
  {
    const int code = test_sphere_clip(BSphere3{c.c, c.r, c.r * c.r}, vp, ext);
    EXPECT_EQ(code, c.code) << c.c.x << " " << c.c.y << " " << c.c.z;
    EXPECT_EQ((code & SPHERE_CLIP_OUTSIDE_BITS) != 0, c.code > SPHERE_CLIP_STRADDLES);
  }
}

TEST(OcclusionMap, SidesAreRoundedUpToAPowerOfTwo)
{
  const int cases[][2] = {{32, 32}, {20, 32}, {33, 64}, {1, 1}, {0, 1}, {-5, 1}, {100000, OcclusionMap::MAX_SIZE}};
  for (const auto &c : cases)
  {
    OcclusionMap map(c[0], c[0]);
    EXPECT_EQ(map.getWidth(), c[1]) << c[0];
    EXPECT_EQ(map.getHeight(), c[1]);
    map.addOccluders(nullptr, 0);
    DumpOccluder w = wall(0.5f);
    map.addOccluders(&w, 1);
    map.prepareFor(Matrix44::IDENT);
    EXPECT_TRUE(map.isOccludedFor(box({-0.1f, -0.1f, 0.8f}, {0.1f, 0.1f, 0.9f}), Matrix44::IDENT)) << c[0];
  }
}

TEST(OcclusionMap, OccluderSetsAndRefusedOccluders)
{
  OcclusionMap map(8, 8);
  EXPECT_EQ(map.addOccluders(nullptr, 0), 0); // an empty list still takes an id
  DumpOccluder good = wall(0.5f), badIndex = wall(0.5f), tooMany = wall(0.5f);
  badIndex.indices[4] = 4;
  tooMany.vertices.resize(size_t(OcclusionMap::MAX_OCCLUDER_VERTICES) + 1);
  const DumpOccluder list[] = {badIndex, good, tooMany, good};
  EXPECT_EQ(map.addOccluders(list, 4), 1);
  EXPECT_EQ(map.occluderCount(), 2);
  EXPECT_EQ(map.addOccluders(&good, 1), 2);
  map.removeOccluders(7);
  EXPECT_EQ(map.occluderCount(), 3);
  map.removeOccluders(1);
  EXPECT_EQ(map.occluderCount(), 1);
  map.removeOccluders(2);
  EXPECT_EQ(map.occluderCount(), 0);
  // Without occluders nothing is hidden.
  map.prepareFor(Matrix44::IDENT);
  EXPECT_FALSE(map.isOccludedFor(box({-0.1f, -0.1f, 0.8f}, {0.1f, 0.1f, 0.9f}), Matrix44::IDENT));
}

TEST(OcclusionMap, HalfCoveragesCompleteACellOnlyTogetherAndKeepTheFartherDepth)
{
  // Upper-left half of the screen at 0.5, lower-right half at 0.8: the diagonal cells get half from each.
  const DumpOccluder nearHalf = screen_triangle({-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f});
  const DumpOccluder farHalf = screen_triangle({1, 1, 0.8f}, {1, -1, 0.8f}, {-1, -1, 0.8f});
  for (bool both : {true, false})
  {
    OcclusionMap map(4, 4);
    map.addOccluders(&nearHalf, 1);
    if (both)
      map.addOccluders(&farHalf, 1);
    map.prepareFor(Matrix44::IDENT);
    for (int k = 0; k < 4; k++)
    {
      const int col = k, row = 3 - k; // the diagonal from bottom-left to top-right
      EXPECT_NEAR(map.cellCoverage(col, row), both ? 1.f : 0.5f, 1e-5f) << col;
      EXPECT_NEAR(map.cellDepth(col, row), both ? 0.8f : 1.f, 1e-5f) << col;
    }
    EXPECT_NEAR(map.cellDepth(0, 0), 0.5f, 1e-5f);
    EXPECT_NEAR(map.cellCoverage(0, 0), 1.f, 1e-5f);
    EXPECT_NEAR(map.cellDepth(3, 3), both ? 0.8f : 1.f, 1e-5f);
    // Behind the near half, and in front of the far one.
    EXPECT_TRUE(map.isOccludedFor(box({-0.9f, 0.6f, 0.6f}, {-0.6f, 0.9f, 0.7f}), Matrix44::IDENT));
    EXPECT_FALSE(map.isOccludedFor(box({0.6f, -0.9f, 0.6f}, {0.9f, -0.6f, 0.7f}), Matrix44::IDENT));
    EXPECT_EQ(map.isOccludedFor(box({0.6f, -0.9f, 0.85f}, {0.9f, -0.6f, 0.9f}), Matrix44::IDENT), both);
  }
}

TEST(OcclusionMap, AWallHidesWhatIsBehindItFromTheFrontOnly)
{
  const Matrix44 vp = perspective(1, 100);
  for (bool facing : {true, false})
  {
    OcclusionMap map(32, 32);
    DumpOccluder w = wall(10, facing);
    for (Point3 &p : w.vertices)
      p = Point3(p.x * 10, p.y * 10, p.z);
    const float sphere[5] = {0, 0, 10, 60, 3600};
    std::copy(sphere, sphere + 5, w.sphere);
    map.addOccluders(&w, 1);
    map.prepareFor(vp);
    struct Case
    {
      BBox3 b;
      bool hidden;
    } cases[] = {
      {box({-1, -1, 20}, {1, 1, 22}), true},     // behind the wall
      {box({-1, -1, 5}, {1, 1, 6}), false},      // in front of it
      {box({-1, -1, -1}, {1, 1, 20}), false},    // a corner behind the camera
    };
    for (const Case &c : cases)
      EXPECT_EQ(map.isOccludedFor(c.b, vp), c.hidden && facing) << facing << " " << c.b.lim[0].z;
    // Wholly beside the grid: no cell says it is seen.
    EXPECT_TRUE(map.isOccludedFor(box({100, 0, 20}, {101, 1, 21}), vp));
  }
}

TEST(OcclusionMap, ATriangleCutByTheNearPlaneStillOccludes)
{
  // A floor-to-ceiling wall that starts behind the camera and runs far ahead on the right half.
  const Matrix44 vp = perspective(1, 100);
  DumpOccluder o;
  o.vertices = {{0.5f, -50, -5}, {0.5f, 50, -5}, {0.5f, 50, 60}, {0.5f, -50, 60}};
  o.indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}; // both windings: one of them faces the camera
  const float sphere[5] = {0.5f, 0, 27, 90, 8100};
  std::copy(sphere, sphere + 5, o.sphere);
  OcclusionMap map(32, 32);
  map.addOccluders(&o, 1);
  map.prepareFor(vp);
  EXPECT_TRUE(map.isOccludedFor(box({3, -1, 20}, {4, 1, 22}), vp));
  EXPECT_FALSE(map.isOccludedFor(box({-4, -1, 20}, {-3, 1, 22}), vp));
}

TEST(OcclusionMap, PrepareAndTestReadTheDriversView)
{
  ASSERT_TRUE(open_headless_driver("occlusion"))
    << Driver3d::get_last_error();
  {
    OcclusionMap map(32, 32);
    DumpOccluder w = wall(10);
    for (Point3 &p : w.vertices)
      p = Point3(p.x * 10, p.y * 10, p.z);
    const float sphere[5] = {0, 0, 10, 60, 3600};
    std::copy(sphere, sphere + 5, w.sphere);
    map.addOccluders(&w, 1);
    // The camera 5 behind the origin: the wall 15 ahead.
    TMatrix view = TMatrix::IDENT;
    view.col[3] = Point3(0, 0, 5);
    TMatrix world = TMatrix::IDENT;
    world.col[3] = Point3(1, 2, 3);
    ASSERT_TRUE(Driver3d::settm43(Driver3d::TM_VIEW, view));
    ASSERT_TRUE(Driver3d::settm43(Driver3d::TM_WORLD, world));
    ASSERT_TRUE(Driver3d::setpersp(1, 1, 1, 100));
    map.prepare();
    TMatrix after;
    ASSERT_TRUE(Driver3d::gettm43(Driver3d::TM_WORLD, after));
    EXPECT_EQ(after, TMatrix::IDENT);
    EXPECT_TRUE(map.isOccluded(box({-1, -1, 20}, {1, 1, 22})));
    EXPECT_FALSE(map.isOccluded(box({-1, -1, 0}, {1, 1, 2})));
  }
  Driver3d::release_driver();
}
