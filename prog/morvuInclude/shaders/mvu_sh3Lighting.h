// Third-order spherical-harmonics lighting of dynamic objects: nine RGB coefficients, evaluated as
// radiance or irradiance, lit by cones and spheres, rotated by a transform. Free functions on plain
// data; nothing here knows about shaders or scenes.
#pragma once
#include <math/mvu_math3d.h>

// Coefficients c0 .. c8 of the basis 00, 1m1, 10, 1p1, 2m2, 2m1, 20, 2p1, 2p2, each (r, g, b).
struct SH3Lighting
{
  Color3 sh[9];
};
static_assert(sizeof(SH3Lighting) == 27 * 4);

extern const SH3Lighting sh3_zero_lighting;

inline float &color_channel(Color3 &c, int ch) { return ch == 0 ? c.r : ch == 1 ? c.g : c.b; }
inline float color_channel(const Color3 &c, int ch) { return ch == 0 ? c.r : ch == 1 ? c.g : c.b; }

// The nine basis values Yk of a unit direction.
void sh3_basis(const Point3 &dir, float y[9]);

Color3 sh3_get_radiance(const SH3Lighting &sh, const Point3 &dir);
Color3 sh3_get_irradiance(const SH3Lighting &sh, const Point3 &n);
// A uniformly bright cone around the unit vector dir whose half-angle has the cosine cosAngle.
void sh3_add_unit_dir_light(SH3Lighting &sh, const Point3 &dir, float cosAngle, const Color3 &color);
// A spherical light of squared radius radiusSq whose centre lies at toLight from the lit point.
void sh3_add_light(SH3Lighting &sh, const Point3 &toLight, float radiusSq, const Color3 &color);
// dst = src rotated by the 3x3 part of m; src and dst must differ.
void sh3_rotate(const SH3Lighting &src, SH3Lighting &dst, const TMatrix &m);
