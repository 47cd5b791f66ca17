// Encoding one block. The colour end points start from the selected pair (and, in noisy blocks, from the
// principal axis), then are refitted by least squares to the indices they give; nearly flat blocks try a
// mix of two codes around their mean instead. Every error is measured on the 8-bit colours a decoder
// rebuilds.
#include "dxtBlock_local.h"

#include <dxtCompress/mvu_dxtCompress.h>
#include <emmintrin.h>
#include <math.h>
#include <stdlib.h>

namespace
{
// The block's 8-bit channels, one array per channel: four pixels go through SSE2 at a time; with the sums
// every fit needs.
struct Pixels
{
  float ch[3][16]; // red, green, blue
  float sum[3]; // per channel
  float squares; // of every channel of every pixel
};

struct Fit
{
  WorkColor c0, c1;
  uint32_t indices; // 2 bits per pixel, pixel k at bits 2k
  float error;
};

// The horizontal sums of four vectors, in their order, as one vector.
__m128 sums_of(__m128 a, __m128 b, __m128 c, __m128 d)
{
  const __m128 ab = _mm_add_ps(_mm_unpacklo_ps(a, b), _mm_unpackhi_ps(a, b)); // a0+a2, b0+b2, a1+a3, b1+b3
  const __m128 cd = _mm_add_ps(_mm_unpacklo_ps(c, d), _mm_unpackhi_ps(c, d));
  return _mm_add_ps(_mm_movelh_ps(ab, cd), _mm_movehl_ps(cd, ab));
}

// Lanes of red, green and blue codes (and a zero) expanded to 8 bits: the code shifted up, its high bits
// replicated below.
__m128i expand_lanes(__m128i code)
{
  const __m128i high = _mm_mullo_epi16(code, _mm_setr_epi32(8, 4, 8, 0));
  return _mm_or_si128(high, _mm_srli_epi32(_mm_mullo_epi16(code, _mm_setr_epi32(64, 16, 64, 0)), 8));
}

// The 8-bit red, green and blue a decoder expands the codes to, and a zero.
__m128 expanded(const WorkColor &c)
{
  return _mm_cvtepi32_ps(expand_lanes(_mm_loadu_si128(reinterpret_cast<const __m128i *>(&c))));
}

// The palette entry a third of the way from near to far, as decoders round it.
__m128 third_of(__m128 near, __m128 far)
{
  const __m128 third = _mm_set1_ps(0.33333334f); // just above 1/3: truncates exactly
  return _mm_cvtepi32_ps(
    _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(near, near), far), _mm_set1_ps(1.0f)), third)));
}

template <int I> __m128 lane(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(I, I, I, I)); }

