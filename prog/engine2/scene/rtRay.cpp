// Ray queries: the rays' tree of boxes, nearest box first, and the triangle tests by the faces'
// solid sides.
#include "rayTracer_local.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace rtdump;

struct StaticSceneRayTracer::RayState
{
  Point3 start, dir;
  float best;
  int face = -1;
  bool anyHit;
  int ignoreFace;
  __m128 start4[3], dir4[3]; // start and dir in every lane

  RayState(const Point3 &s, const Point3 &d, float b, bool any_hit, int ignore_face) :
    start(s), dir(d), best(b), anyHit(any_hit), ignoreFace(ignore_face)
  {
    for (int a = 0; a < 3; a++)
      start4[a] = _mm_set1_ps(s[a]), dir4[a] = _mm_set1_ps(d[a]);
  }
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
// Four lanes of a vector, axis by axis, and the float arithmetic of Point3 on them, operation for
// operation, so that every lane gets the bits a face tested on its own would.
struct Lanes
{
  __m128 x, y, z;
};

inline Lanes lanes_of(const float v[3][4]) { return {_mm_load_ps(v[0]), _mm_load_ps(v[1]), _mm_load_ps(v[2])}; }
inline Lanes lanes_of(const __m128 v[3]) { return {v[0], v[1], v[2]}; }
inline Lanes operator-(const Lanes &a, const Lanes &b) { return {_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)}; }
inline __m128 dot(const Lanes &a, const Lanes &b)
{
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}
inline Lanes cross(const Lanes &a, const Lanes &b)
{
  return {_mm_sub_ps(_mm_mul_ps(a.y, b.z), _mm_mul_ps(a.z, b.y)), _mm_sub_ps(_mm_mul_ps(a.z, b.x), _mm_mul_ps(a.x, b.z)),
    _mm_sub_ps(_mm_mul_ps(a.x, b.y), _mm_mul_ps(a.y, b.x))};
}
inline __m128 select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
inline Lanes select(__m128 mask, const Lanes &a, const Lanes &b)
{
  return {select(mask, a.x, b.x), select(mask, a.y, b.y), select(mask, a.z, b.z)};
}
inline __m128 sign_set(__m128 v) { return _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(v), 31)); }

// Four steps of a node's box as floats.
inline __m128 steps_of(const uint8_t q[4])
{
  int32_t bytes;
  memcpy(&bytes, q, 4);
  const __m128i zero = _mm_setzero_si128();
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero));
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

  // Bit i: the ray enters child i's box before far, at enter[i]. Boxes are origin + step * scale
  // per axis, as the tree's builder rounded them.
  template <class Node, int W = sizeof(Node::child) / sizeof(Node::child[0])>
  int enters(const Node &node, float far, float *enter) const
  {
    const __m128 until0 = _mm_set1_ps(far);
    int mask = 0;
#pragma GCC unroll 2
    for (int h = 0; h < W / 4; h++)
    {
      __m128 near = _mm_setzero_ps(), until = until0;
#pragma GCC unroll 3
      for (int a = 0; a < 3; a++)
      {
        const __m128 origin = _mm_set1_ps(node.origin[a]), scale = _mm_set1_ps(node.scale[a]);
        const __m128 lo = _mm_add_ps(origin, _mm_mul_ps(steps_of(node.lo[a] + 4 * h), scale));
        const __m128 hi = _mm_add_ps(origin, _mm_mul_ps(steps_of(node.hi[a] + 4 * h), scale));
        const __m128 t0 = _mm_mul_ps(_mm_sub_ps(lo, start[a]), inverse[a]);
        const __m128 t1 = _mm_mul_ps(_mm_sub_ps(hi, start[a]), inverse[a]);
        near = _mm_max_ps(near, _mm_min_ps(t0, t1));
        until = _mm_min_ps(until, _mm_max_ps(t0, t1));
      }
      _mm_storeu_ps(enter + 4 * h, near);
      mask |= _mm_movemask_ps(_mm_cmple_ps(near, until)) << 4 * h;
    }
    return mask;
  }
};
} // namespace

