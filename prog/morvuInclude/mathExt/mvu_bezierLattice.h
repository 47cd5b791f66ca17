// Free-form deformation: a 4x4x4 cubic Bezier volume over a box that moves the points inside it.
#pragma once
#include <math/mvu_math3d.h>

struct BezierLattice
{
  // Point (i, j, k) is entry i * 16 + j * 4 + k, in the unit cube of the box.
  Point3 points[64];
  BBox3 box;

  // Box (0,0,0)-(1,1,1) and the identity points (i/3, j/3, k/3), which leave every point where it is.
  void init();
  void resetPoints();
  // Identity points with the face centres (and with includeEdges the edge points) moved towards the inside of
  // the box by amount.
  void initDent(float amount, bool includeEdges);
  // With clip, a point outside the box comes back unchanged.
  Point3 &deformPoint(Point3 &result, const Point3 &p, bool clip) const;
};
