// Ambient lighting as nine RGB spherical-harmonic coefficients: band 0, then the linear band in the
// order y, z, x, then the quadratic band (xy, yz, 3z^2 - 1, xz, x^2 - y^2).
#pragma once
#include <math/mvu_math3d.h>

struct SH3Lighting
{
  Color3 sh[9];
};
static_assert(sizeof(SH3Lighting) == 27 * sizeof(float));

// The irradiance arriving at a surface whose normal is the unit direction.
Color3 sh3_get_irradiance(const SH3Lighting &l, const Point3 &dir);
