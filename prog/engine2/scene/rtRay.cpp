// Ray queries: the rays' tree of boxes, nearest box first, and the triangle tests by the faces'
// solid sides.
#include "rayTracer_local.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace rtdump;

namespace
{
struct PackRay;
}

struct StaticSceneRayTracer::RayState
{
  const PackRay *pack;
  float best;
  int face = -1;
  bool anyHit;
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
// The ray as the box and face tests take it, four at a time: an axis it does not move along gets a
// huge inverse, never an infinite one, so no box corner gives 0 * inf.
struct PackRay
{
  __m128 start[3], dir[3], inverse[3];
  __m128i include, exclude, forced, ignore;

  PackRay(const Point3 &p, const Point3 &d, int32_t include_mask, int32_t exclude_mask, int32_t forced_sides, int ignore_face)
  {
    for (int a = 0; a < 3; a++)
    {
      start[a] = _mm_set1_ps(p[a]);
      dir[a] = _mm_set1_ps(d[a]);
      inverse[a] = _mm_set1_ps(std::fabs(d[a]) > 1e-30f ? 1 / d[a] : std::copysign(1e30f, d[a]));
    }
    include = _mm_set1_epi32(include_mask);
    exclude = _mm_set1_epi32(exclude_mask);
    forced = _mm_set1_epi32(forced_sides);
    ignore = _mm_set1_epi32(ignore_face);
  }
};

inline __m128 bytes_to_floats(const uint8_t b[4])
{
  int32_t word;
  memcpy(&word, b, 4);
  const __m128i zero = _mm_setzero_si128();
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero));
}

// Bit i: the ray enters the node's box i before far, at enter[i].
template <class Node>
inline int enters(const PackRay &ray, const Node &node, float far, float enter[4])
{
  __m128 near = _mm_setzero_ps(), until = _mm_set1_ps(far);
  for (int a = 0; a < 3; a++)
  {
    const __m128 origin = _mm_set1_ps(node.origin[a]), scale = _mm_set1_ps(node.scale[a]);
    const __m128 lo = _mm_add_ps(origin, _mm_mul_ps(bytes_to_floats(node.lo[a]), scale));
    const __m128 hi = _mm_add_ps(origin, _mm_mul_ps(bytes_to_floats(node.hi[a]), scale));
    const __m128 t0 = _mm_mul_ps(_mm_sub_ps(lo, ray.start[a]), ray.inverse[a]);
    const __m128 t1 = _mm_mul_ps(_mm_sub_ps(hi, ray.start[a]), ray.inverse[a]);
    near = _mm_max_ps(near, _mm_min_ps(t0, t1));
    until = _mm_min_ps(until, _mm_max_ps(t0, t1));
  }
  _mm_storeu_ps(enter, near);
  return _mm_movemask_ps(_mm_cmple_ps(near, until));
}

inline __m128 dot(const __m128 a[3], const __m128 b[3])
{
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a[0], b[0]), _mm_mul_ps(a[1], b[1])), _mm_mul_ps(a[2], b[2]));
}

inline void cross(const __m128 a[3], const __m128 b[3], __m128 out[3])
{
  out[0] = _mm_sub_ps(_mm_mul_ps(a[1], b[2]), _mm_mul_ps(a[2], b[1]));
  out[1] = _mm_sub_ps(_mm_mul_ps(a[2], b[0]), _mm_mul_ps(a[0], b[2]));
  out[2] = _mm_sub_ps(_mm_mul_ps(a[0], b[1]), _mm_mul_ps(a[1], b[0]));
}

inline __m128 sign_mask(__m128 x) { return _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(x), 31)); }
inline __m128 select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
} // namespace

