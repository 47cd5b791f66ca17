// Ambient lighting of dynamic objects as third-order spherical harmonics: nine RGB coefficients,
// evaluated in a direction or for a normal, lit by cones and spheres, rotated by a transform.
// Plain functions on plain data; what lights a point is the level lights' business.
#pragma once
#include <math/mvu_math3d.h>

// Coefficient-major: c0.r, c0.g, c0.b, c1.r, ...
struct SH3Lighting
{
  Color3 sh[9];
};
static_assert(sizeof(SH3Lighting) == 108);

extern const SH3Lighting sh3_zero_lighting;

inline float &color_channel(Color3 &c, int ch) { return ch == 0 ? c.r : ch == 1 ? c.g : c.b; }
inline float color_channel(const Color3 &c, int ch) { return ch == 0 ? c.r : ch == 1 ? c.g : c.b; }

// The nine basis values Yk of a unit direction.
void sh3_basis(const Point3 &dir, float y[9]);

Color3 sh3_get_radiance(const SH3Lighting &sh, const Point3 &dir);
Color3 sh3_get_irradiance(const SH3Lighting &sh, const Point3 &n);
// A uniformly bright cone around the unit dir whose half-angle has the cosine cosAngle.
void sh3_add_unit_dir_light(SH3Lighting &sh, const Point3 &dir, float cosAngle, const Color3 &color);
// A sphere of squared radius radiusSq whose centre lies at toLight from the lit point.
void sh3_add_light(SH3Lighting &sh, const Point3 &toLight, float radiusSq, const Color3 &color);
// src rotated by the 3x3 part of m; src and dst are different objects.
void sh3_rotate(const SH3Lighting &src, SH3Lighting &dst, const TMatrix &m);
