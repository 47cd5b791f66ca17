// Ray queries against a face-by-face walk in float, the same arithmetic in face order: the tree and
// its four-wide tests must give the same face, distance and weights to the last bit, on rays through
// shared edges and corners and on faces met at one distance (the lowest face wins).
#include "rtTestSoups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace rttest;

namespace
{
struct Answer
{
  int face = -1;
  float dist = 0, u = 0, v = 0;
};

bool sphere_before(const RtFaceRecord &r, const Point3 &p, const Point3 &d, float best)
{
  const Point3 c = r.center - p;
  const float f = c * c - r.radius2;
  if (f < 0)
    return true;
  const float b = c * d, disc = b * b - f;
  if (b < 0 || disc < 0)
    return false;
  const float ahead = b - best;
  return ahead < 0 || ahead * ahead < disc;
}

// One face by the rules of its solid sides; false when the ray misses it.
bool face_test(const Point3 &v0, const Point3 &v1, const Point3 &v2, int sides, const Point3 &s, const Point3 &d, float &t, float &u, float &v)
{
  const Point3 e1 = v1 - v0, e2 = v2 - v0, tv = s - v0;
  if (sides == 3)
  {
    const Point3 p = d % e2;
    const float det = e1 * p;
    if (det > -1e-6f && det < 1e-6f)
      return false;
    const Point3 q = tv % e1;
    u = (tv * p) / det, v = (d * q) / det, t = (e2 * q) / det;
    return !(std::signbit(u) || u > 1 || std::signbit(v) || v > 1 || u + v > 1 || t <= 0);
  }
  const bool back = sides == 2;
  const Point3 &a = back ? e2 : e1, &b = back ? e1 : e2;
  const Point3 p = d % b;
  const float det = a * p;
  if (det < 1e-6f)
    return false;
  const float wa = tv * p;
  const Point3 q = tv % a;
  const float wb = d * q;
  if (std::signbit(wa) || wa > det || std::signbit(wb) || wb > det || wa + wb > det)
    return false;
  t = (b * q) / det;
  u = (back ? wb : wa) / det, v = (back ? wa : wb) / det;
  return t > 0;
}

// Every face in order, nearest strictly first: of faces at one distance the lowest stays.
Answer face_by_face(const StaticSceneRayTracer &rt, const std::vector<uint32_t> &flags, const Point3 &p, const Point3 &d, float dist, int ignore)
{
  Answer best;
  best.dist = dist;
  for (int i = 0; i < rt.getFaceCount(); i++)
  {
    const int32_t g = int32_t(flags[size_t(i)]);
    if (i == ignore || (g & rt.excludeMask) || !(g & rt.includeMask) || !(g & 3))
      continue;
    if (!sphere_before(rt.getFaceRecords()[i], p, d, best.dist))
      continue;
    const int32_t *fv = rt.getFaceVerts() + 3 * i;
    float t, u, v;
    if (face_test(rt.getVerts()[fv[0]], rt.getVerts()[fv[1]], rt.getVerts()[fv[2]], (g | rt.forcedSides) & 3, p, d, t, u, v) && t < best.dist)
      best = {i, t, u, v};
  }
  return best;
}

bool inside(const BBox3 &box, const Point3 &p)
{
  for (int a = 0; a < 3; a++)
    if (!(box.lim[0][a] <= p[a] && p[a] <= box.lim[1][a]))
      return false;
  return true;
}

// A bumpy grid of cells of two faces each (every inner edge shared), then faces copied in place.
RtSoup grid_soup(uint32_t seed, int cells, int copies)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> bump(-0.4f, 0.4f);
  std::uniform_int_distribution<uint32_t> sides(1, 3);
  RtSoup soup;
  std::vector<float> h(size_t((cells + 1) * (cells + 1)));
  for (float &x : h)
    x = bump(rng);
  auto at = [&](int i, int j) { return Point3(float(i), h[size_t(i * (cells + 1) + j)], float(j)); };
  for (int i = 0; i < cells; i++)
    for (int j = 0; j < cells; j++)
    {
      soup.addTriangle(at(i, j), at(i, j + 1), at(i + 1, j), sides(rng));
      soup.addTriangle(at(i + 1, j), at(i, j + 1), at(i + 1, j + 1), sides(rng));
    }
  const size_t grid = soup.faces.size();
  for (int c = 0; c < copies; c++)
  {
    const RtSoupFace f = soup.faces[std::uniform_int_distribution<size_t>(0, grid - 1)(rng)];
    soup.addTriangle(soup.verts[f.v[0]], soup.verts[f.v[1]], soup.verts[f.v[2]], 3);
  }
  return soup;
}

