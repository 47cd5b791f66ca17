// Spherical-harmonics lighting: evaluation, lights added as cones, rotation by a 3x3 transform.
#include <shaders/mvu_sh3Lighting.h>

#include <math.h>

// Lighting is held as nine colour coefficients: one constant, three linear ones in the order y, z,
// x, and five quadratic ones. Lights are added into them, rotation mixes them only within their
// own group, and evaluation sums them with weights for a direction. These steps must agree on the
// coefficient order. Directions are expected at unit length; only sh3_add_light normalizes its
// own.
const SH3Lighting sh3_zero_lighting = {};

namespace
{
// The program's single-precision constants, kept as they are rather than derived from sqrt(3).
constexpr float SQRT3 = 1.7320539f, TWO_BY_SQRT3 = 1.1546985f, ONE_BY_SQRT3 = 0.57734925f;

Color3 weighted_sum(const SH3Lighting &sh, const float w[9])
{
  Color3 out;
  for (int k = 0; k < 9; k++)
  {
    out.r += sh.sh[k].r * w[k];
    out.g += sh.sh[k].g * w[k];
    out.b += sh.sh[k].b * w[k];
  }
  return out;
}

void add(Color3 &c, const Color3 &color, float k)
{
  c.r += color.r * k;
  c.g += color.g * k;
  c.b += color.b * k;
}

float &channel(SH3Lighting &sh, int k, int ch) { return color_channel(sh.sh[k], ch); }
float channel(const SH3Lighting &sh, int k, int ch) { return color_channel(sh.sh[k], ch); }
} // namespace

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
  float w[9];
  sh3_basis(d, w);
  return weighted_sum(sh, w);
}

Color3 sh3_get_irradiance(const SH3Lighting &sh, const Point3 &n)
{
  // These are the radiance weights convolved with a clamped cosine: the groups are scaled by pi,
  // 2*pi/3 and pi/4, so 0.282095 becomes 0.886227 and 0.488603 becomes 1.023328.
  const float w[9] = {0.886227f, 1.023328f * n.y, 1.023328f * n.z, 1.023328f * n.x, 0.858086f * n.x * n.y,
    0.858086f * n.y * n.z, 0.743125f * n.z * n.z - 0.247708f, 0.858086f * n.x * n.z, 0.429043f * (n.x * n.x - n.y * n.y)};
  return weighted_sum(sh, w);
}

void sh3_add_unit_dir_light(SH3Lighting &sh, const Point3 &d, float t, const Color3 &color)
{
  // t is the cosine of the cone's half angle. At 1 the cone is empty and adds nothing; at -1 it is
  // the whole sphere, where k1 and k2 vanish and k0 is 3.5449102.
  const float k0 = 1.7724551f * (1 - t), k1 = 1.5349916f * (1 - t * t), k2 = 1.9816663f * t * (1 - t * t);
  add(sh.sh[0], color, k0);
  add(sh.sh[1], color, d.y * k1);
  add(sh.sh[2], color, d.z * k1);
  add(sh.sh[3], color, d.x * k1);
  add(sh.sh[4], color, SQRT3 * d.x * d.y * k2);
  add(sh.sh[5], color, SQRT3 * d.y * d.z * k2);
  add(sh.sh[7], color, SQRT3 * d.x * d.z * k2);
  // The zonal and x^2 - y^2 terms of band 2 are accumulated as z^2 and x^2 alone.
  add(sh.sh[6], color, d.z * d.z * k2);
  add(sh.sh[8], color, SQRT3 * d.x * d.x * k2);
}

void sh3_add_light(SH3Lighting &sh, const Point3 &toLight, float radiusSq, const Color3 &color)
{
  if (radiusSq <= 0)
    return;
  const float d = toLight * toLight;
  // At the light's centre there is no direction, and normalizing would divide by zero, so the
  // whole-sphere value goes to the constant term alone.
  if (d == 0)
  {
    add(sh.sh[0], color, 3.5449102f);
    return;
  }
  // Inside the light the cone is wider than a hemisphere.
  const float t = radiusSq <= d ? sqrtf(1 - radiusSq / d) : -sqrtf(1 - d / radiusSq);
  // With radiusSq 1 and d 4, t is about 0.866; with the two swapped it is -0.866. Both branches
  // meet at 0 on the light's surface.
  sh3_add_unit_dir_light(sh, toLight * (1 / sqrtf(d)), t, color);
}

void sh3_rotate(const SH3Lighting &src, SH3Lighting &dst, const TMatrix &m)
{
  const float a = m.col[0].x, e = m.col[0].y, f = m.col[0].z;
  const float b = m.col[1].x, c = m.col[1].y, d = m.col[1].z;
  const float g = m.col[2].x, h = m.col[2].y, l = m.col[2].z;
  for (int ch = 0; ch < 3; ch++)
  {
    // A channel is copied in full before any of it is written, so src and dst may be the same
    // object.
    float s[9];
    for (int k = 0; k < 9; k++)
      s[k] = channel(src, k, ch);
    // The linear terms are dot products with the columns of m, so for them dst along d equals src
    // along m * d: with col[0] = (0, 1, 0), o[3] is s[1].
    const float o[9] = {s[0], b * s[3] + c * s[1] + d * s[2], g * s[3] + h * s[1] + l * s[2], a * s[3] + e * s[1] + f * s[2],
      (b * e + c * a) * s[4] + (c * f + d * e) * s[5] + SQRT3 * d * f * s[6] + (b * f + d * a) * s[7] + (b * a - c * e) * s[8],
      (g * c + h * b) * s[4] + (h * d + l * c) * s[5] + SQRT3 * l * d * s[6] + (d * g + l * b) * s[7] + (b * g - c * h) * s[8],
      TWO_BY_SQRT3 * g * h * s[4] + TWO_BY_SQRT3 * h * l * s[5] + l * l * s[6] + TWO_BY_SQRT3 * g * l * s[7] +
        ONE_BY_SQRT3 * (g * g - h * h) * s[8],
      (g * e + h * a) * s[4] + (h * f + l * e) * s[5] + SQRT3 * l * f * s[6] + (g * f + l * a) * s[7] + (g * a - h * e) * s[8],
      2 * a * e * s[4] + 2 * e * f * s[5] + SQRT3 * f * f * s[6] + 2 * a * f * s[7] + (a * a - e * e) * s[8]};
    for (int k = 0; k < 9; k++)
      channel(dst, k, ch) = o[k];
  }
}
