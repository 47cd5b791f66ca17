/*
 * Finds the closest points of two segments as fractions s and t along them, handling segments
 * shrunk to a point separately.
 */
#include "trafficGeometry.h"
#include <algorithm>

float segment_distance(const Point3 &a0, const Point3 &a1, const Point3 &b0, const Point3 &b1)
{
  const Point3 d1 = a1 - a0, d2 = b1 - b0, r = a0 - b0;
  const float a = d1 * d1, e = d2 * d2, f = d2 * r;
  float s = 0, t = 0;
  if (a <= 1e-12f && e <= 1e-12f)
    return r.length();
  if (a <= 1e-12f)
    t = std::clamp(f / e, 0.f, 1.f);
  else
  {
    const float c = d1 * r;
    if (e <= 1e-12f)
      s = std::clamp(-c / a, 0.f, 1.f);
    else
    {
      const float b = d1 * d2, denom = a * e - b * b;
      // Parallel segments give denom 0; s then starts at 0 and t follows from it.
      s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
      t = (b * s + f) / e;
      // Clamping t moves the point on b, so s is solved again for that end.
      if (t < 0)
      {
        t = 0;
        s = std::clamp(-c / a, 0.f, 1.f);
      }
      else if (t > 1)
      {
        t = 1;
        s = std::clamp((b - c) / a, 0.f, 1.f);
      }
    }
  }
  return ((a0 + d1 * s) - (b0 + d2 * t)).length();
}
