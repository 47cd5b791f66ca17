/*
 * Supplies the matrix constants, determinants and inverses, colour matrices, and the bit-level
 * float conversions of the engine's maths. init_math3d has to run before fast_sqrt, whose table it
 * fills, and before the noise functions, whose tables it sets up through init_noise. The 4x4
 * inverse is built from adjugate44 and det44, which share the same minors. Matrix44 keeps its
 * translation in row 3, while TMatrix keeps it in column 3; the colour matrices are TMatrix values
 * that use that column as an offset added to the colour.
 */
#include <math/mvu_math3d.h>
#include <math/mvu_noise.h>
#include <debug/mvu_fatal.h>
#include <cmath>
#include <cstring>
#include <xmmintrin.h>

static constexpr Matrix3 ident33 = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
static constexpr TMatrix ident43 = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};
static constexpr Matrix44 ident44 = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Constant-initialised, so they hold their values before any static constructor runs.
Matrix3 Matrix3::IDENT = ident33;
Matrix3 Matrix3::ZERO = {};
TMatrix TMatrix::IDENT = ident43;
TMatrix TMatrix::ZERO = {};
Matrix44 Matrix44::IDENT = ident44;
Matrix44 Matrix44::ZERO = {};

// Result mantissas for fast_sqrt; all zero until init_math3d has run.
uint32_t fast_sqrt_table[65536];

float Point3::length() const { return std::sqrt(x * x + y * y + z * z); }

Point3 Point3::normalized() const
{
  // A vector of length zero is returned unchanged instead of being divided by zero.
  float len = length();
  return len > 0 ? *this * (1.0f / len) : *this;
}

void BBox3::operator+=(const BBox3 &b)
{
  // An empty box has inverted limits of huge size; adding them as points would stretch this box
  // over everything.
  if (b.isEmpty())
    return;
  *this += b.lim[0];
  *this += b.lim[1];
}

// Expands along a, d and g. A matrix and its transpose have the same determinant, so the three
// triples may be rows or columns.
float det33(float a, float b, float c, float d, float e, float f, float g, float h, float i)
{
  return a * (e * i - f * h) - d * (b * i - c * h) + g * (b * f - c * e);
}