// c0 and c1 ordered; the palette as decoders build it; each pixel takes the nearest entry, the lower
// index winning ties. Four pixels at a time. An entry's key for a pixel is 4 (|entry|^2 - 2 entry.pixel) plus
// its index, an integer that floats hold exactly: the least key names the nearest entry, ties going to the
// lower index, and its squared distance less the pixel's own square.
Fit fit_indices(const Pixels &px, const WorkColor &c0, const WorkColor &c1)
{
  __m128 e0 = expanded(c0), e1 = expanded(c1), e2 = third_of(e0, e1), e3 = third_of(e1, e0);
  _MM_TRANSPOSE4_PS(e0, e1, e2, e3); // now red, green, blue and zero of the four entries
  const __m128 squares = _mm_add_ps(_mm_add_ps(_mm_mul_ps(e0, e0), _mm_mul_ps(e1, e1)), _mm_mul_ps(e2, e2));
  const __m128 keyBase = _mm_add_ps(_mm_mul_ps(squares, _mm_set1_ps(4.0f)), _mm_setr_ps(0, 1, 2, 3));
  const __m128 minusEight = _mm_set1_ps(-8.0f);
  const __m128 r8 = _mm_mul_ps(e0, minusEight), g8 = _mm_mul_ps(e1, minusEight), b8 = _mm_mul_ps(e2, minusEight);
  const __m128 base[4] = {lane<0>(keyBase), lane<1>(keyBase), lane<2>(keyBase), lane<3>(keyBase)};
  const __m128 weight[4][3] = {{lane<0>(r8), lane<0>(g8), lane<0>(b8)}, {lane<1>(r8), lane<1>(g8), lane<1>(b8)},
    {lane<2>(r8), lane<2>(g8), lane<2>(b8)}, {lane<3>(r8), lane<3>(g8), lane<3>(b8)}};
  Fit fit = {c0, c1, 0, 0.0f};
  __m128i distance = _mm_setzero_si128();
  for (int k = 0; k < 16; k += 4)
  {
    const __m128 r = _mm_loadu_ps(px.ch[0] + k), g = _mm_loadu_ps(px.ch[1] + k), b = _mm_loadu_ps(px.ch[2] + k);
    auto key_of = [&](int i) {
      return _mm_add_ps(_mm_add_ps(base[i], _mm_mul_ps(r, weight[i][0])),
        _mm_add_ps(_mm_mul_ps(g, weight[i][1]), _mm_mul_ps(b, weight[i][2])));
    };
    const __m128 least = _mm_min_ps(_mm_min_ps(key_of(0), key_of(1)), _mm_min_ps(key_of(2), key_of(3)));
    const __m128i key = _mm_cvtps_epi32(least);
    distance = _mm_add_epi32(distance, _mm_srai_epi32(key, 2));
    // The four 2-bit indices into one byte: lanes times 1, 4, 16, 64, summed.
    __m128i bits = _mm_mullo_epi16(_mm_and_si128(key, _mm_set1_epi32(3)), _mm_setr_epi32(1, 4, 16, 64));
    bits = _mm_add_epi32(bits, _mm_shuffle_epi32(bits, _MM_SHUFFLE(1, 0, 3, 2)));
    bits = _mm_add_epi32(bits, _mm_shuffle_epi32(bits, _MM_SHUFFLE(2, 3, 0, 1)));
    fit.indices |= uint32_t(_mm_cvtsi128_si32(bits)) << (2 * k);
  }
  distance = _mm_add_epi32(distance, _mm_shuffle_epi32(distance, _MM_SHUFFLE(1, 0, 3, 2)));
  distance = _mm_add_epi32(distance, _mm_shuffle_epi32(distance, _MM_SHUFFLE(2, 3, 0, 1)));
  fit.error = float(_mm_cvtsi128_si32(distance)) + px.squares;
  return fit;
}

void order(WorkColor &c0, WorkColor &c1)
{
  if (packed565(c0) < packed565(c1))
  {
    WorkColor t = c0;
    c0 = c1;
    c1 = t;
  }
}

void set_code(WorkColor &c, int ch, int code) { (ch == 0 ? c.r : ch == 1 ? c.g : c.b) = code; }

// Lanes red, green, blue (and a zero): each value's greatest code whose expansion is not above it, which is
// (v * 31 + 31) >> 8 for 5 bits and (v * 63 + 63) >> 8 for 6 bits (true for every 8-bit value).
__m128i codes_below(__m128 v)
{
  const __m128i x = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
  const __m128i scale = _mm_setr_epi32(31, 63, 31, 0);
  return _mm_srli_epi32(_mm_add_epi32(_mm_mullo_epi16(x, scale), scale), 8);
}

