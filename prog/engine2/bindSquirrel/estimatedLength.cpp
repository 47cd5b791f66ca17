// Vector lengths as the script API computes them: fast, and a few bits off a true square root.
#include "sqBind_local.h"
#include <xmmintrin.h>

float estimated_length(float s)
{
  float e = s == 0 ? 0.f : _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(s)));
  return s * e * (3 - s * e * e) / 2;
}
