// Built-in functions of state code.
#include <debug/mvu_fatal.h>
#include <math/mvu_math3d.h>
#include <shaders/mvu_shStcode.h>

#include <math.h>
#include <xmmintrin.h>

namespace
{
// Evaluates the built-in functions that state code calls, by function id. Time-based functions
// first turn their first two arguments from seconds to whole microseconds and get a phase from
// them, which the wind and fade curves then shape. Most cases write only result.x and leave the
// other components as the caller had them.
int nearest_usec(float seconds) { return int(llrint(double(seconds) * 1000000.0)); }

float phase(const BfArgs &args) { return get_shader_time_phase(nearest_usec(args.arg[0].value[0]), nearest_usec(args.arg[1].value[0])); }

float estimated_sqrt(float x)
{
  // One Newton step refines the processor's rough estimate of 1/sqrt(x): for 4, r is near 0.5, y
  // near 2, and the result is 0.5 * 2 * (3 - 1) = 2. Zero is handled apart, since its estimate is
  // infinite and 0 times infinity is NaN.
  const float r = x == 0.f ? 0.f : _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
  const float y = x * r;
  return 0.5f * y * (3.f - r * y);
}

// The gust profile: 11 segments weighted as below, from start value s[k] to end value e[k].
const float WIND_WEIGHTS[11] = {1.0f, 0.66f, 0.8f, 1.0f, 0.66f, 0.8f, 1.0f, 0.66f, 0.8f, 1.0f, 1.0f};
// Only the ends are stored: a segment starts where the one before it ended, and the first starts
// at 1.
const float WIND_ENDS[11] = {1.0f, 1.5f, 1.25f, 1.0f, 1.5f, 1.25f, 1.0f, 1.5f, 1.25f, 1.0f, 1.0f};

void wind_coeff(float p, Point4 &result)
{
  float c[11], sum = 0;
  // Running sums of the weights, divided by their total of 9.38, give each segment's end in the
  // phase. For p = 0.15 the segment is k = 1, t = (1.407 - 1) / 0.66 = 0.617 and y = 1.308.
  for (int k = 0; k < 11; k++)
    c[k] = (sum += WIND_WEIGHTS[k]) / 9.38f;
  // Set exactly, so that rounding in the sums cannot leave p = 1 past the last segment.
  c[10] = 1.0f;
  int k = 0;
  while (k < 11 && !(p <= c[k]))
    k++;
  if (k == 11 || p != p)
    k = 0;
  const float t = k == 0 ? p / c[0] : (p - c[k - 1]) / (c[k] - c[k - 1]);
  const float start = k == 0 ? 1.0f : WIND_ENDS[k - 1];
  result.x = t;
  result.y = WIND_ENDS[k] * t + (1 - t) * start;
}
} // namespace

void bf_prepare_args(int id, BfArgs &args)
{
  args.count = bf_arg_count(id);
  for (int j = 0; j < args.count; j++)
    args.arg[j] = {{0, 0, 0, 0}, 0};
}

bool evaluate(int id, Point4 &result, const BfArgs &args)
{
  const float a0 = args.arg[0].value[0], a1 = args.arg[1].value[0], a2 = args.arg[2].value[0], a3 = args.arg[3].value[0];
  switch (id)
  {
    case BF_TIME_PHASE: result.x = phase(args); break;
    case BF_SIN: result.x = sinf(a0); break;
    case BF_COS: result.x = cosf(a0); break;
    case BF_POW: result.x = powf(a0, a1); break;
    case BF_ROOT:
      // The negated comparison also refuses a NaN, which a plain a0 < 0 would let through.
      if (!(a0 >= 0) || !(a1 != 0) || a1 != a1)
        MVU_FATAL("invalid arguments in shader function 'root(%.4f, %.4f)'", double(a0), double(a1));
      result.x = powf(a0, 1.f / a1);
      break;
    case BF_SQRT:
      if (!(a0 >= 0))
        MVU_FATAL("invalid arguments in shader function 'sqrt(%.4f)'", double(a0));
      result.x = estimated_sqrt(a0);
      break;
    case BF_RAD: result.x = a0 * 0.017453292f; break;
    case BF_DEG: result.x = a0 * 57.295776f; break;
    case BF_ANIM_FRAME:
    {
      const int A = truncate_to_int(a1), B = truncate_to_int(a2), N = truncate_to_int(a3);
      if (!A || !B || !N)
        MVU_FATAL("invalid arguments in shader function 'anim_frame(%.4f, %.4f, %.4f %.4f)'", double(a0), double(a1),
          double(a2), double(a3));
      const int64_t f = truncate_to_int(float(int64_t(N) - 1) * a0); // 64-bit: no overflow for the extreme quotients
      result = Point4(float(f % A) / float(A), float(f / B) / float(B), 0, 0);
      break;
    }
    case BF_WIND_COEFF: wind_coeff(phase(args), result); break;
    case BF_FADE_VAL:
    {
      // The curve falls from 1 at phase 0 to a2 at 0.5 and rises again: with a2 = 0.2, phase 0.25
      // gives o = 0.5, v = 0.75 and 0.8.
      const float p = phase(args), o = p <= 0.5f ? 2 * p : 2 - 2 * p, v = 1 - o * o;
      result.x = a2 + v * (1 - a2);
      break;
    }
    default: MVU_FATAL("evaluate - no code for evaluate: id=%d name='%s'", id, bf_name(id));
  }
  return true;
}