// End points that fit the pixels best in the least-squares sense for the given indices, each channel's
// codes chosen among the two around the exact solution by the error they give; false when every pixel
// has the same weight.
bool least_squares(const Pixels &px, uint32_t indices, WorkColor &c0, WorkColor &c1)
{
  // Each lane's own index: its group's byte in every lane, shifted so that lane j's index lands at bits 6 and 7,
  // then down.
  __m128i lanes[4];
  for (int g = 0; g < 4; g++)
  {
    const __m128i byte = _mm_set1_epi32(int(indices >> (8 * g) & 255));
    lanes[g] = _mm_and_si128(_mm_srli_epi32(_mm_mullo_epi16(byte, _mm_setr_epi32(64, 16, 4, 1)), 6), _mm_set1_epi32(3));
  }
  // The pixels of indices 0 to 2, and each channel's sum over them; index 3 has the rest of the block.
  __m128i hits[3] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  __m128 acc[3][3];
  for (int ch = 0; ch < 3; ch++)
    acc[ch][0] = acc[ch][1] = acc[ch][2] = _mm_setzero_ps();
  for (int g = 0; g < 4; g++)
  {
    const __m128 pixel[3] = {_mm_loadu_ps(px.ch[0] + 4 * g), _mm_loadu_ps(px.ch[1] + 4 * g),
      _mm_loadu_ps(px.ch[2] + 4 * g)};
#pragma GCC unroll 3
    for (int i = 0; i < 3; i++)
    {
      const __m128i hit = _mm_cmpeq_epi32(lanes[g], _mm_set1_epi32(i));
      hits[i] = _mm_sub_epi32(hits[i], hit);
#pragma GCC unroll 3
      for (int ch = 0; ch < 3; ch++)
        acc[ch][i] = _mm_add_ps(acc[ch][i], _mm_and_ps(_mm_castsi128_ps(hit), pixel[ch]));
    }
  }
  alignas(16) float counts[4];
  _mm_store_ps(counts, sums_of(_mm_cvtepi32_ps(hits[0]), _mm_cvtepi32_ps(hits[1]), _mm_cvtepi32_ps(hits[2]),
                         _mm_setzero_ps()));
  const int count[4] = {int(counts[0]), int(counts[1]), int(counts[2]),
    16 - int(counts[0]) - int(counts[1]) - int(counts[2])};
  // Thirds of c0 in the entries are 3, 0, 2, 1: the normal equations' sums follow from the counts.
  const int aa = 9 * count[0] + 4 * count[2] + count[3], bb = 9 * count[1] + count[2] + 4 * count[3];
  const int ab = 2 * (count[2] + count[3]);
  const int det = aa * bb - ab * ab;
  if (det == 0)
    return false;
  // From here on the lanes are red, green, blue and an unused zero. Each index's sum; all integers that floats
  // hold exactly.
  const __m128 zero = _mm_setzero_ps();
  __m128 sum[4];
  for (int i = 0; i < 3; i++)
    sum[i] = sums_of(acc[0][i], acc[1][i], acc[2][i], zero);
  sum[3] = _mm_sub_ps(_mm_sub_ps(_mm_setr_ps(px.sum[0], px.sum[1], px.sum[2], 0), sum[0]), _mm_add_ps(sum[1], sum[2]));
  const __m128 two = _mm_set1_ps(2.0f), three = _mm_set1_ps(3.0f);
  const __m128 at = _mm_add_ps(_mm_add_ps(_mm_mul_ps(three, sum[0]), _mm_mul_ps(two, sum[2])), sum[3]);
  const __m128 bt = _mm_add_ps(_mm_add_ps(_mm_mul_ps(three, sum[1]), sum[2]), _mm_mul_ps(two, sum[3]));
  const __m128 f = _mm_set1_ps(3.0f / float(det));
  const __m128 fa = _mm_set1_ps(float(aa)), fb = _mm_set1_ps(float(bb)), fab = _mm_set1_ps(float(ab));
  const __m128i a = codes_below(_mm_mul_ps(_mm_sub_ps(_mm_mul_ps(at, fb), _mm_mul_ps(bt, fab)), f));
  const __m128i b = codes_below(_mm_mul_ps(_mm_sub_ps(_mm_mul_ps(bt, fa), _mm_mul_ps(at, fab)), f));
  // The four choices of the codes at or above each, in the order (a, b), (a, b + 1), (a + 1, b), (a + 1, b + 1):
  // their squared errors less the sum of squares, which is the same for all; the first least wins.
  const __m128i top = _mm_setr_epi32(31, 63, 31, 0), step = _mm_set1_epi32(1);
  const __m128i a1 = _mm_min_epi16(_mm_add_epi32(a, step), top), b1 = _mm_min_epi16(_mm_add_epi32(b, step), top);
  const __m128i codeA[4] = {a, a, a1, a1}, codeB[4] = {b, b1, b, b1};
  const __m128 ea[2] = {_mm_cvtepi32_ps(expand_lanes(a)), _mm_cvtepi32_ps(expand_lanes(a1))};
  const __m128 eb[2] = {_mm_cvtepi32_ps(expand_lanes(b)), _mm_cvtepi32_ps(expand_lanes(b1))};
  const __m128 n[4] = {_mm_set1_ps(float(count[0])), _mm_set1_ps(float(count[1])), _mm_set1_ps(float(count[2])),
    _mm_set1_ps(float(count[3]))};
  const __m128 twice[4] = {_mm_mul_ps(two, sum[0]), _mm_mul_ps(two, sum[1]), _mm_mul_ps(two, sum[2]),
    _mm_mul_ps(two, sum[3])};
  auto error_of = [&](__m128 e0, __m128 e1) {
    const __m128 e2 = third_of(e0, e1), e3 = third_of(e1, e0);
    auto term = [&](__m128 e, int i) { return _mm_mul_ps(e, _mm_sub_ps(_mm_mul_ps(n[i], e), twice[i])); };
    return _mm_add_ps(_mm_add_ps(term(e0, 0), term(e1, 1)), _mm_add_ps(term(e2, 2), term(e3, 3)));
  };
  const __m128 error[4] = {error_of(ea[0], eb[0]), error_of(ea[0], eb[1]), error_of(ea[1], eb[0]),
    error_of(ea[1], eb[1])};
  __m128 least = error[0];
  __m128i bestA = a, bestB = b;
  for (int k = 1; k < 4; k++)
  {
    const __m128i less = _mm_castps_si128(_mm_cmplt_ps(error[k], least));
    least = _mm_min_ps(error[k], least);
    bestA = _mm_or_si128(_mm_and_si128(less, codeA[k]), _mm_andnot_si128(less, bestA));
    bestB = _mm_or_si128(_mm_and_si128(less, codeB[k]), _mm_andnot_si128(less, bestB));
  }
  alignas(16) int32_t code0[4], code1[4];
  _mm_store_si128(reinterpret_cast<__m128i *>(code0), bestA);
  _mm_store_si128(reinterpret_cast<__m128i *>(code1), bestB);
  c0 = {code0[0], code0[1], code0[2], 0};
  c1 = {code1[0], code1[1], code1[2], 0};
  order(c0, c1);
  return true;
}

