/*
 * Blends two rotations along the shorter arc by a normalized lerp, first bending u so that the
 * turn runs at a nearly even speed.
 */
#include <anim/mvu_quat.h>
#include <bit>
#include <xmmintrin.h>

Quat quat_corrected_nlerp(const Quat &p, const Quat &q0, float u)
{
  static const float K_A = std::bit_cast<float>(0x3F15E2D1u); // 0.5854922
  static const float K_B = std::bit_cast<float>(0xBF52A2D1u); // -0.8227969
  Quat q = q0;
  float d = p.dot(q);
  if (d < 0)
  {
    q = -q;
    d = -d;
  }
  const float k = 1 + K_B * d;
  const float c = K_A * k * k;
  // This form gives exactly v at v = 0.5, where (2v - 1) is 0.
  auto correct = [c](float v) { return v * (1 + c * (2 * v - 1) * (v - 1)); };
  const float t = u <= 0.5f ? correct(u) : 1 - correct(1 - u);
  Quat r(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z), p.w + t * (q.w - p.w));
  const float m = r.dot(r);
  // A zero m must skip the estimate: its infinity times 0 would make len NaN and slip past the
  // zero test below.
  const float e = m == 0 ? 0.0f : _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(m)));
  // One Newton step refines the rough SSE estimate of the length.
  float len = m * e;
  len = len * (3 - e * len) * 0.5f;
  if (len == 0)
    return Quat(0, 0, 0, 0);
  return Quat(r.x / len, r.y / len, r.z / len, r.w / len);
}