// Points where faces meet: on shared edges (their ends included) and at corners.
Point3 meeting_point(std::mt19937 &rng, const RtSoup &soup, int cells)
{
  std::uniform_int_distribution<int> cell(0, cells - 1);
  const RtSoupFace &f = soup.faces[size_t(2 * (cell(rng) * cells + cell(rng)))];
  const Point3 &a = soup.verts[f.v[1]], &b = soup.verts[f.v[2]]; // the cell's diagonal
  switch (std::uniform_int_distribution<int>(0, 3)(rng))
  {
    case 0: return a;
    case 1: return soup.verts[f.v[0]];
    default: return a + (b - a) * std::uniform_real_distribution<float>(0, 1)(rng);
  }
}
struct Tally
{
  int rays = 0, hits = 0, ties = 0;
};

// The tracer against the walk face by face on one ray that starts inside the box: face, distance
// and weights to the last bit, the lowest of faces met at one distance, and the any-hit answer.
void expect_as_face_by_face(StaticSceneRayTracer &rt, const std::vector<uint32_t> &flags, const Point3 &p, const Point3 &d, float len, int ignore, Tally &tally, int i)
{
  const Answer want = face_by_face(rt, flags, p, d, len, ignore);
  float dist = len;
  const int face = rt.traceRayNormalized(p, d, dist, ignore);
  tally.rays++;
  ASSERT_EQ(face, want.face) << i;
  if (face >= 0)
  {
    tally.hits++;
    EXPECT_EQ(dist, want.dist) << i;
    EXPECT_EQ(rt.getHitU(), want.u) << i;
    EXPECT_EQ(rt.getHitV(), want.v) << i;
    // Another face at the same distance lost to the lower index.
    if (ignore < 0)
    {
      const Answer next = face_by_face(rt, flags, p, d, len, face);
      tally.ties += next.face > face && next.dist == want.dist;
    }
  }
  else
  {
    EXPECT_EQ(dist, len) << i;
  }
  if (ignore < 0)
  {
    EXPECT_EQ(rt.rayHit(p, d, len), face >= 0) << i;
  }
}

std::vector<uint32_t> face_flags(const StaticSceneRayTracer &rt)
{
  std::vector<uint32_t> flags(size_t(rt.getFaceCount()));
  for (int i = 0; i < rt.getFaceRefCount(); i++)
    flags[rt.getFaceRefs()[i] & 0xFFFFFFu] = rt.getFaceRefs()[i] >> 24;
  return flags;
}
} // namespace

