// Bounding spheres of point sets: the smallest enclosing sphere (Welzl's move-to-front method in double
// precision), Ritter's approximation as its fallback, and the fitted sphere callers use.
#pragma once
#include <math/mvu_math3d.h>

// min_bsphere widened so that every point lies inside it in single precision.
BSphere3 &fit_bsphere(BSphere3 &result, const Point3 *points, int count);
// The smallest enclosing sphere (radius margin 0.0001), or approx_bsphere when the support points degenerate.
BSphere3 &min_bsphere(BSphere3 &result, const Point3 *points, int count);
BSphere3 &approx_bsphere(BSphere3 &result, const Point3 *points, int count);
