// Ray queries: the rays' tree of boxes, nearest box first, and the triangle tests by the faces'
// solid sides.
#include "rayTracer_local.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace rtdump;

struct StaticSceneRayTracer::RayState
{
  Point3 start, dir;
  float best;
  int face = -1;
  bool anyHit;
  int ignoreFace;
};

namespace
{
// Square root through the reciprocal estimate and one Newton step.
float sqrt_estimate(float x)
{
  if (x == 0)
    return 0;
  const float y = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
  return x * y * (y * x * y - 3) * -0.5f;
}

// The sphere test of nodes and faces, which also drops a sphere that begins at or beyond the best
// hit so far: nothing inside it can be nearer.
inline bool sphere_before(const Point3 &c, float r2, const Point3 &p, const Point3 &d, float best)
{
  const Point3 v = c - p;
  const float f = v * v - r2;
  if (f < 0)
    return true;
  const float b = v * d, disc = b * b - f;
  if (b < 0 || disc < 0)
    return false;
  const float ahead = b - best;
  return ahead < 0 || ahead * ahead < disc;
}

// The tracer's own sphere: met within the ray's length (or the ray starts inside it).
bool ray_reaches_sphere(const Point3 &c, float r2, const Point3 &p, const Point3 &d, float length)
{
  const Point3 v = c - p;
  const float f = v * v - r2;
  if (f < 0)
    return true;
  const float b = v * d, disc = b * b - f;
  if (b < 0 || disc < 0)
    return false;
  return b - sqrt_estimate(disc) < length;
}

inline bool inside_box(const BBox3 &b, const Point3 &p)
{
  for (int a = 0; a < 3; a++)
    if (!(b.lim[0][a] <= p[a] && p[a] <= b.lim[1][a]))
      return false;
  return true;
}

// The smallest fraction of p..e at which the segment meets a face of the box.
bool box_crossing(const BBox3 &box, const Point3 &p, const Point3 &e, float &w_min)
{
  bool crossed = false;
  for (int a = 0; a < 3; a++)
    for (int side = 0; side < 2; side++)
    {
      const float plane = box.lim[side][a];
      if (std::fabs(e[a] - plane) > 1.1920929e-7f && std::signbit(p[a] - plane) == std::signbit(e[a] - plane))
        continue;
      const float w = (plane - p[a]) / (e[a] - p[a]);
      if (w < 0)
        continue;
      const Point3 at = p + (e - p) * w;
      const int b = (a + 1) % 3, c = (a + 2) % 3;
      if (!(box.lim[0][b] <= at[b] && at[b] <= box.lim[1][b] && box.lim[0][c] <= at[c] && at[c] <= box.lim[1][c]))
        continue;
      if (!crossed || w < w_min)
        w_min = w;
      crossed = true;
    }
  return crossed;
}
// The ray as the box tests take it: an axis it does not move along gets a huge inverse, never an
// infinite one, so a start on a box face gives no 0 * inf.
struct BoxRay
{
  float start[3], inverse[3];

  explicit BoxRay(const Point3 &p, const Point3 &d)
  {
    for (int a = 0; a < 3; a++)
    {
      start[a] = p[a];
      inverse[a] = std::fabs(d[a]) > 1e-30f ? 1 / d[a] : std::copysign(1e30f, d[a]);
    }
  }

  // Where the ray enters the box, when it does before far.
  bool enters(const float lo[3], const float hi[3], float far, float &enter) const
  {
    float near = 0;
    for (int a = 0; a < 3; a++)
    {
      const float t0 = (lo[a] - start[a]) * inverse[a], t1 = (hi[a] - start[a]) * inverse[a];
      near = std::max(near, std::min(t0, t1));
      far = std::min(far, std::max(t0, t1));
    }
    enter = near;
    return near <= far;
  }
};
} // namespace