// Four faces at once, by the rules of one face at a time: the sphere test of each face (which also
// drops a sphere that begins at or beyond the best hit so far), then the triangle test by its solid
// sides (the back side is the front side of the face with V1 and V2 exchanged). The lanes that pass
// are taken in order, each against the best hit the ones before it left, so that hits and ties come
// out as from a walk face by face.
__attribute__((always_inline)) inline bool StaticSceneRayTracer::testRayPack(const RayPack &pack, RayState &ray)
{
  const PackRay &r = *ray.pack;
  const __m128i zero = _mm_setzero_si128();
  const __m128i g = _mm_load_si128(reinterpret_cast<const __m128i *>(pack.flags));
  const __m128i face = _mm_load_si128(reinterpret_cast<const __m128i *>(pack.face));
  // Lanes with no included class, no solid side, an excluded class or the ignored face.
  const __m128i skip = _mm_or_si128(
    _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(g, r.include), zero), _mm_cmpeq_epi32(_mm_and_si128(g, _mm_set1_epi32(3)), zero)),
    _mm_or_si128(_mm_xor_si128(_mm_cmpeq_epi32(_mm_and_si128(g, r.exclude), zero), _mm_set1_epi32(-1)), _mm_cmpeq_epi32(face, r.ignore)));
  int lanes = ~_mm_movemask_ps(_mm_castsi128_ps(skip)) & 15;
  if (!lanes)
    return false;

  __m128 v[3];
  for (int a = 0; a < 3; a++)
    v[a] = _mm_sub_ps(_mm_load_ps(pack.center[a]), r.start[a]);
  const __m128 f = _mm_sub_ps(dot(v, v), _mm_load_ps(pack.radius2));
  const __m128 b = dot(v, r.dir), disc = _mm_sub_ps(_mm_mul_ps(b, b), f);
  const __m128 ahead = _mm_sub_ps(b, _mm_set1_ps(ray.best));
  const __m128 inside = _mm_cmplt_ps(f, _mm_setzero_ps());
  const __m128 away = _mm_or_ps(_mm_cmplt_ps(b, _mm_setzero_ps()), _mm_cmplt_ps(disc, _mm_setzero_ps()));
  const __m128 before = _mm_or_ps(_mm_cmplt_ps(ahead, _mm_setzero_ps()), _mm_cmplt_ps(_mm_mul_ps(ahead, ahead), disc));
  lanes &= _mm_movemask_ps(_mm_or_ps(inside, _mm_andnot_ps(away, before)));
  if (!lanes)
    return false;

  const __m128i sides = _mm_and_si128(_mm_or_si128(g, r.forced), _mm_set1_epi32(3));
  const __m128 back = _mm_castsi128_ps(_mm_cmpeq_epi32(sides, _mm_set1_epi32(2)));
  const __m128 both = _mm_castsi128_ps(_mm_cmpeq_epi32(sides, _mm_set1_epi32(3)));
  __m128 ea[3], eb[3], tv[3], p[3], q[3];
  for (int a = 0; a < 3; a++)
  {
    const __m128 e1 = _mm_load_ps(pack.e1[a]), e2 = _mm_load_ps(pack.e2[a]);
    ea[a] = select(back, e2, e1);
    eb[a] = select(back, e1, e2);
    tv[a] = _mm_sub_ps(r.start[a], _mm_load_ps(pack.v0[a]));
  }
  cross(r.dir, eb, p);
  const __m128 det = dot(ea, p);
  cross(tv, ea, q);
  const __m128 wa = dot(tv, p), wb = dot(r.dir, q);
  const __m128 u = _mm_div_ps(wa, det), w = _mm_div_ps(wb, det), t = _mm_div_ps(dot(eb, q), det);
  const __m128 one = _mm_set1_ps(1), tiny = _mm_set1_ps(1e-6f);
  // Both sides: the weights after the division; one side: before it, against det.
  const __m128 flat = _mm_and_ps(_mm_cmpgt_ps(det, _mm_set1_ps(-1e-6f)), _mm_cmplt_ps(det, tiny));
  const __m128 wrongBoth = _mm_or_ps(_mm_or_ps(flat, _mm_or_ps(sign_mask(u), _mm_cmpgt_ps(u, one))),
    _mm_or_ps(_mm_or_ps(sign_mask(w), _mm_cmpgt_ps(w, one)), _mm_cmpgt_ps(_mm_add_ps(u, w), one)));
  const __m128 wrongOne = _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(det, tiny), _mm_or_ps(sign_mask(wa), _mm_cmpgt_ps(wa, det))),
    _mm_or_ps(_mm_or_ps(sign_mask(wb), _mm_cmpgt_ps(wb, det)), _mm_cmpgt_ps(_mm_add_ps(wa, wb), det)));
  const __m128 wrong = _mm_or_ps(select(both, wrongBoth, wrongOne), _mm_cmple_ps(t, _mm_setzero_ps()));
  lanes &= ~_mm_movemask_ps(wrong);
  if (!lanes)
    return false;

  alignas(16) float fs[4], bs[4], discs[4], ts[4], us[4], ws[4];
  _mm_store_ps(fs, f), _mm_store_ps(bs, b), _mm_store_ps(discs, disc), _mm_store_ps(ts, t);
  _mm_store_ps(us, select(back, w, u)), _mm_store_ps(ws, select(back, u, w));
  bool hit = false;
  for (; lanes; lanes &= lanes - 1)
  {
    const int k = __builtin_ctz(unsigned(lanes));
    // A hit in an earlier lane may have moved the best hit in front of this lane's sphere.
    const float lead = bs[k] - ray.best;
    if (hit && !(fs[k] < 0 || lead < 0 || lead * lead < discs[k]))
      continue;
    // Of faces met at one distance the lowest wins, whatever order the tree gives them in.
    if (!(ts[k] < ray.best || (ts[k] == ray.best && pack.face[k] < ray.face)))
      continue;
    ray.best = ts[k];
    hitU = us[k];
    hitV = ws[k];
    ray.face = pack.face[k];
    hit = true;
    if (ray.anyHit)
      return true;
  }
  return hit;
}

void StaticSceneRayTracer::walkRayTree(RayState &ray)
{
  const PackRay &packRay = *ray.pack;
  RayEntry *stack = rayStack.data();
  int n = 0;
  uint32_t at = 0;
  for (;;)
  {
    // The children the ray enters go on the stack nearest on top.
    const RayNode &node = rayNodes[at];
    float enter[4];
    const int hits = enters(packRay, node, ray.best, enter);
    const int below = n;
    for (int i = 0; i < 4; i++)
    {
      if (!(hits >> i & 1) || !node.child[i])
        continue;
      const RayEntry e{node.child[i], enter[i]};
      __builtin_prefetch(e.child & 7 ? static_cast<const void *>(&rayPacks[e.child >> 3]) : &rayNodes[e.child >> 3]);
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
      if (!(e.child & 7))
      {
        at = e.child >> 3;
        break;
      }
      for (const RayPack *pack = &rayPacks[e.child >> 3], *end = pack + (e.child & 7); pack < end; pack++)
        if (testRayPack(*pack, ray) && ray.anyHit)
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
  const PackRay pack(p + d * s, d, includeMask, excludeMask, forcedSides, ignore_face);
  RayState ray{&pack, dist - s, -1, any_hit};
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
