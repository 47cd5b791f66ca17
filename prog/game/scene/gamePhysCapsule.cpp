// The chase camera's car clipping: the query capsule against every car's own capsule.
#include "gamePhysWorld.h"

#include <scene/mvu_staticSceneRayTracer.h>
#include <vehiclePhys/mvu_carInterfaces.h>

#include <algorithm>

namespace
{
bool boxes_overlap(const BBox3 &a, const Point3 &bmin, const Point3 &bmax)
{
  // Faces that just touch count as overlapping, and a car box whose minimum lies above its maximum
  // on an axis overlaps nothing.
  for (int i = 0; i < 3; i++)
    if (a.lim[0][i] > bmax[i] || bmin[i] > a.lim[1][i] || bmin[i] > bmax[i])
      return false;
  return true;
}
} // namespace

bool GamePhysWorld::testCapsule(const CapsuleQuery &q, Point3 &on_query, Point3 &on_car, IPhysCar *excluded)
{
  for (IPhysCar *car : cars)
  {
    if (car == excluded)
      continue;
    CarBounds b;
    car->updateBounds(&b);
    if (!boxes_overlap(q.box, b.worldBoxMin, b.worldBoxMax))
      continue;
    // Closest points of two segments with unit axes: c is the cosine between them and k the
    // squared sine. Parallel axes give k = 0, where the division has no answer, so a point up to
    // 0.5 along the query serves instead.
    const float c = q.dir * b.worldDir, k = 1 - c * c;
    float t = k != 0 ? std::clamp(((b.worldStart - q.start) * (q.dir - b.worldDir * c)) / k, 0.f, q.length)
                     : std::min(0.5f, q.length);
    const float u = std::clamp((q.start + q.dir * t - b.worldStart) * b.worldDir, 0.f, b.length);
    const Point3 pc = b.worldStart + b.worldDir * u;
    // Clamping u to the car's segment can move its point, so the nearest point on the query is
    // found again.
    t = std::clamp((pc - q.start) * q.dir, 0.f, q.length);
    const Point3 pq = q.start + q.dir * t;
    const Point3 d = pc - pq;
    if (d.length() >= q.radius + b.radius)
      continue;
    // Crossing axes leave no direction between the points; their common perpendicular stands in.
    const Point3 n = d.length() > 0 ? d.normalized() : (q.dir % b.worldDir).normalized();
    on_query = pq + n * q.radius;
    on_car = pc - n * b.radius;
    return true;
  }
  return false;
}
