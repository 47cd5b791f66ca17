/*
 * Keeps light from all directions as nine colour coefficients, three bands of spherical harmonics
 * in the basis of sh3_basis. sh3_add_light turns a spherical source into a direction and the
 * cosine of its cone, which sh3_add_unit_dir_light adds to the coefficients. The two getters read
 * the sum back along a unit direction, as radiance or as cosine-weighted irradiance. Basis,
 * getters, cone and rotation share one coefficient order, with y, z, x in the linear band, so a
 * change to it must reach them all.
 */
#include <scene/mvu_sh3Lighting.h>

#include <math.h>

const SH3Lighting sh3_zero_lighting = {};

namespace
{
// The program's single-precision constants, kept as they are.
constexpr float SQRT3 = 1.7320539f;
constexpr float TWO_OVER_SQRT3 = 1.1546985f;
constexpr float ONE_OVER_SQRT3 = 0.57734925f;

void add_scaled(Color3 &c, const Color3 &color, float k)
{
  c.r += color.r * k;
  c.g += color.g * k;
  c.b += color.b * k;
}
} // namespace

// d must have unit length, as the -1 in y[6] takes its squared length to be 1. For d = (0, 0, 1)
// only y[0] = 0.282095, y[2] = 0.488603 and y[6] = 0.630784 are non-zero.
void sh3_basis(const Point3 &d, float y[9])
{
  y[0] = 0.282095f;
  y[1] = 0.488603f * d.y;
  y[2] = 0.488603f * d.z;
  y[3] = 0.488603f * d.x;
  y[4] = 1.092548f * d.x * d.y;
  y[5] = 1.092548f * d.y * d.z;
  y[6] = 0.315392f * (3 * d.z * d.z - 1);
  y[7] = 1.092548f * d.x * d.z;
  y[8] = 0.546274f * (d.x * d.x - d.y * d.y);
}

Color3 sh3_get_radiance(const SH3Lighting &sh, const Point3 &d)
{
  float y[9];
  sh3_basis(d, y);
  Color3 out;
  for (int k = 0; k < 9; k++)
    add_scaled(out, sh.sh[k], y[k]);
  return out;
}

Color3 sh3_get_irradiance(const SH3Lighting &sh, const Point3 &n)
{
  // The constants are those of sh3_basis times the cosine lobe's factor for the band, pi, 2pi/3 or
  // pi/4. The result is not divided by pi.
  const float x = n.x, y = n.y, z = n.z;
  Color3 out;
  for (int ch = 0; ch < 3; ch++)
  {
    auto c = [&](int k) { return color_channel(sh.sh[k], ch); };
    color_channel(out, ch) = 0.886227f * c(0) + 1.023328f * (c(1) * y + c(2) * z + c(3) * x) +
                       0.858086f * (c(4) * x * y + c(5) * y * z + c(7) * x * z) + c(6) * (0.743125f * z * z - 0.247708f) +
                       0.429043f * c(8) * (x * x - y * y);
  }
  return out;
}

void sh3_add_unit_dir_light(SH3Lighting &sh, const Point3 &dir, float t, const Color3 &color)
{
  const float x = dir.x, y = dir.y, z = dir.z;
  // t is the cosine of the cone's half angle. At t = 0, a hemisphere, k2 vanishes; at t = -1, the
  // whole sphere, only k0 = 3.5449102 is left.
  const float k0 = 1.7724551f * (1 - t), k1 = 1.5349916f * (1 - t * t), k2 = 1.9816663f * t * (1 - t * t);
  add_scaled(sh.sh[0], color, k0);
  add_scaled(sh.sh[1], color, y * k1);
  add_scaled(sh.sh[2], color, z * k1);
  add_scaled(sh.sh[3], color, x * k1);
  add_scaled(sh.sh[4], color, SQRT3 * x * y * k2);
  add_scaled(sh.sh[5], color, SQRT3 * y * z * k2);
  add_scaled(sh.sh[7], color, SQRT3 * x * z * k2);
  add_scaled(sh.sh[6], color, z * z * k2);
  add_scaled(sh.sh[8], color, SQRT3 * x * x * k2);
}

void sh3_add_light(SH3Lighting &sh, const Point3 &toLight, float radiusSq, const Color3 &color)
{
  if (radiusSq <= 0)
    return;
  // This is the squared distance: radiusSq 1 at d 4 gives t = sqrt(0.75) = 0.866. The centre is
  // handled apart because the normalisation divides by sqrtf(d).
  const float d = toLight * toLight;
  if (d == 0)
  {
    add_scaled(sh.sh[0], color, 3.5449102f);
    return;
  }
  // Inside the light the cone is wider than a hemisphere.
  const float t = radiusSq <= d ? sqrtf(1 - radiusSq / d) : -sqrtf(1 - d / radiusSq);
  sh3_add_unit_dir_light(sh, toLight * (1 / sqrtf(d)), t, color);
}

void sh3_rotate(const SH3Lighting &src, SH3Lighting &dst, const TMatrix &m)
{
  const float a = m.col[0].x, e = m.col[0].y, f = m.col[0].z;
  const float b = m.col[1].x, c = m.col[1].y, d = m.col[1].z;
  const float g = m.col[2].x, h = m.col[2].y, l = m.col[2].z;
  for (int ch = 0; ch < 3; ch++)
  {
    // The channel is copied out before any of it is written, so src and dst may be the same
    // object.
    float s[9];
    for (int k = 0; k < 9; k++)
      s[k] = color_channel(src.sh[k], ch);
    color_channel(dst.sh[0], ch) = s[0];
    color_channel(dst.sh[1], ch) = b * s[3] + c * s[1] + d * s[2];
    color_channel(dst.sh[2], ch) = g * s[3] + h * s[1] + l * s[2];
    color_channel(dst.sh[3], ch) = a * s[3] + e * s[1] + f * s[2];
    color_channel(dst.sh[4], ch) =
      (b * e + c * a) * s[4] + (c * f + d * e) * s[5] + SQRT3 * d * f * s[6] + (b * f + d * a) * s[7] + (b * a - c * e) * s[8];
    color_channel(dst.sh[5], ch) =
      (g * c + h * b) * s[4] + (h * d + l * c) * s[5] + SQRT3 * l * d * s[6] + (d * g + l * b) * s[7] + (b * g - c * h) * s[8];
    color_channel(dst.sh[6], ch) = TWO_OVER_SQRT3 * g * h * s[4] + TWO_OVER_SQRT3 * h * l * s[5] + l * l * s[6] +
                             TWO_OVER_SQRT3 * g * l * s[7] + ONE_OVER_SQRT3 * (g * g - h * h) * s[8];
    color_channel(dst.sh[7], ch) =
      (g * e + h * a) * s[4] + (h * f + l * e) * s[5] + SQRT3 * l * f * s[6] + (g * f + l * a) * s[7] + (g * a - h * e) * s[8];
    color_channel(dst.sh[8], ch) = 2 * a * e * s[4] + 2 * e * f * s[5] + SQRT3 * f * f * s[6] + 2 * a * f * s[7] + (a * a - e * e) * s[8];
  }
}
