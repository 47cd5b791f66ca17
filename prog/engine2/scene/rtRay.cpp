// Ray queries: the cells along the ray in order (a 3-D digital differential analyser that skips
// empty octree regions), each cell's sphere tree, and the triangle tests by the faces' solid sides.
#include "rtGrid.h"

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
} // namespace

// Inlined into the leaf loop: the call was a good part of the walk.
__attribute__((always_inline)) inline bool StaticSceneRayTracer::testRayFace(uint32_t ref, RayState &ray)
{
  const int face = int(ref & REF_FACE_MASK);
  const int32_t g = int32_t(ref >> REF_FLAGS_SHIFT);
  if (!markVisited(face))
    return false;
  if ((g & excludeMask) || !(g & includeMask) || !(g & 3))
    return false;
  const RayTriangle &tri = rayTriangles[size_t(face)];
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
  if (!(t < ray.best))
    return false;
  ray.best = t;
  hitU = u;
  hitV = v;
  ray.face = face;
  return true;
}

void StaticSceneRayTracer::searchCellTree(uint32_t root, RayState &ray)
{
  uint32_t *stack = nodeStack.begin();
  int n = 0;
  stack[n++] = root;
  while (n)
  {
    const uint8_t *node = grid + stack[--n];
    const Point3 c = p3_at(node, NODE_CENTER);
    const float r2 = f32_at(node, NODE_RADIUS2);
    if (!sphere_before(c, r2, ray.start, ray.dir, ray.best))
      continue;
    if (const uint32_t left = uint32_t(i32_at(node, NODE_LEFT)))
    {
      const uint32_t right = uint32_t(i32_at(node, NODE_RIGHT));
      // Both children are read next: start their loads together.
      __builtin_prefetch(grid + right);
      __builtin_prefetch(grid + left);
      stack[n++] = right;
      stack[n++] = left;
      continue;
    }
    const uint32_t first = uint32_t(i32_at(node, LEAF_FIRST)), end = uint32_t(i32_at(node, LEAF_END));
    for (uint32_t ofs = first; ofs < end; ofs += 4)
      __builtin_prefetch(&rayTriangles[*reinterpret_cast<const uint32_t *>(image + ofs) & REF_FACE_MASK]);
    for (uint32_t ofs = first; ofs < end; ofs += 4)
      if (testRayFace(*reinterpret_cast<const uint32_t *>(image + ofs), ray) && ray.anyHit)
        return;
  }
}

int StaticSceneRayTracer::rayQuery(const Point3 &p, const Point3 &d, float &dist, int ignore_face, bool any_hit)
{
  // Without cell records no cell holds a face.
  if (!(dist > 0) || !image || !cellRecordCount)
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
  beginQuery();
  if (ignore_face >= 0 && ignore_face < faceCount)
    markVisited(ignore_face);

  RayState ray{p + d * s, d, dist - s, -1, any_hit};
  int cur[3], endCell[3], step[3];
  int64_t stop[3];
  double tMax[3], tDelta[3];
  int64_t budget = 1;
  const int lo[3] = {cellLo.x, cellLo.y, cellLo.z}, hi[3] = {cellHi.x, cellHi.y, cellHi.z};
  // Puts the walk into cell c on the axis; boundaries are measured from the start.
  auto place = [&](int a, double c) {
    const double size = cellSize[a];
    cur[a] = int(std::clamp(c, -double(1 << 30), double(1 << 30)));
    // Going up, the next boundary is the cell's upper one even when the start lies on its lower one.
    const double boundary = d[a] > 0 ? (c + 1) * size : c * size;
    tMax[a] = d[a] != 0 ? (boundary - ray.start[a]) / d[a] : 3.4028234663852886e38;
  };
  for (int a = 0; a < 3; a++)
  {
    place(a, std::floor(double(ray.start[a]) / cellSize[a]));
    endCell[a] = cell_of(e[a], cellSize[a]);
    budget += 4 * std::abs(int64_t(endCell[a]) - cur[a]);
    step[a] = d[a] > 0 ? 1 : -1;
    stop[a] = d[a] > 0 ? int64_t(hi[a]) + 1 : int64_t(lo[a]) - 1;
    tDelta[a] = cellSize[a] / std::fabs(d[a]);
  }
  // A start far before the occupied cells (tiny cells, long rays) jumps to where the ray enters
  // them: the cells in between are never looked up.
  bool far = false;
  for (int a = 0; a < 3; a++)
    far = far || (step[a] > 0 ? cur[a] < int64_t(lo[a]) - 64 : cur[a] > int64_t(hi[a]) + 64);
  if (far)
  {
    double enter = 0;
    for (int a = 0; a < 3; a++)
    {
      const double lower = double(lo[a]) * cellSize[a], upper = (double(hi[a]) + 1) * cellSize[a];
      if (d[a] == 0)
      {
        if (ray.start[a] < lower || ray.start[a] > upper)
          return -1;
        continue;
      }
      enter = std::max(enter, ((d[a] > 0 ? lower : upper) - ray.start[a]) / d[a]);
    }
    if (!(enter < ray.best))
      return -1;
    for (int a = 0; a < 3; a++)
      place(a, std::clamp(std::floor((ray.start[a] + d[a] * enter) / cellSize[a]), double(lo[a]) - 1, double(hi[a]) + 1));
  }

  BlockCache cache;
  for (; budget > 0; budget--)
  {
    int emptyShift = 0;
    if (cur[0] >= cellLo.x && cur[0] <= cellHi.x && cur[1] >= cellLo.y && cur[1] <= cellHi.y && cur[2] >= cellLo.z && cur[2] <= cellHi.z)
    {
      const SlotResult slot = findCellSlot(cur, cache);
      if (slot.root)
      {
        // The cell the walk steps into next, unless an empty region or a hit ends it first.
        int next[3] = {cur[0], cur[1], cur[2]};
        int axis = tMax[1] <= tMax[0] ? 1 : 0;
        axis = tMax[2] <= tMax[axis] ? 2 : axis;
        next[axis] += step[axis];
        prefetchCellSlot(next, cache);
        searchCellTree(slot.root, ray);
        if (ray.anyHit && ray.face >= 0)
          break;
      }
      emptyShift = slot.emptyShift;
    }
    // Every face is listed in each cell it touches, so a hit inside the cells walked so far cannot
    // be bettered by the cells beyond.
    if (ray.face >= 0 && ray.best < std::min({tMax[0], tMax[1], tMax[2]}))
      break;
    const int anchor[3] = {cur[0] >> emptyShift, cur[1] >> emptyShift, cur[2] >> emptyShift};
    bool done = false;
    do
    {
      if (cur[0] == endCell[0] && cur[1] == endCell[1] && cur[2] == endCell[2])
      {
        done = true;
        break;
      }
      int axis = tMax[1] <= tMax[0] ? 1 : 0;
      axis = tMax[2] <= tMax[axis] ? 2 : axis;
      cur[axis] += step[axis];
      // Past the occupied range no cell is looked up again; a start beyond it ends at once.
      if (step[axis] > 0 ? cur[axis] >= stop[axis] : cur[axis] <= stop[axis])
      {
        done = true;
        break;
      }
      tMax[axis] += tDelta[axis];
    } while (emptyShift && (cur[0] >> emptyShift) == anchor[0] && (cur[1] >> emptyShift) == anchor[1] &&
      (cur[2] >> emptyShift) == anchor[2]);
    if (done)
      break;
  }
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