// For each 8-bit value, the codes whose two-thirds mix comes nearest to it (equal codes on a tie), so that a
// block of nearly one colour can match it better than its nearest code does.
struct OneColourMatch
{
  uint8_t a[2][256], b[2][256]; // [0] 5 bits, [1] 6 bits
  OneColourMatch()
  {
    for (int six = 0; six < 2; six++)
      for (int v = 0; v < 256; v++)
      {
        int best = 1 << 30;
        for (int ca = 0; ca <= (six ? 63 : 31); ca++)
          for (int cb = ca - 3 < 0 ? 0 : ca - 3; cb <= ca + 3 && cb <= (six ? 63 : 31); cb++)
          {
            const int ea = six ? expand6(ca) : expand5(ca), eb = six ? expand6(cb) : expand5(cb);
            const int mix = ca == cb ? ea : (2 * ea + eb + 1) / 3;
            const int error = 8 * abs(mix - v) + abs(ca - cb);
            if (error < best)
            {
              best = error;
              a[six][v] = uint8_t(ca);
              b[six][v] = uint8_t(cb);
            }
          }
      }
  }
};
const OneColourMatch ONE_COLOUR;

Fit fit_mean_colour(const Pixels &px)
{
  WorkColor c0 = {0, 0, 0, 0}, c1 = {0, 0, 0, 0};
  for (int ch = 0; ch < 3; ch++)
  {
    const int mean = int(px.sum[ch] / 16 + 0.5f);
    set_code(c0, ch, ONE_COLOUR.a[ch == 1][mean]);
    set_code(c1, ch, ONE_COLOUR.b[ch == 1][mean]);
  }
  order(c0, c1);
  return fit_indices(px, c0, c1);
}

