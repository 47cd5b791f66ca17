// Fog colours, fog sides and the projection factors.
#include "sceneFog.h"

#include <math.h>
#include <string.h>

uint8_t fog_channel_byte(float v)
{
  if (!(v > 0.f))
    return 0;
  if (v >= 1.f)
    return 255;
  float biased = v + 1.f; // exponent 0: the top eight fraction bits are the byte
  uint32_t bits;
  memcpy(&bits, &biased, sizeof(bits));
  return uint8_t(bits >> 15);
}

float fog_side_mix(const TMatrix &camera_tm, float angle)
{
  float vx = camera_tm.col[2].x, vz = camera_tm.col[2].z;
  float len = sqrtf(vx * vx + vz * vz);
  // A view straight up or down has no heading; the zero vector then gives 0.5, halfway between the
  // sides.
  if (len > 0)
    vx /= len, vz /= len;
  else
    vx = vz = 0;
  return (vx * cosf(angle) + vz * sinf(angle) + 1.f) * 0.5f;
}

namespace
{
float unit(uint8_t byte) { return byte / 255.f; }
// With t = 0 the byte of a comes back unchanged: 128 / 255 * 256 is about 128.5, cut to 128.
uint8_t mix(uint8_t a, uint8_t b, float t) { return fog_channel_byte(unit(a) * (1.f - t) + unit(b) * t); }

struct Rgb
{
  float r, g, b;
};

// The script colour over the base by its alpha, then greyed by k.
Rgb script_side(E3DCOLOR base, const Color4 &c, float k)
{
  Rgb m{unit(base.r()) * (1.f - c.a) + c.r * c.a, unit(base.g()) * (1.f - c.a) + c.g * c.a,
    unit(base.b()) * (1.f - c.a) + c.b * c.a};
  float grey = (m.r + m.g + m.b) / 3.f;
  return {m.r + (grey - m.r) * k, m.g + (grey - m.g) * k, m.b + (grey - m.b) * k};
}

E3DCOLOR opaque(const Rgb &c) { return E3DCOLOR(fog_channel_byte(c.r), fog_channel_byte(c.g), fog_channel_byte(c.b), 255); }
} // namespace

E3DCOLOR mix_fog_colors(E3DCOLOR c1, E3DCOLOR c2, float t)
{
  return E3DCOLOR(mix(c1.r(), c2.r(), t), mix(c1.g(), c2.g(), t), mix(c1.b(), c2.b(), t), mix(c1.a(), c2.a(), t));
}

void blend_script_fog_colors(const E3DCOLOR base[2], const Color4 &c1, const Color4 &c2, float x, E3DCOLOR out[2])
{
  const float k = 1.f - x;
  // At x = 1 neither side is greyed and side 2 keeps its own colour; at x = 0 both results are the
  // grey of side 1.
  Rgb p1 = script_side(base[0], c1, k), p2 = script_side(base[1], c2, k);
  out[0] = opaque(p1);
  out[1] = opaque({p1.r * (1.f - x) + p2.r * x, p1.g * (1.f - x) + p2.g * x, p1.b * (1.f - x) + p2.b * x});
}

void scene_perspective(float fov_degrees, int width, int height, float &wk, float &hk)
{
  // For 90 degrees the tangent is 1 and hk is 1.333; a 4:3 target then gets wk = 1.
  hk = 1.f / tanf(fov_degrees * 0.017453292f * 0.5f) / 0.75f;
  wk = width > 0 ? hk * height / width : hk;
}
