// Private to the effects library: the point storage of a ribbon, newest point first in a ring of
// fixed capacity. Points are stamped with the ring's clock; between key points the newest point
// follows its caller, a new key fills the gap with points a step apart and smooths them onto a
// curve through the last four keys.
#pragma once
#include <math/mvu_math3d.h>

#include <stddef.h>
#include <vector>

struct TrailPoint
{
  Point3 pos, vel, halfWidth;
  float time = 0;
};

struct TrailPointRing
{
  std::vector<TrailPoint> points; // capacity points
  int head = 0, count = 0;
  float time = 0;
  float step = 0; // seconds between key points; no fillers unless above 0
  int keys[4] = {}; // k0 .. k3, k3 the newest

  int capacity() const { return int(points.size()); }
  // The i-th point from the newest.
  int at(int i) const { return (head + i) % capacity(); }
  TrailPoint &point(int i) { return points[size_t(at(i))]; }
  const TrailPoint &point(int i) const { return points[size_t(at(i))]; }
  // capacity points, empty ring.
  void reset(int capacity, float stepSeconds);
  void clear() { count = head = 0, time = 0; }

  void addPoint(const Point3 &pos, const Point3 &vel, const Point3 &halfWidth);
  void smoothSpan(int a, int b, int c, int d);
  // Advances the clock by dt and lets points older than duration go, keeping at most one expired
  // point at the tail; empty once the newest has expired. The clock and stamps wrap by 1000 s.
  void expire(float dt, float duration);

private:
  void countPoint();
};