// The pixels farthest apart along the block's principal axis, a start that follows the bulk of the colours
// where the selected pair may follow two outliers.
// The first of 16 values (four vectors) that equals their least or greatest, as pick chooses.
template <class Pick> int first_lane_of(const __m128 v[4], Pick pick)
{
  __m128 m = pick(pick(v[0], v[1]), pick(v[2], v[3]));
  m = pick(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
  m = pick(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
  unsigned hits = 0;
  for (int g = 0; g < 4; g++)
    hits |= unsigned(_mm_movemask_ps(_mm_cmpeq_ps(v[g], m))) << (4 * g);
  return __builtin_ctz(hits);
}

void principal_extremes(const Pixels &px, const WorkColor *c, WorkColor &c0, WorkColor &c1)
{
  const __m128 mean[3] = {_mm_set1_ps(px.sum[0] / 16), _mm_set1_ps(px.sum[1] / 16), _mm_set1_ps(px.sum[2] / 16)};
  __m128 acc[6] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(),
    _mm_setzero_ps()};
  for (int k = 0; k < 16; k += 4)
  {
    const __m128 r = _mm_sub_ps(_mm_loadu_ps(px.ch[0] + k), mean[0]);
    const __m128 g = _mm_sub_ps(_mm_loadu_ps(px.ch[1] + k), mean[1]);
    const __m128 b = _mm_sub_ps(_mm_loadu_ps(px.ch[2] + k), mean[2]);
    acc[0] = _mm_add_ps(acc[0], _mm_mul_ps(r, r));
    acc[1] = _mm_add_ps(acc[1], _mm_mul_ps(r, g));
    acc[2] = _mm_add_ps(acc[2], _mm_mul_ps(r, b));
    acc[3] = _mm_add_ps(acc[3], _mm_mul_ps(g, g));
    acc[4] = _mm_add_ps(acc[4], _mm_mul_ps(g, b));
    acc[5] = _mm_add_ps(acc[5], _mm_mul_ps(b, b));
  }
  alignas(16) float cov[8];
  _mm_store_ps(cov, sums_of(acc[0], acc[1], acc[2], acc[3]));
  _mm_store_ps(cov + 4, sums_of(acc[4], acc[5], acc[5], acc[5]));
  float axis[3] = {1, 1, 1};
  for (int i = 0; i < 4; i++)
  {
    const float x = cov[0] * axis[0] + cov[1] * axis[1] + cov[2] * axis[2];
    const float y = cov[1] * axis[0] + cov[3] * axis[1] + cov[4] * axis[2];
    const float z = cov[2] * axis[0] + cov[4] * axis[1] + cov[5] * axis[2];
    const float ax = fabsf(x), ay = fabsf(y), az = fabsf(z);
    const float m = ax > ay ? (ax > az ? ax : az) : (ay > az ? ay : az);
    if (m == 0)
      break;
    axis[0] = x / m;
    axis[1] = y / m;
    axis[2] = z / m;
  }
  __m128 t[4];
  for (int g = 0; g < 4; g++)
    t[g] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(px.ch[0] + 4 * g), _mm_set1_ps(axis[0])),
                        _mm_mul_ps(_mm_loadu_ps(px.ch[1] + 4 * g), _mm_set1_ps(axis[1]))),
      _mm_mul_ps(_mm_loadu_ps(px.ch[2] + 4 * g), _mm_set1_ps(axis[2])));
  const int lo = first_lane_of(t, [](__m128 a, __m128 b) { return _mm_min_ps(a, b); });
  const int hi = first_lane_of(t, [](__m128 a, __m128 b) { return _mm_max_ps(a, b); });
  c0 = c[hi];
  c1 = c[lo];
  order(c0, c1);
}

bool nearly_one_colour(const WorkColor &c0, const WorkColor &c1)
{
  return abs(c0.r - c1.r) <= 1 && abs(c0.g - c1.g) <= 1 && abs(c0.b - c1.b) <= 1;
}

// The greatest and least code of each channel as c0 and c1, when they differ by at most one.
bool box_of_nearly_one_colour(const WorkColor *c, WorkColor &c0, WorkColor &c1)
{
  // Codes and alpha fit 16 bits: the 32-bit lanes' upper halves are zero.
  __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c)), lo = hi;
  for (int k = 1; k < 16; k++)
  {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + k));
    hi = _mm_max_epi16(hi, v);
    lo = _mm_min_epi16(lo, v);
  }
  const __m128i wide = _mm_cmpgt_epi32(_mm_sub_epi32(hi, lo), _mm_setr_epi32(1, 1, 1, 255));
  if (_mm_movemask_epi8(wide))
    return false;
  alignas(16) int32_t top[4], bottom[4];
  _mm_store_si128(reinterpret_cast<__m128i *>(top), hi);
  _mm_store_si128(reinterpret_cast<__m128i *>(bottom), lo);
  c0 = {top[0], top[1], top[2], 0};
  c1 = {bottom[0], bottom[1], bottom[2], 0};
  return true;
}

// Above this squared error (about 5 steps of 8 bits per channel and pixel) the selected pair may follow
// outliers; a block of smooth shading is served by it as well as by its principal axis.
const float NOISY_BLOCK_ERROR = 16 * 3 * 25;