TEST(RayTracer, TreeAnswersAsAWalkFaceByFace)
{
  constexpr int CELLS = 12;
  RtSoup soup = grid_soup(9, CELLS, 40);
  const RtSoup loose = random_soup(10, 150, 6);
  for (const RtSoupFace &f : loose.faces)
    soup.addTriangle(loose.verts[f.v[0]] + Point3(6, 0, 6), loose.verts[f.v[1]] + Point3(6, 0, 6), loose.verts[f.v[2]] + Point3(6, 0, 6), f.flags);
  for (const RtBuildParams &params : {RtBuildParams{}, RtBuildParams{0.45f, 2, 3}})
  {
    auto rt = load_tracer(soup, params);
    ASSERT_TRUE(rt);
    const std::vector<uint32_t> flags = face_flags(*rt);
    std::mt19937 rng(21);
    const BBox3 &box = rt->getBox();
    std::uniform_real_distribution<float> x(box.lim[0].x, box.lim[1].x), y(box.lim[0].y, box.lim[1].y), z(box.lim[0].z, box.lim[1].z);
    Tally tally;
    int edgeHits = 0;
    for (int i = 0; i < 12000; i++)
    {
      // Rays start inside the box, so the walk starts where they do. Every other ray passes through
      // a point where faces meet, some straight down onto the copies.
      Point3 d = random_unit(rng), p(x(rng), y(rng), z(rng));
      const bool meeting = i % 2;
      if (meeting)
      {
        const Point3 target = meeting_point(rng, soup, CELLS);
        if (i % 10 == 1)
          d = Point3(0, -1, 0);
        p = target - d * std::uniform_real_distribution<float>(0.05f, 0.3f)(rng);
        if (!inside(box, p))
          continue;
      }
      const float len = std::uniform_real_distribution<float>(0.5f, 30)(rng);
      const int ignore = i % 7 == 0 ? std::uniform_int_distribution<int>(0, int(soup.faces.size()) - 1)(rng) : -1;
      rt->forcedSides = i % 5 == 0 ? 3 : i % 5 == 1 ? 1 : 0;
      const int hitsBefore = tally.hits;
      expect_as_face_by_face(*rt, flags, p, d, len, ignore, tally, i);
      if (HasFatalFailure())
        return;
      edgeHits += meeting && tally.hits > hitsBefore;
    }
    EXPECT_GT(tally.hits, 3000);
    EXPECT_GT(edgeHits, 1000);
    EXPECT_GT(tally.ties, 0);
  }
}

// Rays that graze the faces: along shared edges, in the planes of faces, nearly level over the
// ground and along the axes, over faces of very different sizes in one tree (a node's boxes are
// coarse steps of its extent).
TEST(RayTracer, GrazingRaysAnswerAsAWalkFaceByFace)
{
  constexpr int CELLS = 10;
  RtSoup soup = grid_soup(31, CELLS, 20);
  std::mt19937 rng(32);
  for (int i = 0; i < 60; i++)
  {
    // Specks a thousandth of the level's size among the ground's faces, and long slivers across it.
    const Point3 c(std::uniform_real_distribution<float>(0.5f, CELLS - 0.5f)(rng), 0.6f, std::uniform_real_distribution<float>(0.5f, CELLS - 0.5f)(rng));
    const float size = i % 2 ? 0.01f : 0.002f;
    soup.addTriangle(c, c + random_unit(rng) * size, c + random_unit(rng) * size, 1 + i % 3);
    const Point3 a = random_point(rng, 0, CELLS), b = random_point(rng, 0, CELLS);
    soup.addTriangle(a, b, b + random_unit(rng) * 0.05f, 3);
  }
  auto rt = load_tracer(soup);
  ASSERT_TRUE(rt);
  const std::vector<uint32_t> flags = face_flags(*rt);
  const BBox3 &box = rt->getBox();
  Tally tally;
  std::uniform_real_distribution<float> unit(0, 1);
  for (int i = 0; i < 20000; i++)
  {
    const RtSoupFace &f = soup.faces[std::uniform_int_distribution<size_t>(0, soup.faces.size() - 1)(rng)];
    const Point3 v0 = soup.verts[f.v[0]], v1 = soup.verts[f.v[1]], v2 = soup.verts[f.v[2]];
    Point3 p, d;
    switch (i % 4)
    {
      case 0: // along an edge, from behind its start or from a point on it
        d = (v2 - v1).normalized();
        p = v1 - d * (i % 8 == 0 ? 0.0f : unit(rng));
        break;
      case 1: // in the face's plane, through a point inside it
      {
        const Point3 target = v0 + (v1 - v0) * (unit(rng) * 0.5f) + (v2 - v0) * (unit(rng) * 0.5f);
        d = ((v1 - v0) * (unit(rng) - 0.5f) + (v2 - v0) * (unit(rng) - 0.5f)).normalized();
        p = target - d * unit(rng);
        break;
      }
      case 2: // nearly level, at the ground's height
        d = Point3(unit(rng) - 0.5f, (unit(rng) - 0.5f) * 0.02f, unit(rng) - 0.5f).normalized();
        p = Point3(unit(rng) * CELLS, (unit(rng) - 0.5f) * 0.8f, unit(rng) * CELLS);
        break;
      default: // along an axis, through a corner
      {
        const int axis = i / 4 % 3;
        d = Point3(axis == 0, axis == 1, axis == 2) * (i % 8 < 4 ? 1.0f : -1.0f);
        p = v0 - d * unit(rng);
        break;
      }
    }
    if (!(d.length() > 0.5f) || !inside(box, p))
      continue;
    rt->forcedSides = i % 3 == 0 ? 3 : 0;
    const int ignore = i % 11 == 0 ? int(&f - soup.faces.data()) : -1;
    expect_as_face_by_face(*rt, flags, p, d, std::uniform_real_distribution<float>(0.1f, 20)(rng), ignore, tally, i);
    if (HasFatalFailure())
      return;
  }
  EXPECT_GT(tally.rays, 12000);
  EXPECT_GT(tally.hits, 5000);
  EXPECT_GT(tally.ties, 0);
}

