// Ray and sphere queries over the level's ray tracers.
#include "worldTraces.h"

#include "levelLoad.h"

#include <scene/mvu_sceneRayTracers.h>
#include <math.h>

namespace
{
Point3 last_clipped(0, 0, 0);
constexpr int CLIP_QUERIES = 30;

Point3 unit_or_zero(const Point3 &d)
{
  const float len = sqrtf(d * d);
  return len > 0 ? d * (1.f / len) : Point3(0, 0, 0);
}
} // namespace

bool trace_ray(const Point3 &start, const Point3 &dir, float &dist, int &mat_id)
{
  SceneRayTracers *rt = get_level_ray_tracers();
  // Without a level's tracers this is a miss, and dist and mat_id stay as they were.
  return rt && rt->traceRayMat(start, dir, dist, mat_id);
}

bool trace_ray_with_normal(const Point3 &start, const Point3 &dir, float &dist, Point3 &normal, int &mat_id)
{
  SceneRayTracers *rt = get_level_ray_tracers();
  return rt && rt->traceRayMatNorm(start, dir, dist, mat_id, normal);
}

bool ray_hit_scene(const Point3 &start, const Point3 &dir, float length)
{
  SceneRayTracers *rt = get_level_ray_tracers();
  return rt && rt->rayHit(start, dir, length);
}

void clip_sphere_to_scene(const Point3 &position, const Point3 &target, float radius)
{
  const Point3 d = position - target;
  const Point3 n = unit_or_zero(d);
  Point3 p = position;
  SceneRayTracers *rt = get_level_ray_tracers();
  // d is not normalised, so t = 1 is the whole way to position. With target z = 0, position z =
  // 10, radius 1 and a hit at t = 0.6, p starts at 6 - 0.5 = 5.5.
  float t = 1.f;
  if (rt && rt->traceRay(target, d, t))
    p = target + d * t - n * (0.5f * radius);
  for (int i = 0; rt && i < CLIP_QUERIES; i++)
  {
    CapsuleQuery q;
    q.set(p, p, radius);
    Point3 c1, c2, normal(0, 0, 0);
    float fraction = 1.f;
    // The first query without contact ends the pushing.
    if (!rt->clipCapsule(q, c1, c2, fraction, normal))
      break;
    // Only the part of the push along n counts. If position equals target, n is zero and p does
    // not move.
    p = p + n * ((c2 - c1) * n);
  }
  last_clipped = p;
}

void get_last_clipped_position(Point3 &out) { out = last_clipped; }
