// Ray queries against a brute-force reference on random soups and rays, sidedness, masks, ties and
// the walk's corner cases.
#include "rtTestSoups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace rttest;

namespace
{
struct RefHit
{
  int face = -1;
  double t = 0;
};

// Every face, in double precision, by the same rules of solid sides and masks.
RefHit brute_force_ray(const RtSoup &soup, const Point3 &p, const Point3 &d, double dist, int32_t include = 3, int32_t exclude = 8)
{
  RefHit best;
  best.t = dist;
  for (size_t i = 0; i < soup.faces.size(); i++)
  {
    const RtSoupFace &f = soup.faces[i];
    if ((f.flags & exclude) || !(f.flags & include) || !(f.flags & 3))
      continue;
    double v[3][3];
    for (int k = 0; k < 3; k++)
      for (int a = 0; a < 3; a++)
        v[k][a] = soup.verts[f.v[k]][a];
    const double e1[3] = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
    const double e2[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double dn = d.x * n[0] + d.y * n[1] + d.z * n[2];
    if (!((dn < 0 && (f.flags & 1)) || (dn > 0 && (f.flags & 2))))
      continue;
    const double t = ((v[0][0] - p.x) * n[0] + (v[0][1] - p.y) * n[1] + (v[0][2] - p.z) * n[2]) / dn;
    if (!(t > 0 && t < best.t))
      continue;
    const double x[3] = {p.x + d.x * t - v[0][0], p.y + d.y * t - v[0][1], p.z + d.z * t - v[0][2]};
    // Barycentric weights from the sub-triangle areas along the normal.
    auto cross_dot = [&](const double a[3], const double b[3]) {
      return ((a[1] * b[2] - a[2] * b[1]) * n[0] + (a[2] * b[0] - a[0] * b[2]) * n[1] + (a[0] * b[1] - a[1] * b[0]) * n[2]) /
        (n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    };
    const double wv = cross_dot(e1, x), wu = cross_dot(x, e2);
    if (wu < 0 || wv < 0 || wu + wv > 1)
      continue;
    best = {int(i), t};
  }
  return best;
}

struct SoupCase
{
  const char *name;
  uint32_t seed;
  int faces;
  float span, offset;
  RtBuildParams params;
};

const SoupCase soup_cases[] = {
  {"auto cells", 1, 400, 10, 0, {}},
  {"small cells, deep octree", 2, 300, 10, 0, {0.37f, 2, 4}},
  {"one cell", 3, 100, 5, 0, {50, 2, 3}},
  {"far from the origin", 4, 300, 8, 1000, {0.9f, 2, 2}},
  {"negative corner", 5, 300, 8, -500, {}},
};
} // namespace

TEST(RayTracer, RandomRaysAgreeWithBruteForce)
{
  for (const SoupCase &c : soup_cases)
  {
    SCOPED_TRACE(c.name);
    RtSoup soup = random_soup(c.seed, c.faces, c.span);
    for (Point3 &v : soup.verts)
      v = v + Point3(c.offset, c.offset * 0.5f, -c.offset);
    auto rt = load_tracer(soup, c.params);
    ASSERT_TRUE(rt);
    std::mt19937 rng(c.seed * 77);
    const Point3 shift(c.offset, c.offset * 0.5f, -c.offset);
    int hits = 0, mismatches = 0;
    for (int i = 0; i < 1500; i++)
    {
      // Half the rays start inside the soup's box, half outside it.
      const Point3 p = shift + random_point(rng, i % 2 ? -c.span : -3 * c.span, i % 2 ? c.span : 3 * c.span);
      const Point3 d = random_unit(rng);
      const float len = std::uniform_real_distribution<float>(0.5f, 6 * c.span)(rng);
      const RefHit ref = brute_force_ray(soup, p, d, len);
      float dist = len;
      const int face = rt->traceRayNormalized(p, d, dist);
      const float u = rt->getHitU(), v = rt->getHitV();
      EXPECT_EQ(rt->rayHit(p, d, len), face >= 0);
      if (face != ref.face)
      {
        // Rays through a shared edge may take either face at the same distance.
        if (face < 0 || ref.face < 0 || std::fabs(dist - ref.t) > 1e-3 * std::max(1.f, std::fabs(c.offset)))
          mismatches++;
        continue;
      }
      if (face < 0)
      {
        EXPECT_EQ(dist, len);
        continue;
      }
      hits++;
      EXPECT_NEAR(dist, ref.t, 2e-3 * std::max(1.f, std::fabs(c.offset) * 0.1f));
      const RtSoupFace &f = soup.faces[face];
      const Point3 &v0 = soup.verts[f.v[0]];
      const Point3 at = v0 + (soup.verts[f.v[1]] - v0) * u + (soup.verts[f.v[2]] - v0) * v;
      EXPECT_NEAR((at - (p + d * dist)).length(), 0, 5e-3 * std::max(1.f, std::fabs(c.offset) * 0.1f));
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(hits, 100);
  }
}

TEST(RayTracer, SolidSidesDecideWhichWayRaysHit)
{
  // Three squares facing +y at heights 1, 2 and 3 with only the front, only the back, or both solid.
  const struct
  {
    uint32_t flags;
    bool hitGoingDown, hitGoingUp;
  } cases[] = {{1, true, false}, {2, false, true}, {3, true, true}, {0, false, false}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.flags);
    RtSoup soup;
    soup.addTriangle({-1, 1, -1}, {-1, 1, 1}, {1, 1, -1}, c.flags); // normal +y
    soup.addTriangle({5, 0, 5}, {5, 0, 6}, {6, 0, 5}, 1);          // keeps the box from being flat
    auto rt = load_tracer(soup);
    float down = 10, up = 10;
    EXPECT_EQ(rt->traceRayNormalized({-0.5f, 5, -0.5f}, {0, -1, 0}, down) == 0, c.hitGoingDown);
    EXPECT_EQ(rt->traceRayNormalized({-0.5f, -3, -0.5f}, {0, 1, 0}, up) == 0, c.hitGoingUp);
    EXPECT_FLOAT_EQ(down, c.hitGoingDown ? 4 : 10);
    EXPECT_FLOAT_EQ(up, c.hitGoingUp ? 4 : 10);
    DynArray found;
    dyn_array_init(&found, main_allocator);
    BBox3 around;
    around += Point3(-2, 0, -2);
    around += Point3(2, 2, 2);
    EXPECT_EQ(rt->getFacesInBox(found, around), c.flags ? 1 : 0);
    dyn_array_free(&found);
    // Forced sides make a one-sided face solid both ways; masks hide it.
    if (c.flags)
    {
      rt->forcedSides = 3;
      float t = 10;
      EXPECT_EQ(rt->traceRayNormalized({-0.5f, -3, -0.5f}, {0, 1, 0}, t), 0);
      rt->forcedSides = 0;
      rt->excludeMask = int32_t(c.flags);
      t = 10;
      EXPECT_EQ(rt->traceRayNormalized({-0.5f, 5, -0.5f}, {0, -1, 0}, t), -1);
    }
  }
}

TEST(RayTracer, TiesIgnoredFacesAndDirectionLength)
{
  RtSoup soup;
  for (int i = 0; i < 2; i++) // two faces in the same place
    soup.addTriangle({-1, 0, -1}, {-1, 0, 1}, {1, 0, -1}, 3);
  soup.addTriangle({-1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, 3);
  auto rt = load_tracer(soup);
  float t = 10;
  EXPECT_EQ(rt->traceRayNormalized({-0.5f, 2, -0.5f}, {0, -1, 0}, t), 0); // the first one tested
  t = 10;
  EXPECT_EQ(rt->traceRayNormalized({-0.5f, 2, -0.5f}, {0, -1, 0}, t, 0), 1);
  // A direction of length 2 searches twice t and answers in units of the direction.
  t = 1.5f;
  EXPECT_EQ(rt->traceRay({-0.5f, 2, -0.5f}, {0, -2, 0}, t), 0);
  EXPECT_FLOAT_EQ(t, 1);
  t = 0.9f;
  EXPECT_EQ(rt->traceRay({-0.5f, 2, -0.5f}, {0, -2, 0}, t), -1);
  EXPECT_FLOAT_EQ(t, 0.9f);
  t = 1;
  EXPECT_EQ(rt->traceRay({-0.5f, 2, -0.5f}, {0, 0, 0}, t), -1);
  // No distance: nothing, also from inside the box.
  float none = 0;
  EXPECT_EQ(rt->traceRayNormalized({-0.5f, -0.5f, -0.5f}, {0, 1, 0}, none), -1);
  EXPECT_FALSE(rt->rayHit({-0.5f, -0.5f, -0.5f}, {0, 1, 0}, 0));
}

TEST(RayTracer, TiesAmongManyFacesInOnePlaceGoToTheLowest)
{
  // Forty copies of one face (more than a leaf holds, so they are spread over several) behind a
  // face off to the side; the rays start on the copies' box faces and move along one axis only.
  RtSoup soup;
  soup.addTriangle({5, -1, -1}, {5, -1, 1}, {5, 1, -1}, 3);
  for (int i = 0; i < 40; i++)
    soup.addTriangle({-1, 0, -1}, {-1, 0, 1}, {1, 0, -1}, 3);
  auto rt = load_tracer(soup);
  for (float y : {2.f, 0.f + 1e-3f})
  {
    float dist = 10;
    EXPECT_EQ(rt->traceRayNormalized({-1, y, -0.5f}, {0, -1, 0}, dist), 1) << y;
    EXPECT_NEAR(dist, y, 1e-6f);
  }
  float dist = 10;
  EXPECT_EQ(rt->traceRayNormalized({-0.5f, 1, -1}, {0, -1, 0}, dist, 1), 2);
  dist = 10;
  EXPECT_EQ(rt->traceRayNormalized({0, 0, -0.5f}, {1, 0, 0}, dist), 0); // in the copies' plane
  EXPECT_FLOAT_EQ(dist, 5);
  EXPECT_TRUE(rt->rayHit({-0.5f, 1, -0.5f}, {0, -1, 0}, 2));
  EXPECT_FALSE(rt->rayHit({-0.5f, 1, -0.5f}, {0, -1, 0}, 0.5f));
}

TEST(RayTracer, FacesAtTheEndsOfTheFloatRangeLeaveTheOthersHittable)
{
  // Eight faces moved in the image to the largest floats, where any margin around them overflows.
  RtSoup soup;
  soup.addTriangle({-1, 0, -1}, {-1, 0, 1}, {1, 0, -1}, 3);
  for (int i = 0; i < 8; i++)
    soup.addTriangle({2, 0, 2}, {2, 0, 3}, {3, 0, 2}, 3);
  std::vector<uint8_t> image = build_rt_image(soup);
  int32_t vertsAt;
  memcpy(&vertsAt, image.data() + rtdump::HDR_VERTS, 4);
  const float big = std::numeric_limits<float>::max();
  for (int v = 3; v < 27; v++)
  {
    const Point3 p(big, v < 15 ? big : -big, big);
    memcpy(image.data() + vertsAt + 12 * v, &p, 12);
  }
  auto rt = load_tracer(image);
  ASSERT_TRUE(rt);
  float dist = 10;
  EXPECT_EQ(rt->traceRayNormalized({-0.5f, 1, -0.5f}, {0, -1, 0}, dist), 0);
  EXPECT_FLOAT_EQ(dist, 1);
  dist = 10;
  EXPECT_EQ(rt->traceRayNormalized({2.2f, 1, 2.2f}, {0, -1, 0}, dist), -1);
}

TEST(RayTracer, AxisAlignedRaysWalkOneAxis)
{
  // A row of walls along x, one per cell, crossed by rays exactly along x in both directions.
  RtSoup soup;
  for (int i = 0; i < 8; i++)
    soup.addTriangle({float(i) + 0.5f, -1, -1}, {float(i) + 0.5f, -1, 3}, {float(i) + 0.5f, 3, -1}, 3);
  auto rt = load_tracer(soup, {1, 2, 2});
  for (int i = 0; i < 8; i++)
  {
    float dist = 20;
    EXPECT_EQ(rt->traceRayNormalized({-2, 0.25f, 0.25f}, {1, 0, 0}, dist, -1), 0);
    EXPECT_NEAR(dist, 2.5f, 1e-5f);
    dist = 20;
    EXPECT_EQ(rt->traceRayNormalized({float(i), 0.25f, 0.25f}, {1, 0, 0}, dist), i);
    EXPECT_FLOAT_EQ(dist, 0.5f);
    dist = 20;
    EXPECT_EQ(rt->traceRayNormalized({float(i) + 1, 0.25f, 0.25f}, {-1, 0, 0}, dist), i);
    EXPECT_FLOAT_EQ(dist, 0.5f);
  }
}

TEST(RayTracer, RayStartingOnACellBoundaryWalksTheCellsItCrosses)
{
  // From x = 0 exactly (a cell boundary), climbing steeply in y: the ray stays in the cells of
  // x = 0 for ten cells, where a small face waits at y = 3.2; a face at x < 0 widens the box.
  RtSoup soup;
  soup.addTriangle({0.2f, 3.2f, 0.3f}, {0.2f, 3.2f, 0.7f}, {0.5f, 3.2f, 0.3f}, 3);
  soup.addTriangle({-2, 0, 0}, {-2, 0, 1}, {-1.5f, 0, 0}, 3);
  soup.addTriangle({0, 12, 0}, {0, 12, 1}, {1, 12, 0}, 3);
  auto rt = load_tracer(soup, {1, 2, 1});
  const Point3 d = Point3(0.1f, 1, 0).normalized();
  const Point3 p(0, 0.5f, 0.5f);
  float dist = 20;
  EXPECT_EQ(rt->traceRayNormalized(p, d, dist), 0);
  EXPECT_EQ(brute_force_ray(soup, p, d, 20).face, 0);
}

TEST(RayTracer, FacesInBoxAreReportedOnce)
{
  const RtSoup soup = random_soup(9, 300, 10);
  auto rt = load_tracer(soup, {0.8f, 2, 3});
  std::mt19937 rng(5);
  for (int i = 0; i < 200; i++)
  {
    BBox3 box;
    box += random_point(rng, -12, 12);
    box += random_point(rng, -12, 12);
    Tab<int32_t> found;
    const int n = rt->getFacesInBox(found, box);
    EXPECT_EQ(n, found.size());
    std::vector<bool> seen(soup.faces.size());
    for (int32_t f : found)
    {
      ASSERT_FALSE(seen[f]) << "face " << f << " twice";
      seen[f] = true;
    }
    // Every solid face with all its corners in the box is found.
    for (size_t f = 0; f < soup.faces.size(); f++)
    {
      bool inside = true;
      for (int k = 0; k < 3; k++)
        for (int a = 0; a < 3; a++)
        {
          const float x = soup.verts[soup.faces[f].v[k]][a];
          inside = inside && x >= box.lim[0][a] && x <= box.lim[1][a];
        }
      EXPECT_TRUE(!inside || seen[f]) << "face " << f;
    }
  }
  // An empty box finds nothing; the output keeps what it held and grows by what is found.
  Tab<int32_t> found;
  found.append(-7);
  EXPECT_EQ(rt->getFacesInBox(found, BBox3()), 0);
  EXPECT_EQ(found.size(), 1);
}

TEST(RayTracer, EmptyTracerAndEmptySoupFindNothing)
{
  StaticSceneRayTracer fresh;
  auto empty = load_tracer(RtSoup{});
  ASSERT_TRUE(empty);
  for (StaticSceneRayTracer *rt : {&fresh, empty.get()})
  {
    float dist = 100;
    EXPECT_EQ(rt->traceRayNormalized({0, 0, 0}, {0, 1, 0}, dist), -1);
    EXPECT_FALSE(rt->rayHit({0, 0, 0}, {0, 1, 0}, 100));
    CapsuleQuery q;
    q.set({0, 0, 0}, {1, 1, 1}, 1);
    Point3 sp, fp;
    float sep = 1;
    EXPECT_EQ(rt->clipCapsule(q, sp, fp, sep, {0, 1, 0}), -1);
    Tab<int32_t> found;
    BBox3 box;
    box += Point3(-100, -100, -100);
    box += Point3(100, 100, 100);
    EXPECT_EQ(rt->getFacesInBox(found, box), 0);
  }
}

TEST(RayTracer, RaysFromFarAwayEnterTheCellsDirectly)
{
  // Small cells and a ray from 10 km: the walk starts a metre (a hundred cells) before the box.
  RtSoup soup;
  soup.addTriangle({-1, 0, -1}, {-1, 0, 1}, {1, 0, -1}, 3);
  soup.addTriangle({1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, 3);
  soup.addTriangle({-1, -0.5f, -1}, {-1, -0.5f, 1}, {1, -0.5f, -1}, 3);
  auto rt = load_tracer(soup, {0.01f, 2, 4});
  for (const Point3 &d : {Point3(0, -1, 0), Point3(0.00001f, -1, 0.00002f).normalized()})
  {
    float dist = 2e4f;
    EXPECT_GE(rt->traceRayNormalized({0.3f, 1e4f, 0.2f}, d, dist), 0);
    EXPECT_NEAR(dist, 1e4f, 0.01f);
  }
  float dist = 2e4f; // passing beside the box
  EXPECT_EQ(rt->traceRayNormalized({3, 1e4f, 0.2f}, {0, -1, 0}, dist), -1);
}
