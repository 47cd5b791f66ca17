// Quaternions of the animation code and the one interpolation it uses for them everywhere: a
// normalised linear interpolation whose parameter is corrected to follow spherical interpolation.
#pragma once

struct Quat
{
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
  constexpr float dot(const Quat &b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
  constexpr Quat operator-() const { return {-x, -y, -z, -w}; }
  constexpr bool operator==(const Quat &) const = default;
};
static_assert(sizeof(Quat) == 16);

// From p (u = 0) to q (u = 1) the short way (q is negated when p.q < 0); the result has unit
// length, or is all zero when the interpolated quaternion is.
Quat quat_corrected_nlerp(const Quat &p, const Quat &q, float u);
