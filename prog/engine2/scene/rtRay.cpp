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
// The ray as the box tests take it, four boxes at a time: an axis it does not move along gets a
// huge inverse, never an infinite one, so no box corner gives 0 * inf.
struct BoxRay
{
  __m128 start[3], inverse[3];

  explicit BoxRay(const Point3 &p, const Point3 &d)
  {
    for (int a = 0; a < 3; a++)
    {
      start[a] = _mm_set1_ps(p[a]);
      inverse[a] = _mm_set1_ps(std::fabs(d[a]) > 1e-30f ? 1 / d[a] : std::copysign(1e30f, d[a]));
    }
  }

  // Bit i: the ray enters box i before far, at enter[i].
  int enters(const float lo[3][4], const float hi[3][4], float far, float enter[4]) const
  {
    __m128 near = _mm_setzero_ps(), until = _mm_set1_ps(far);
    for (int a = 0; a < 3; a++)
    {
      const __m128 t0 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(lo[a]), start[a]), inverse[a]);
      const __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(hi[a]), start[a]), inverse[a]);
      near = _mm_max_ps(near, _mm_min_ps(t0, t1));
      until = _mm_min_ps(until, _mm_max_ps(t0, t1));
    }
    _mm_storeu_ps(enter, near);
    return _mm_movemask_ps(_mm_cmple_ps(near, until));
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
  RayEntry *stack = rayStack.data();
  int n = 0;
  uint32_t at = 0;
  for (;;)
  {
    // The children the ray enters go on the stack nearest on top.
    const RayNode &node = rayNodes[at];
    float enter[4];
    const int hits = box.enters(node.lo, node.hi, ray.best, enter);
    const int below = n;
    for (int i = 0; i < 4; i++)
    {
      if (!(hits >> i & 1) || (!node.child[i] && !node.count[i]))
        continue;
      const RayEntry e{node.child[i], node.count[i], enter[i]};
      __builtin_prefetch(e.count ? static_cast<const void *>(&rayTriangles[e.child]) : &rayNodes[e.child]);
      int k = n++;
      for (; k > below && stack[k - 1].enter < e.enter; k--)
        stack[k] = stack[k - 1];
      stack[k] = e;
    }
    // The nearest node put aside that still begins before the best hit; leaves on the way are tested.
    for (;;)
    {
      if (!n)
        return;
      const RayEntry e = stack[--n];
      if (e.enter > ray.best)
        continue;
      if (!e.count)
      {
        at = e.child;
        break;
      }
      for (const RayTriangle *tri = &rayTriangles[e.child], *end = tri + e.count; tri < end; tri++)
        if (testRayFace(*tri, ray) && ray.anyHit)
          return;
    }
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