void encode_colors(const uint32_t pixels[16], const WorkColor *c, int selection, uint8_t *out)
{
  Pixels px;
  const __m128i low = _mm_set1_epi32(255);
  __m128 sum[3] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()}, squares = _mm_setzero_ps();
  for (int k = 0; k < 16; k += 4)
  {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + k));
    const __m128 ch[3] = {_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(four, 16), low)),
      _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(four, 8), low)), _mm_cvtepi32_ps(_mm_and_si128(four, low))};
    for (int n = 0; n < 3; n++)
    {
      _mm_storeu_ps(px.ch[n] + k, ch[n]);
      sum[n] = _mm_add_ps(sum[n], ch[n]);
      squares = _mm_add_ps(squares, _mm_mul_ps(ch[n], ch[n]));
    }
  }
  alignas(16) float sums[4];
  _mm_store_ps(sums, sums_of(sum[0], sum[1], sum[2], squares));
  px.sum[0] = sums[0];
  px.sum[1] = sums[1];
  px.sum[2] = sums[2];
  px.squares = sums[3];
  WorkColor c0, c1;
  // Codes that span at most one step per channel make every pair nearly one colour: the box's corners
  // serve as well as any selected pair.
  if (!box_of_nearly_one_colour(c, c0, c1))
    select_end_points(c, selection, c0, c1);
  Fit best = fit_indices(px, c0, c1);
  if (best.error > 0 && nearly_one_colour(c0, c1))
  {
    // Codes this close leave nothing for a refit to spread out; the mean's own match does better.
    if (Fit mean = fit_mean_colour(px); mean.error < best.error)
      best = mean;
  }
  else if (best.error > 0)
  {
    if (best.error > NOISY_BLOCK_ERROR)
    {
      principal_extremes(px, c, c0, c1);
      if (Fit principal = fit_indices(px, c0, c1); principal.error < best.error)
        best = principal;
    }
    for (int pass = 0; pass < 2 && best.error > 0; pass++)
    {
      if (!least_squares(px, best.indices, c0, c1))
        break;
      Fit refit = fit_indices(px, c0, c1);
      if (refit.error >= best.error)
        break;
      const bool settled = refit.indices == best.indices; // the same indices refit to the same end points
      best = refit;
      if (settled)
        break;
    }
  }
  const int p0 = packed565(best.c0), p1 = packed565(best.c1);
  out[0] = uint8_t(p0);
  out[1] = uint8_t(p0 >> 8);
  out[2] = uint8_t(p1);
  out[3] = uint8_t(p1 >> 8);
  for (int row = 0; row < 4; row++)
    out[4 + row] = uint8_t(best.indices >> (8 * row));
}

void encode_explicit_alpha(const WorkColor *c, uint8_t *out)
{
  for (int k = 0; k < 8; k++)
    out[k] = uint8_t((c[2 * k].a >> 4) | (c[2 * k + 1].a >> 4) << 4);
}

void encode_interpolated_alpha(const WorkColor *c, uint8_t *out)
{
  int lo = 255, hi = 0;
  bool someZero = false;
  for (int i = 0; i < 16; i++)
  {
    if (c[i].a == 0)
    {
      someZero = true;
      continue;
    }
    lo = c[i].a < lo ? c[i].a : lo;
    hi = c[i].a > hi ? c[i].a : hi;
  }
  int palette[8];
  if (someZero)
  {
    int six[8] = {lo, hi, (4 * lo + hi + 2) / 5, (3 * lo + 2 * hi + 2) / 5, (2 * lo + 3 * hi + 2) / 5,
      (lo + 4 * hi + 2) / 5, 0, 255};
    for (int i = 0; i < 8; i++)
      palette[i] = six[i];
  }
  else
  {
    palette[0] = hi;
    palette[1] = lo;
    for (int i = 1; i <= 6; i++)
      palette[1 + i] = ((7 - i) * hi + i * lo + 3) / 7;
  }
  out[0] = uint8_t(palette[0]);
  out[1] = uint8_t(palette[1]);
  uint64_t bits = 0;
  for (int k = 0; k < 16; k++)
  {
    int index = 0, best = abs(c[k].a - palette[0]);
    for (int i = 1; i < 8; i++)
      if (int d = abs(c[k].a - palette[i]); d < best)
      {
        best = d;
        index = i;
      }
    bits |= uint64_t(index) << (3 * k);
  }
  for (int i = 0; i < 6; i++)
    out[2 + i] = uint8_t(bits >> (8 * i));
}
} // namespace

void dxt_encode_block(int mode, const uint32_t pixels[16], uint8_t *out, int colorSelection)
{
  WorkColor c[16];
  working_colors(pixels, c);
  if (mode == DXT_MODE_DXT3)
    encode_explicit_alpha(c, out);
  else if (mode == DXT_MODE_DXT5)
    encode_interpolated_alpha(c, out);
  encode_colors(pixels, c, colorSelection, mode == DXT_MODE_DXT1 ? out : out + 8);
}
