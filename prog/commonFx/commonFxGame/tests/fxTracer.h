// A test world for effects that trace their drops: a floor at y = floorY and optionally a wall
// (the plane z = wallZ, facing the camera at the origin, or the plane x = wallX facing -x).
#pragma once
#include <fx/mvu_fxCollision.h>

#include <cmath>

class PlaneTracer final : public FxRayTracer
{
public:
  float floorY = 0;
  float wallZ = NAN, wallX = NAN;
  Point3 ceilingNormal; // non-zero: the floor answers this normal instead (a ceiling)
  int calls = 0;

  bool traceRay(const Point3 &o, const Point3 &d, float &t, Point3 *normal) override
  {
    calls++;
    float best = t;
    Point3 n;
    auto hit = [&](float along, float from, float dir, const Point3 &plane) {
      if (std::fabs(dir) < 1e-9f)
        return;
      const float k = (along - from) / dir;
      if (k >= 0 && k < best)
        best = k, n = plane;
    };
    hit(floorY, o.y, d.y, ceilingNormal == Point3() ? Point3(0, 1, 0) : ceilingNormal);
    if (!std::isnan(wallZ))
      hit(wallZ, o.z, d.z, Point3(0, 0, -1));
    if (!std::isnan(wallX))
      hit(wallX, o.x, d.x, Point3(-1, 0, 0));
    if (!(best < t))
      return false;
    t = best;
    if (normal)
      *normal = n;
    return true;
  }
};