// Four faces at once, each by the rules of its solid sides; of the faces that pass, in lane order,
// each is taken as a face tested on its own would be. Inlined into the leaf loop: the call was a
// good part of the walk.
__attribute__((always_inline)) inline bool StaticSceneRayTracer::testRayFaces(const RayTriangles &g, int lanes, RayState &ray)
{
  const __m128i lane_bits = _mm_set_epi32(8, 4, 2, 1);
  const __m128i flags = _mm_load_si128(reinterpret_cast<const __m128i *>(g.flags));
  const __m128i zero = _mm_setzero_si128();
  auto without = [&](int32_t bits) { return _mm_cmpeq_epi32(_mm_and_si128(flags, _mm_set1_epi32(bits)), zero); };
  const __m128i ignored = _mm_cmpeq_epi32(_mm_load_si128(reinterpret_cast<const __m128i *>(g.face)), _mm_set1_epi32(ray.ignoreFace));
  const __m128i other = _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(lanes), lane_bits), zero); // another leaf's
  const __m128i skipped = _mm_or_si128(_mm_or_si128(without(includeMask), without(3)), _mm_or_si128(ignored, other));
  const __m128 taken = _mm_castsi128_ps(_mm_andnot_si128(skipped, without(excludeMask)));
  if (!_mm_movemask_ps(taken))
    return false;

  // The face's sphere, which also drops a sphere that begins at or beyond the best hit so far:
  // nothing inside it can be nearer.
  const Lanes start = lanes_of(ray.start4), d = lanes_of(ray.dir4);
  const __m128 zerof = _mm_setzero_ps();
  const Lanes c = lanes_of(g.center) - start;
  const __m128 f = _mm_sub_ps(dot(c, c), _mm_load_ps(g.radius2)), b = dot(c, d);
  const __m128 disc = _mm_sub_ps(_mm_mul_ps(b, b), f), ahead = _mm_sub_ps(b, _mm_set1_ps(ray.best));
  const __m128 reaches = _mm_or_ps(_mm_cmplt_ps(ahead, zerof), _mm_cmplt_ps(_mm_mul_ps(ahead, ahead), disc));
  const __m128 sphere = _mm_or_ps(_mm_cmplt_ps(f, zerof), _mm_andnot_ps(_mm_or_ps(_mm_cmplt_ps(b, zerof), _mm_cmplt_ps(disc, zerof)), reaches));
  __m128 live = _mm_and_ps(taken, sphere);
  if (!_mm_movemask_ps(live))
    return false;

  // The back side is the front side of the face with V1 and V2 exchanged.
  const __m128i sides = _mm_and_si128(_mm_or_si128(flags, _mm_set1_epi32(forcedSides)), _mm_set1_epi32(3));
  const __m128 back = _mm_castsi128_ps(_mm_cmpeq_epi32(sides, _mm_set1_epi32(2)));
  const __m128 both = _mm_castsi128_ps(_mm_cmpeq_epi32(sides, _mm_set1_epi32(3)));
  const Lanes e1 = lanes_of(g.e1), e2 = lanes_of(g.e2), tv = start - lanes_of(g.v0);
  const Lanes ea = select(back, e2, e1), eb = select(back, e1, e2);
  const Lanes p = cross(d, eb), q = cross(tv, ea);
  const __m128 det = dot(ea, p), wa = dot(tv, p), wb = dot(d, q), tn = dot(eb, q);
  const __m128 tiny = _mm_set1_ps(1e-6f), one = _mm_set1_ps(1);
  const __m128 flat = select(both, _mm_and_ps(_mm_cmpgt_ps(det, _mm_set1_ps(-1e-6f)), _mm_cmplt_ps(det, tiny)), _mm_cmplt_ps(det, tiny));
  live = _mm_andnot_ps(flat, live);
  const __m128 divisor = select(flat, one, det); // no division by a rejected det
  const __m128 x = select(back, wb, wa), y = select(back, wa, wb);
  const __m128 u = _mm_div_ps(x, divisor), v = _mm_div_ps(y, divisor), t = _mm_div_ps(tn, divisor);
  // Both sides solid: the weights after the division; one side: before it, against det.
  const __m128 cu = select(both, u, x), cv = select(both, v, y), limit = select(both, one, det);
  const __m128 outside = _mm_or_ps(_mm_or_ps(sign_set(_mm_or_ps(cu, cv)), _mm_cmpgt_ps(cu, limit)),
    _mm_or_ps(_mm_or_ps(_mm_cmpgt_ps(cv, limit), _mm_cmpgt_ps(_mm_add_ps(cu, cv), limit)), _mm_cmple_ps(t, zerof)));
  int bits = _mm_movemask_ps(_mm_andnot_ps(outside, live));
  if (!bits)
    return false;

  alignas(16) float ts[4], us[4], vs[4], bs[4], fs[4], discs[4];
  _mm_store_ps(ts, t), _mm_store_ps(us, u), _mm_store_ps(vs, v);
  _mm_store_ps(bs, b), _mm_store_ps(fs, f), _mm_store_ps(discs, disc);
  const float bestBefore = ray.best;
  bool took = false;
  for (; bits; bits &= bits - 1)
  {
    const int i = __builtin_ctz(unsigned(bits));
    // An earlier lane lowered the best hit: this face's sphere must still begin before it.
    if (ray.best != bestBefore && !(fs[i] < 0))
    {
      const float a = bs[i] - ray.best;
      if (!(a < 0 || a * a < discs[i]))
        continue;
    }
    // Of faces met at one distance the lowest wins, whatever order the tree gives them in.
    const int face = int(g.face[i]);
    if (!(ts[i] < ray.best || (ts[i] == ray.best && face < ray.face)))
      continue;
    ray.best = ts[i];
    hitU = us[i];
    hitV = vs[i];
    ray.face = face;
    took = true;
    if (ray.anyHit)
      return true;
  }
  return took;
}

