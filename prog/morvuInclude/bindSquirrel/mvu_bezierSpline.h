// BezierSpline: a smooth curve through points (Catmull-Rom segments), open or closed, sampled by
// distance along it. All arc-length work happens once in build; sampling is a search and a cubic.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

struct BezierSplineSegment
{
  float length; // arc length
  float endDist; // distance along the curve at the segment's end
  float k1, k2, k3; // t(s) = ((k3 s + k2) s + k1) s: distance from the segment start to curve parameter
  Point3 c0, c1, c2, c3; // P(t) = c0 + c1 t + c2 t^2 + c3 t^3
};

class BezierSpline
{
public:
  bool closed = false;
  float len = 0;
  Tab<BezierSplineSegment> segments;

  // False (nothing changed) for fewer than 2 points; a curve of 2 points is always open.
  bool build(const Point3 *points, int count, bool closed);
  // A spline without segments gives (0, 0, 0).
  Point3 getPoint(float s) const;
  Point3 getDir(float s) const;

private:
  const BezierSplineSegment *locate(float s, float &t) const;
};