// Inlined into the leaf loop: the call was a good part of the walk.
__attribute__((always_inline)) inline bool StaticSceneRayTracer::testRayFace(const RayTriangle &tri, RayState &ray)
{
  const int face = int(tri.face);
  const int32_t g = int32_t(tri.flags);
  if (face == ray.ignoreFace || (g & excludeMask) || !(g & includeMask) || !(g & 3))
    return false;
  if (!sphere_before(tri.center, tri.radius2, ray.start, ray.dir, ray.best))
    return false;
  const Point3 &e1 = tri.e1, &e2 = tri.e2, tv = ray.start - tri.v0;
  const Point3 &d = ray.dir;
  float u, v, t;
  switch ((g | forcedSides) & 3)
  {
    case 3:
    {
      const Point3 p = d % e2;
      const float det = e1 * p;
      if (det > -1e-6f && det < 1e-6f)
        return false;
      const Point3 q = tv % e1;
      u = (tv * p) / det;
      v = (d * q) / det;
      t = (e2 * q) / det;
      if (std::signbit(u) || u > 1 || std::signbit(v) || v > 1 || u + v > 1 || t <= 0)
        return false;
      break;
    }
    case 1:
    case 2:
    {
      // The back side is the front side of the face with V1 and V2 exchanged.
      const bool back = ((g | forcedSides) & 3) == 2;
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
      if (t <= 0)
        return false;
      u = (back ? wb : wa) / det;
      v = (back ? wa : wb) / det;
      break;
    }
    default: return false;
  }
  // Of faces met at one distance the lowest wins, whatever order the tree gives them in.
  if (!(t < ray.best || (t == ray.best && face < ray.face)))
    return false;
  ray.best = t;
  hitU = u;
  hitV = v;
  ray.face = face;
  return true;
}

void StaticSceneRayTracer::walkRayTree(RayState &ray)
{
  const BoxRay box(ray.start, ray.dir);
  float enter;
  if (!box.enters(rayNode(0).lo, rayNode(0).hi, ray.best, enter))
    return;
  RayEntry *stack = rayStack.data();
  int n = 0;
  uint32_t at = 0;
  for (;;)
  {
    const RayNode &node = rayNode(at);
    if (node.count)
    {
      for (const RayTriangle *tri = &rayTriangles[node.first], *end = tri + node.count; tri < end; tri++)
        if (testRayFace(*tri, ray) && ray.anyHit)
          return;
    }
    else
    {
      const RayNodePair &pair = rayNodes[node.first >> 1];
      const RayNode &a = pair.half[0], &b = pair.half[1];
      float enterA, enterB;
      const bool inA = box.enters(a.lo, a.hi, ray.best, enterA), inB = box.enters(b.lo, b.hi, ray.best, enterB);
      // The pairs below are what the walk reads next or soon: start their loads now.
      if (inA && !a.count)
        __builtin_prefetch(&rayNodes[a.first >> 1]);
      if (inB && !b.count)
        __builtin_prefetch(&rayNodes[b.first >> 1]);
      if (inA && inB)
      {
        const bool aFirst = enterA <= enterB;
        stack[n++] = {node.first + aFirst, aFirst ? enterB : enterA};
        at = node.first + !aFirst;
        continue;
      }
      if (inA || inB)
      {
        at = node.first + inB;
        continue;
      }
    }
    // The nearest box put aside that still begins before the best hit.
    do
    {
      if (!n)
        return;
      n--;
    } while (stack[n].enter > ray.best);
    at = stack[n].node;
  }
}

int StaticSceneRayTracer::rayQuery(const Point3 &p, const Point3 &d, float &dist, int ignore_face, bool any_hit)
{
  if (!(dist > 0) || rayNodes.empty())
    return -1;
  const Point3 e = p + d * dist;
  float s = 0;
  if (!inside_box(box, p))
  {
    if (!ray_reaches_sphere(sphere.c, sphere.r2, p, d, dist))
      return -1;
    float w = 0;
    if (!box_crossing(box, p, e, w))
      return -1;
    s = dist * 0.9999f * w;
  }
  RayState ray{p + d * s, d, dist - s, -1, any_hit, ignore_face};
  walkRayTree(ray);
  if (ray.face >= 0)
    dist = ray.best + s;
  return ray.face;
}

int StaticSceneRayTracer::traceRayNormalized(const Point3 &origin, const Point3 &unit_dir, float &dist, int ignore_face)
{
  return rayQuery(origin, unit_dir, dist, ignore_face, false);
}

int StaticSceneRayTracer::traceRay(const Point3 &origin, const Point3 &dir, float &t, int ignore_face)
{
  const float len = dir.length();
  if (!(len != 0) || std::isnan(len))
    return -1;
  float dist = t * len;
  const int face = rayQuery(origin, Point3(dir.x / len, dir.y / len, dir.z / len), dist, ignore_face, false);
  if (face >= 0)
    t = dist / len;
  return face;
}

bool StaticSceneRayTracer::rayHit(const Point3 &origin, const Point3 &unit_dir, float dist)
{
  // Any face will do: the walk ends at the first one accepted.
  return rayQuery(origin, unit_dir, dist, -1, true) >= 0;
}