void StaticSceneRayTracer::walkRayTree(RayState &ray)
{
  const BoxRay box(ray.start, ray.dir);
  RayEntry *stack = rayStack.data();
  constexpr uint32_t FIRST_GROUP = (1u << RAY_LEAF_LANE_SHIFT) - 1;
  int n = 0;
  // The children the ray enters go on the stack nearest on top.
  auto push_children = [&](const auto &node) {
    constexpr int W = sizeof(node.child) / sizeof(node.child[0]);
    float enter[W];
    const int below = n;
    for (int hits = box.enters(node, ray.best, enter); hits; hits &= hits - 1)
    {
      const int i = __builtin_ctz(unsigned(hits));
      const RayEntry e{node.child[i], enter[i]};
      if (!e.child)
        continue;
      // The whole of the node or of the leaf's first group: their lines are read one after the other.
      if (e.child & RAY_LEAF)
      {
        const char *g = reinterpret_cast<const char *>(&rayTriangles[e.child & FIRST_GROUP]);
        __builtin_prefetch(g), __builtin_prefetch(g + 64), __builtin_prefetch(g + 128), __builtin_prefetch(g + 192);
      }
      else
      {
        const char *next = reinterpret_cast<const char *>(&rayLines[e.child & ~RAY_WIDE]);
        __builtin_prefetch(next);
        if (e.child & RAY_WIDE)
          __builtin_prefetch(next + 64);
      }
      int k = n++;
      for (; k > below && stack[k - 1].enter < e.enter; k--)
        stack[k] = stack[k - 1];
      stack[k] = e;
    }
  };
  uint32_t at = rayRoot;
  for (;;)
  {
    const RayLine *line = &rayLines[at & ~RAY_WIDE];
    if (at & RAY_WIDE)
      push_children(*reinterpret_cast<const RayNodeOf<RAY_WIDTH> *>(line));
    else
      push_children(*reinterpret_cast<const RayNodeOf<4> *>(line));
    // The nearest node put aside that still begins before the best hit; leaves on the way are tested.
    for (;;)
    {
      if (!n)
        return;
      const RayEntry e = stack[--n];
      if (e.enter > ray.best)
        continue;
      if (!(e.child & RAY_LEAF))
      {
        at = e.child;
        break;
      }
      // Lanes first .. last of the groups from the first one on.
      const RayTriangles *g = &rayTriangles[e.child & FIRST_GROUP];
      const int first = e.child >> RAY_LEAF_LANE_SHIFT & 3, last = first + int(e.child >> RAY_LEAF_COUNT_SHIFT & 15);
      for (int lane = 0; lane <= last; lane += 4, g++)
      {
        const int from = std::max(first - lane, 0), to = std::min(last - lane, 3);
        if (testRayFaces(*g, (2 << to) - (1 << from), ray) && ray.anyHit)
          return;
      }
    }
  }
}

int StaticSceneRayTracer::rayQuery(const Point3 &p, const Point3 &d, float &dist, int ignore_face, bool any_hit)
{
  if (!(dist > 0) || rayLines.empty())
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
  RayState ray(p + d * s, d, dist - s, any_hit, ignore_face);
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
