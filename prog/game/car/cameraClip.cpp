/*
 * Tests a sphere against the static scene, and moves a camera point along its line to a target,
 * first past whatever blocks the ray, then out of contacts with scene and cars.
 */
#include "cameraClip.h"
#include <gamePhysWorld.h>
#include <obstacleSpace.h>
#include <scene/mvu_sceneRayTracers.h>

namespace
{
bool world_cars_touched(const CapsuleQuery &q, Point3 &first, Point3 &second, IPhysCar *excluded)
{
  return game_phys_world && game_phys_world->testCapsule(q, first, second, excluded);
}

bool static_contact(SceneRayTracers *tracers, const CapsuleQuery &q, Point3 &first, Point3 &second)
{
  float separation = 1.f;
  return tracers && tracers->clipCapsule(q, first, second, separation, Point3(0, 0, 0));
}
} // namespace

bool (*phys_capsule_test_hook)(const CapsuleQuery &q, Point3 &first, Point3 &second, IPhysCar *excluded) = world_cars_touched;

bool sphere_touches_static_scene(const Point3 &center, float radius)
{
  CapsuleQuery q;
  q.set(center, center, radius);
  Point3 a, b;
  return static_contact(current_level_ray_tracers(), q, a, b);
}

Point3 moveCamera(const Point3 &from, const Point3 &to, IPhysCar *car)
{
  SceneRayTracers *tracers = current_level_ray_tracers();
  const Point3 d = from - to;
  const Point3 n = d.normalized();
  float h = 1.f;
  // The ray starts at to and the point stops 0.125 before the hit: with a length of 4 and h 0.5 it
  // lies 1.875 from to.
  Point3 cur = tracers && tracers->traceRay(to, d, h) ? to + d * h - n * 0.125f : from;
  for (int i = 0; i < 30; i++)
  {
    CapsuleQuery q;
    q.set(cur, cur, 0.25f);
    Point3 first, second;
    if (!static_contact(tracers, q, first, second) &&
        !(phys_capsule_test_hook && phys_capsule_test_hook(q, first, second, car)))
      break;
    // Only the push's part along the line is used. After 30 tries the last place is returned, even
    // if still touching.
    cur = cur + n * ((second - first) * n);
  }
  return cur;
}
