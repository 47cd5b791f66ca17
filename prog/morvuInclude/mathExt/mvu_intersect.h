// Intersection tests above the math types: a box (oriented or axis-aligned) against a perspective frustum by
// separating axes, a sphere against a triangle and against a clip volume. Pure functions, no state.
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
// True when the sphere lies wholly beyond one plane of the clip volume of worldViewProj (row vectors,
// D3D depth 0..w); extent is the clip-space size of a unit radius per component (the driver's
// world-view-projection extent).
bool sphere_outside_clip(const Point3 &centre, float radius, const Matrix44 &worldViewProj, const Point4 &extent);
// True when every corner of the box lies beyond the same plane of the clip volume of worldViewProj
// (row vectors, D3D depth 0..w), so nothing of it can be drawn.
bool box_outside_clip(const BBox3 &box, const Matrix44 &worldViewProj);