// The orbiting camera's query, as the game makes it: the registry has rewritten every face's
// flags after the tree was made, the direction is the whole eye-to-goal vector (t up to 1), and
// the goal may lie inside the level or above it. From inside, the answer is the walk's to the last
// bit; from outside, the walk starts at the box, so the same face at the same distance within a
// micrometre.
TEST(RayTracer, CameraRaysAfterTheFlagsChangeAnswerAsAWalkFaceByFace)
{
  constexpr int CELLS = 12;
  RtSoup soup = grid_soup(41, CELLS, 30);
  soup.addTriangle({-1, -1, -1}, {-1, 10, -1}, {-1, -1, CELLS + 1}, 3); // a wall, so the box reaches above the ground
  auto rt = load_tracer(soup);
  ASSERT_TRUE(rt);
  // Sides 0 to 3 by face, some faces excluded: the tree's copies of the flags must follow.
  rt->rewriteFaceFlags([](uint32_t ref) {
    const uint32_t face = ref & 0xFFFFFFu;
    return face * 5 % 4 | (face % 13 == 0 ? 8u : 0u);
  });
  const std::vector<uint32_t> flags = face_flags(*rt);
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> unit(0, 1);
  const BBox3 &box = rt->getBox();
  int inner = 0, outer = 0, hits = 0;
  for (int i = 0; i < 6000; i++)
  {
    // A goal over the inside of a face of the ground, an eye a few metres off (below the ground
    // for some); every other goal high above the level.
    const RtSoupFace &f = soup.faces[size_t(std::uniform_int_distribution<int>(0, int(soup.faces.size()) - 2)(rng))];
    const Point3 &v0 = soup.verts[f.v[0]], &v1 = soup.verts[f.v[1]], &v2 = soup.verts[f.v[2]];
    const Point3 on = v0 + (v1 - v0) * (0.1f + unit(rng) * 0.4f) + (v2 - v0) * (0.1f + unit(rng) * 0.4f);
    const bool above = i % 2;
    const Point3 goal = above ? on + Point3(unit(rng) - 0.5f, 20 + unit(rng) * 30, unit(rng) - 0.5f) : on + Point3(0, 0.2f + unit(rng), 0);
    const Point3 eye = above ? on + Point3(0, -0.5f, 0) : goal + (random_unit(rng) + Point3(0, -0.8f, 0)) * (1 + unit(rng) * 6);
    const Point3 d = eye - goal;
    const float len = d.length(), t0 = i % 3 ? 1.f : 0.6f;
    const Point3 u(d.x / len, d.y / len, d.z / len);
    const Answer want = face_by_face(*rt, flags, goal, u, t0 * len, -1);
    float t = t0;
    const int face = rt->traceRay(goal, d, t);
    ASSERT_EQ(face, want.face) << i;
    hits += face >= 0;
    EXPECT_EQ(rt->rayHit(goal, u, t0 * len), face >= 0) << i;
    if (face < 0)
    {
      EXPECT_EQ(t, t0) << i;
    }
    else if (inside(box, goal))
    {
      inner++;
      EXPECT_EQ(t, want.dist / len) << i;
    }
    else
    {
      outer++;
      EXPECT_NEAR(t * len, want.dist, 1e-3f) << i;
    }
  }
  EXPECT_GT(inner, 1000);
  EXPECT_GT(outer, 1000);
  EXPECT_GT(hits, 2000);
}