// Determinant of the 3x3 matrix left when row r and column c are struck out.
static float minor44(const Matrix44 &s, int r, int c)
{
  float v[9];
  int n = 0;
  for (int j = 0; j < 4; j++)
    if (j != c)
      for (int i = 0; i < 4; i++)
        if (i != r)
          v[n++] = s.m[i][j];
  return det33(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

// Cofactor expansion along row 0, with the sign changing from column to column.
float det44(const Matrix44 &m)
{
  float det = 0;
  for (int c = 0; c < 4; c++)
    det += ((c & 1) ? -m.m[0][c] : m.m[0][c]) * minor44(m, 0, c);
  return det;
}

void adjugate44(const Matrix44 &src, Matrix44 &result)
{
  // Collected in a local matrix, so src and result may be the same object.
  Matrix44 r;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
    {
      float cof = minor44(src, i, j);
      r.m[j][i] = ((i + j) & 1) ? -cof : cof;
    }
  result = r;
}

Matrix44 &inverse44(Matrix44 &result, const Matrix44 &src)
{
  // Must be taken before adjugate44 writes result, which may be src itself. Only a determinant of
  // exactly zero is refused, and by then result already holds the adjugate.
  float det = det44(src);
  adjugate44(src, result);
  if (det == 0)
  {
    set_fatal_location("math/math3d", 493);
    fatal_error("Non-singular matrix, no inverse!");
  }
  for (auto &row : result.m)
    for (float &v : row)
      v /= det;
  return result;
}

// The normal must have unit length. For the plane (0, 1, 0, -5), which is y = 5, the y row gives 1
// - 2 = -1 and the translation 10, so y = 7 goes to 3.
Matrix44 &make_reflection_matrix(Matrix44 &result, const Point4 &plane)
{
  const float n[3] = {plane.x, plane.y, plane.z};
  for (int i = 0; i < 3; i++)
  {
    for (int j = 0; j < 3; j++)
      result.m[i][j] = (i == j ? 1.0f : 0.0f) - 2 * n[i] * n[j];
    result.m[i][3] = 0;
    result.m[3][i] = -2 * plane.w * n[i];
  }
  result.m[3][3] = 1;
  return result;
}

static TMatrix diagonal_color_matrix(const Color3 &k)
{
  TMatrix tm = TMatrix::ZERO;
  tm.col[0].x = k.r;
  tm.col[1].y = k.g;
  tm.col[2].z = k.b;
  return tm;
}

TMatrix make_brightness_color_matrix(const Color3 &b) { return diagonal_color_matrix(b); }

TMatrix make_contrast_color_matrix(const Color3 &k, const Color3 &pivot)
{
  // Each channel becomes k * x + (1 - k) * pivot, which leaves the pivot where it is. With k = 2
  // and pivot 0.5, 0.75 becomes 1.5 - 0.5 = 1.
  TMatrix tm = diagonal_color_matrix(k);
  tm.col[3] = {(1 - k.r) * pivot.r, (1 - k.g) * pivot.g, (1 - k.b) * pivot.b};
  return tm;
}

TMatrix make_saturation_color_matrix(const Color3 &s, const Color3 &tint)
{
  TMatrix tm = diagonal_color_matrix(s);
  // Luminance weights that add up to 1, so a grey keeps its value at any saturation when the tint
  // is white.
  const float lum[3] = {0.299f, 0.587f, 0.114f};
  const float w[3] = {tint.r * (1 - s.r), tint.g * (1 - s.g), tint.b * (1 - s.b)};
  for (int in = 0; in < 3; in++)
    for (int out = 0; out < 3; out++)
      tm.col[in][out] += w[out] * lum[in];
  return tm;
}

TMatrix make_hue_shift_color_matrix(float degrees)
{
  float angle = degrees * 0.017453292f;
  // A rotation about the grey axis; 0.57735026 is 1 / sqrt(3). At 120 degrees a = 0, p = 1 and q =
  // 0, which sends red to green. a + p + q is 1, so greys stay put.
  float c = std::cos(angle), s = std::sin(angle) * 0.57735026f;
  float k = (1 - c) * 0.3333333f, a = c + k;
  float p = k + s, q = k - s;
  return {{{a, p, q}, {q, a, p}, {p, q, a}, {0, 0, 0}}};
}

TMatrix make_blend_to_color_matrix(const Color3 &target, float t)
{
  TMatrix tm = diagonal_color_matrix({1 - t, 1 - t, 1 - t});
  tm.col[3] = {t * target.r, t * target.g, t * target.b};
  return tm;
}

// Bits that don't fit are cut off, not rounded. Values too large become infinity, those below
// 2^-24 a zero with the sign kept, and NaN keeps a non-zero mantissa. In the denormal range the
// implicit one is shifted in: for 2^-24, e is 103 and 0x800000 >> 23 gives 1.
uint16_t float_to_half(float f)
{
  uint32_t bits;
  memcpy(&bits, &f, 4);
  uint32_t s = bits >> 31, e = (bits >> 23) & 0xFF, m = bits & 0x7FFFFF;
  int exp = int(e) - 127;
  uint32_t E = 0, M = 0;
  if (e == 0)
    E = M = 0;
  else if (e == 255)
    E = 31, M = m != 0 ? 1 : 0;
  else if (exp < -24)
    E = M = 0;
  else if (exp <= -15)
    M = (m | 0x800000) >> (126 - e);
  else if (exp <= 15)
    E = e - 112, M = m >> 13;
  else
    E = 31;
  return uint16_t(s << 15 | E << 10 | M);
}

static uint32_t float_mantissa(float f)
{
  uint32_t bits;
  memcpy(&bits, &f, 4);
  return bits & 0x7FFFFF;
}

float fast_sqrt(float x)
{
  uint32_t b;
  memcpy(&b, &x, 4);
  // The exponent is halved by arithmetic and the mantissa looked up by the lowest exponent bit and
  // the top 15 mantissa bits. For 4.0 the exponent part is 0x40000000 and the index 0x8000 holds
  // 0, giving 2.0. Below 1 the subtraction wraps, and the mask removes the stray sign bit.
  uint32_t bits = ((((b - 0x3F800000u) >> 1) + 0x3F800000u) & 0x7F800000u) | fast_sqrt_table[(b >> 8) & 0xFFFF];
  float r;
  memcpy(&r, &bits, 4);
  return r;
}

void init_math3d()
{
  Matrix3::IDENT = ident33;
  Matrix3::ZERO = {};
  TMatrix::IDENT = ident43;
  TMatrix::ZERO = {};
  Matrix44::IDENT = ident44;
  Matrix44::ZERO = {};
  for (uint32_t k = 0; k < 65536; k++)
  {
    // Bit 15 of the index is the lowest bit of the biased exponent. Clear, it means an odd power
    // of two, whose spare factor 2 moves under the root.
    double j = double(k & 0x7FFF) / 32768.0;
    double v = k < 32768 ? 2.0 * (1.0 + j) : 1.0 + j;
    fast_sqrt_table[k] = float_mantissa(float(std::sqrt(v)));
  }
  init_noise(0x42C5FFB1);
}

TMatrix inverse(const TMatrix &tm)
{
  const Point3 &x = tm.col[0], &y = tm.col[1], &z = tm.col[2];
  // Rows of the inverse are the cross products of the columns over the determinant.
  const Point3 r0 = y % z, r1 = z % x, r2 = x % y;
  const float det = x * r0;
  // A singular matrix gets a factor of 0, so its inverse has zero axes and no infinities.
  const float k = det != 0 ? 1.0f / det : 0.0f;
  TMatrix out;
  for (int c = 0; c < 3; c++)
    out.col[c] = Point3(r0[c], r1[c], r2[c]) * k;
  // Needs the three axes finished first, since it sends the old translation through them.
  out.col[3] = -out.transformDir(tm.col[3]);
  return out;
}

// The instruction gives INT_MIN for NaN and values out of range, where a plain cast would be
// undefined.
int truncate_to_int(float x) { return _mm_cvtt_ss2si(_mm_set_ss(x)); }
