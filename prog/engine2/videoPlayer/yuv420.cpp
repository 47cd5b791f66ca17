// Eight pixels a step in 16-bit saturating arithmetic (SSE2); the last pixels of a row that do not
// fill a group, and rows whose picture starts at an odd column, go pixel by pixel with the same sums.
#include <videoPlayer/mvu_yuv420.h>

#include <emmintrin.h>
#include <stddef.h>
#include <string.h>

namespace
{
inline uint8_t clamp_byte(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// The 16-bit sums stay in range except blue's top end, which clamps to 255 either way.
inline void put_pixel(uint8_t *out, int luma, int cb, int cr)
{
  const int y = 74 * (luma - 16), u = cb - 128, v = cr - 128;
  out[0] = clamp_byte((y + 129 * u) >> 6);
  out[1] = clamp_byte((y - 25 * u - 52 * v) >> 6);
  out[2] = clamp_byte((y + 102 * v) >> 6);
  out[3] = 0;
}

// Chroma byte i of four, widened and centred, for pixels 2i and 2i + 1.
inline __m128i chroma_pairs(const uint8_t *c)
{
  int32_t four;
  memcpy(&four, c, 4);
  const __m128i bytes = _mm_cvtsi32_si128(four);
  return _mm_sub_epi16(_mm_unpacklo_epi8(_mm_unpacklo_epi8(bytes, bytes), _mm_setzero_si128()), _mm_set1_epi16(128));
}

// Eight pixels from eight lumas and four chroma pairs.
inline void put_group(uint8_t *out, const uint8_t *ys, const uint8_t *us, const uint8_t *vs)
{
  const __m128i zero = _mm_setzero_si128();
  const __m128i luma = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(ys)), zero);
  const __m128i y = _mm_mullo_epi16(_mm_sub_epi16(luma, _mm_set1_epi16(16)), _mm_set1_epi16(74));
  const __m128i u = chroma_pairs(us), v = chroma_pairs(vs);
  const __m128i b = _mm_srai_epi16(_mm_adds_epi16(y, _mm_mullo_epi16(u, _mm_set1_epi16(129))), 6);
  const __m128i g = _mm_srai_epi16(
    _mm_subs_epi16(_mm_subs_epi16(y, _mm_mullo_epi16(u, _mm_set1_epi16(25))), _mm_mullo_epi16(v, _mm_set1_epi16(52))), 6);
  const __m128i r = _mm_srai_epi16(_mm_adds_epi16(y, _mm_mullo_epi16(v, _mm_set1_epi16(102))), 6);
  const __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(b, b), _mm_packus_epi16(g, g));
  const __m128i r0 = _mm_unpacklo_epi8(_mm_packus_epi16(r, r), zero);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi16(bg, r0));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16), _mm_unpackhi_epi16(bg, r0));
}
} // namespace

void yuv420_to_bgrx(uint8_t *dst, int dstPitch, const uint8_t *y, const uint8_t *u, const uint8_t *v, int yStride,
  int uvStride, int width, int height, bool flip, int picX, int picY)
{
  // Groups need each pair of pixels to share its chroma sample.
  const int groups = (picX & 1) ? 0 : width / 8;
  for (int row = 0; row < height; row++)
  {
    const int py = picY + row;
    const uint8_t *ys = y + ptrdiff_t(py) * yStride + picX;
    const uint8_t *us = u + ptrdiff_t(py >> 1) * uvStride;
    const uint8_t *vs = v + ptrdiff_t(py >> 1) * uvStride;
    uint8_t *out = dst + ptrdiff_t(flip ? height - 1 - row : row) * dstPitch;
    for (int g = 0; g < groups; g++)
      put_group(out + g * 32, ys + g * 8, us + picX / 2 + g * 4, vs + picX / 2 + g * 4);
    for (int x = groups * 8; x < width; x++)
    {
      const int c = (picX + x) >> 1;
      put_pixel(out + x * 4, ys[x], us[c], vs[c]);
    }
  }
}
