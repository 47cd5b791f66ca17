/*
 * Stateless arithmetic and string checks: a segment against a triangle, a quadratic for a contact
 * time, a string hash, a colour split and a path check. They work independently of one another;
 * the hash alone is built from helpers, word_at to read a block and mix to stir it in.
 */
#include "scriptMath.h"
#include <math.h>
#include <string.h>

bool segment_hits_triangle(const Point3 &start, const Point3 &dir, const Point3 &a, const Point3 &b, const Point3 &c)
{
  float len = dir.length();
  if (len == 0)
    return false;
  // With d of unit length, t below is a distance along the segment and compares directly with len.
  Point3 d = dir * (1.f / len);
  Point3 e1 = b - a, e2 = c - a, p = d % e2;
  float det = e1 * p;
  // A determinant near zero means the segment runs parallel to the triangle's plane or the
  // triangle has no area; u, v and t could not be divided out.
  if (det > -0.000001f && det < 0.000001f)
    return false;
  Point3 t0 = start - a;
  float u = (t0 * p) / det;
  if (signbit(u) || u > 1)
    return false;
  Point3 q = t0 % e1;
  float v = (d * q) / det;
  if (signbit(v) || u + v > 1)
    return false;
  float t = (e2 * q) / det;
  return t > 0 && t < len;
}

float time_to_contact(const Point3 &p3, const Point3 &v3, const Point3 &q3)
{
  const float px = p3.x, pz = p3.z, vx = v3.x, vz = v3.z, qx = q3.x, qz = q3.z;
  float b = (vx * px + vz * pz) - 2 * (px * qx + pz * qz);
  float a = (vx * qx + vz * qz) - (qx * qx + qz * qz);
  float c = -(px * px + pz * pz);
  float d = b * b - 4 * a * c;
  // Written as a negation so that a NaN discriminant ends here too.
  if (!(d >= 0))
    return -10000.f;
  float s = sqrtf(d);
  float t1 = (s - b) / (2 * a), t2 = (-b - s) / (2 * a);
  // Two future roots give the earlier one: p = (1,0,0), v = (1,0,0), q = (-1,0,0) makes a = -2, b
  // = 3, c = -1, so the roots are 0.5 and 1 and the result is 0.5. Otherwise the larger root is
  // returned, which may be negative.
  if (t1 > 0 && t2 > 0)
    return t1 < t2 ? t1 : t2;
  return t1 > t2 ? t1 : t2;
}

namespace
{
void mix(uint32_t &a, uint32_t &b, uint32_t &c)
{
  a -= b; a -= c; a ^= c >> 13;
  b -= c; b -= a; b ^= a << 8;
  c -= a; c -= b; c ^= b >> 13;
  a -= b; a -= c; a ^= c >> 12;
  b -= c; b -= a; b ^= a << 16;
  c -= a; c -= b; c ^= b >> 5;
  a -= b; a -= c; a ^= c >> 3;
  b -= c; b -= a; b ^= a << 10;
  c -= a; c -= b; c ^= b >> 15;
}

uint32_t word_at(const uint8_t *k) { return k[0] | uint32_t(k[1]) << 8 | uint32_t(k[2]) << 16 | uint32_t(k[3]) << 24; }
} // namespace

uint32_t hash_string_lookup2(const char *text, uint32_t initial)
{
  const uint8_t *k = reinterpret_cast<const uint8_t *>(text);
  const uint32_t length = uint32_t(strlen(text));
  uint32_t a = 0x9E3779B9u, b = 0x9E3779B9u, c = initial, len = length;
  for (; len >= 12; k += 12, len -= 12)
  {
    a += word_at(k);
    b += word_at(k + 4);
    c += word_at(k + 8);
    mix(a, b, c);
  }
  // The full length goes in, not the remainder: for 14 bytes the loop leaves len = 2, c gains 14,
  // and cases 2 and 1 add the last two bytes to a.
  c += length;
  // The tail: the first byte of c is the length, so its bytes go in from the second on.
  switch (len)
  {
    case 11: c += uint32_t(k[10]) << 24; [[fallthrough]];
    case 10: c += uint32_t(k[9]) << 16; [[fallthrough]];
    case 9: c += uint32_t(k[8]) << 8; [[fallthrough]];
    case 8: b += uint32_t(k[7]) << 24; [[fallthrough]];
    case 7: b += uint32_t(k[6]) << 16; [[fallthrough]];
    case 6: b += uint32_t(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += uint32_t(k[3]) << 24; [[fallthrough]];
    case 3: a += uint32_t(k[2]) << 16; [[fallthrough]];
    case 2: a += uint32_t(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    default: break;
  }
  mix(a, b, c);
  return c;
}

Color3 unpacked_color3(E3DCOLOR c)
{
  return {((c.u >> 16) & 0xFF) / 255.f, ((c.u >> 8) & 0xFF) / 255.f, (c.u & 0xFF) / 255.f};
}

bool script_path_allowed(const char *path)
{
  size_t n = strlen(path);
  if (n == 0 || n > 511 || path[0] == '/' || path[0] == '\\' || (n > 1 && path[1] == ':'))
    return false;
  // Whole components are compared, so "a/../b" is refused while "a..b" passes; a doubled separator
  // gives an empty component, which passes.
  for (const char *part = path; *part;)
  {
    size_t len = strcspn(part, "/\\");
    if (len == 2 && part[0] == '.' && part[1] == '.')
      return false;
    part += len;
    if (*part)
      part++;
  }
  return true;
}
