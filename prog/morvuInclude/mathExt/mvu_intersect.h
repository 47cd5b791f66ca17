// Intersection tests above the math types: a box (oriented or axis-aligned) against a perspective frustum by
// separating axes, and a sphere against a triangle. Pure functions, no state.
#pragma once
#include <math/mvu_math3d.h>

// A perspective frustum: two unit side axes across the view, the unit view direction, the apex, the half-sizes
// along the side axes at the near distance, and the near and far distances along the direction (near > 0).
struct Frustum
{
  Point3 side1, side2, dir, origin;
  float extent1, extent2;
  float nearDist, farDist;
};
static_assert(sizeof(Frustum) == 16 * sizeof(float));

// True when the box, oriented by the three columns of axes, reaches the frustum.
bool test_box_frustum(const BBox3 &box, const Matrix3 &axes, const Frustum &frustum);
// The same for the box on the world axes.
bool test_bbox_frustum(const BBox3 &box, const Frustum &frustum);
// True when the squared distance from the sphere's centre to the triangle is below its r2.
bool test_triangle_sphere(const Point3 &a, const Point3 &b, const Point3 &c, const BSphere3 &sphere);
