// Working colours and the end-point selections, all on 5:6:5 integer codes.
#include "dxtBlock_local.h"

#include <dxtCompress/mvu_dxtCompress.h>
#include <emmintrin.h>
#include <utility>
#include <xmmintrin.h>

namespace
{
int norm2(const WorkColor &c) { return c.r * c.r + c.g * c.g + c.b * c.b; }
int dist2(const WorkColor &x, const WorkColor &y)
{
  int dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b;
  return dr * dr + dg * dg + db * db;
}

// Lane L of eight 16-bit lanes in all of them.
template <int L> __m128i broadcast16(__m128i v)
{
  if constexpr (L < 4)
    return _mm_shuffle_epi32(_mm_shufflelo_epi16(v, _MM_SHUFFLE(L, L, L, L)), _MM_SHUFFLE(0, 0, 0, 0));
  else
    return _mm_shuffle_epi32(_mm_shufflehi_epi16(v, _MM_SHUFFLE(L - 4, L - 4, L - 4, L - 4)), _MM_SHUFFLE(2, 2, 2, 2));
}

int max_epi16(__m128i v)
{
  v = _mm_max_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = _mm_max_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
  v = _mm_max_epi16(v, _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)));
  return int16_t(_mm_cvtsi128_si32(v));
}

// The first farthest pair in the order (0, 1), (0, 2) ... (14, 15); a block of one colour gives (0, 1).
// Distances of 5:6:5 codes fit 16 bits: row i against the eight partners of a half at a time. The greatest
// distance comes first, then the first row and partner that reach it.
void farthest_pair(const WorkColor *c, WorkColor &c0, WorkColor &c1)
{
  alignas(16) int16_t ch[3][16];
  for (int k = 0; k < 16; k++)
  {
    ch[0][k] = int16_t(c[k].r);
    ch[1][k] = int16_t(c[k].g);
    ch[2][k] = int16_t(c[k].b);
  }
  __m128i half[3][2];
  for (int n = 0; n < 3; n++)
    for (int h = 0; h < 2; h++)
      half[n][h] = _mm_load_si128(reinterpret_cast<const __m128i *>(ch[n] + 8 * h));
  // Row i's partners after it lie in both halves for i < 8 and in the upper one after that.
  __m128i dist[15][2];
  __m128i greatest = _mm_setzero_si128();
  [&]<int... I>(std::integer_sequence<int, I...>) {
    (
      [&] {
        const __m128i r = broadcast16<I % 8>(half[0][I / 8]), g = broadcast16<I % 8>(half[1][I / 8]),
                      b = broadcast16<I % 8>(half[2][I / 8]);
        for (int h = I < 8 ? 0 : 1; h < 2; h++)
        {
          const __m128i dr = _mm_sub_epi16(half[0][h], r), dg = _mm_sub_epi16(half[1][h], g),
                        db = _mm_sub_epi16(half[2][h], b);
          dist[I][h] = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(dr, dr), _mm_mullo_epi16(dg, dg)),
            _mm_mullo_epi16(db, db));
          greatest = _mm_max_epi16(greatest, dist[I][h]); // earlier partners mirror other rows: no harm to the maximum
        }
      }(),
      ...);
  }(std::make_integer_sequence<int, 15>{});
  const __m128i best = _mm_set1_epi16(int16_t(max_epi16(greatest)));
  auto first_hit = [&](int i, unsigned hits) {
    hits &= ~0u << (2 * (i + 1)); // partners after i only
    if (!hits)
      return false;
    c0 = c[i];
    c1 = c[__builtin_ctz(hits) / 2];
    return true;
  };
  auto hits_of = [&](int i, int h) { return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(dist[i][h], best))) << (16 * h); };
  for (int i = 0; i < 8; i++)
    if (first_hit(i, hits_of(i, 0) | hits_of(i, 1)))
      return;
  for (int i = 8; i < 15; i++)
    if (first_hit(i, hits_of(i, 1)))
      return;
}

void extremes(const WorkColor *c, WorkColor &c0, WorkColor &c1)
{
  int lo = 0, hi = 0;
  for (int i = 1; i < 16; i++)
  {
    if (norm2(c[i]) < norm2(c[lo]))
      lo = i;
    if (norm2(c[i]) > norm2(c[hi]))
      hi = i;
  }
  c0 = c[lo];
  c1 = c[hi];
}

void average_and_farthest(const WorkColor *c, WorkColor &c0, WorkColor &c1)
{
  WorkColor avg = {0, 0, 0, 0};
  for (int i = 0; i < 16; i++)
  {
    avg.r += c[i].r;
    avg.g += c[i].g;
    avg.b += c[i].b;
  }
  avg.r /= 16;
  avg.g /= 16;
  avg.b /= 16;
  c0 = c1 = avg;
  int best = 0;
  for (int i = 0; i < 16; i++)
    if (int d = dist2(c[i], avg); d > best && norm2(c[i]) > norm2(avg))
    {
      best = d;
      c1 = c[i];
    }
}
} // namespace

// The nearest code, the lower winning a tie, is (v * 31 + 131) >> 8 for 5 bits and (v * 63 + 129) >> 8 for 6 bits
// (true for every 8-bit value).
WorkColor working_color(uint32_t px)
{
  return {int((px >> 16 & 255) * 31 + 131) >> 8, int((px >> 8 & 255) * 63 + 129) >> 8, int((px & 255) * 31 + 131) >> 8,
    int(px >> 24)};
}

void working_colors(const uint32_t px[16], WorkColor c[16])
{
  const __m128i low = _mm_set1_epi32(255);
  for (int k = 0; k < 16; k += 4)
  {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(px + k));
    auto code = [&](int shift, int scale, int bias) {
      const __m128i v = _mm_and_si128(_mm_srli_epi32(four, shift), low);
      return _mm_castsi128_ps(
        _mm_srli_epi32(_mm_add_epi32(_mm_mullo_epi16(v, _mm_set1_epi32(scale)), _mm_set1_epi32(bias)), 8));
    };
    __m128 r = code(16, 31, 131), g = code(8, 63, 129), b = code(0, 31, 131);
    __m128 a = _mm_castsi128_ps(_mm_srli_epi32(four, 24));
    _MM_TRANSPOSE4_PS(r, g, b, a); // now pixel by pixel
    const __m128 pixel[4] = {r, g, b, a};
    for (int j = 0; j < 4; j++)
      _mm_storeu_si128(reinterpret_cast<__m128i *>(c + k + j), _mm_castps_si128(pixel[j]));
  }
}

void select_end_points(const WorkColor c[16], int selection, WorkColor &c0, WorkColor &c1)
{
  c0 = c[0];
  c1 = c[1];
  switch (selection)
  {
    case DXT_ENDPOINTS_FARTHEST: farthest_pair(c, c0, c1); break;
    case DXT_ENDPOINTS_EXTREMES: extremes(c, c0, c1); break;
    default: average_and_farthest(c, c0, c1); break;
  }
  if (packed565(c0) < packed565(c1))
  {
    WorkColor t = c0;
    c0 = c1;
    c1 = t;
  }
}
