// Free-form deformation by a cubic Bezier volume.
#include <mathExt/mvu_bezierLattice.h>

#include <math.h>

namespace
{
// The weights sum to 1 for any t, also outside 0..1, where some turn negative and the volume is
// extrapolated. At t = 0.5 they are 0.125, 0.375, 0.375, 0.125.
void bernstein(float t, float (&w)[4])
{
  float s = 1.0f - t;
  w[0] = s * s * s;
  w[1] = 3.0f * s * s * t;
  w[2] = 3.0f * s * t * t;
  w[3] = t * t * t;
}
} // namespace

void BezierLattice::init()
{
  box.lim[0] = {0, 0, 0};
  box.lim[1] = {1, 1, 1};
  resetPoints();
}

void BezierLattice::resetPoints()
{
  // Evenly spaced control points make the cubic reproduce its parameter, so this lattice deforms
  // nothing.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 4; k++)
        points[i * 16 + j * 4 + k] = {float(i) / 3.0f, float(j) / 3.0f, float(k) / 3.0f};
}

void BezierLattice::initDent(float amount, bool includeEdges)
{
  resetPoints();
  // Each entry points inwards from its end of the axis, so h counts the outer axes: 0 inside, 1 on
  // a face, 2 on an edge, 3 at a corner. Inner points must be skipped, as v has zero length there.
  const float side[4] = {1, 0, 0, -1};
  float limit = includeEdges ? 2.1f : 1.1f;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 4; k++)
      {
        Point3 v(side[i], side[j], side[k]);
        float h = fabsf(v.x) + fabsf(v.y) + fabsf(v.z);
        if (h >= 0.9f && h <= limit)
        {
          Point3 &point = points[i * 16 + j * 4 + k];
          point = point + v * (amount / (v.length() * h));
        }
      }
}

Point3 &BezierLattice::deformPoint(Point3 &result, const Point3 &p, bool clip) const
{
  Point3 size = box.lim[1] - box.lim[0];
  Point3 t((p.x - box.lim[0].x) / size.x, (p.y - box.lim[0].y) / size.y, (p.z - box.lim[0].z) / size.z);
  if (clip)
    for (int axis = 0; axis < 3; axis++)
      if (t[axis] < -1.1920929e-7f || t[axis] > 1.0000001f)
      {
        result = p;
        return result;
      }
  float wx[4], wy[4], wz[4];
  bernstein(t.x, wx);
  bernstein(t.y, wy);
  bernstein(t.z, wz);
  Point3 q;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      for (int k = 0; k < 4; k++)
        q = q + points[i * 16 + j * 4 + k] * (wx[i] * wy[j] * wz[k]);
  // p is no longer needed here, so result may be the same object as p.
  result = Point3(box.lim[0].x + q.x * size.x, box.lim[0].y + q.y * size.y, box.lim[0].z + q.z * size.z);
  return result;
}
