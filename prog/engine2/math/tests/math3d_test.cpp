/*
 * Checks the maths library against values worked out by hand: determinants and inverses, colour
 * matrices, the table square root, half floats, colour packing, bounds and truncation. A static
 * object runs init_math3d before main, because fast_sqrt depends on the table it fills. Exact
 * comparison is used where the arithmetic leaves no rounding, and a tolerance elsewhere.
 */
#include <math/mvu_math3d.h>
#include <testing/mvu_testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace
{
// Its one instance below is constructed during static initialisation, ahead of every test.
struct MathInit
{
  MathInit() { init_math3d(); }
} math_init;

Matrix44 diag(float a, float b, float c, float d)
{
  Matrix44 m = Matrix44::ZERO;
  m.m[0][0] = a, m.m[1][1] = b, m.m[2][2] = c, m.m[3][3] = d;
  return m;
}

// With an eps of 0 the elements must match exactly.
void expect_near(const Matrix44 &a, const Matrix44 &b, float eps)
{
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << "element " << i << "," << j;
}

void expect_near(const Color3 &a, const Color3 &b, float eps)
{
  EXPECT_NEAR(a.r, b.r, eps);
  EXPECT_NEAR(a.g, b.g, eps);
  EXPECT_NEAR(a.b, b.b, eps);
}
} // namespace

TEST(Matrix44, DeterminantsByHand)
{
  EXPECT_EQ(det33(1, 0, 0, 0, 1, 0, 0, 0, 1), 1.0f);
  // Columns (2,0,1) (1,3,0) (0,1,4): 2(12-0) - 1(0-1) + 0 = 25.
  EXPECT_EQ(det33(2, 0, 1, 1, 3, 0, 0, 1, 4), 25.0f);
  EXPECT_EQ(det44(diag(2, 3, 4, 5)), 120.0f);
  Matrix44 swapRows = Matrix44::IDENT;
  std::swap(swapRows.m[0], swapRows.m[1]);
  // Swapping two rows turns the sign of the determinant, which shows that the cofactor signs
  // alternate.
  EXPECT_EQ(det44(swapRows), -1.0f);
}

TEST(Matrix44, InverseOfIdentityAndScale)
{
  Matrix44 inv;
  EXPECT_EQ(inverse44(inv, Matrix44::IDENT), Matrix44::IDENT);
  // The determinant is 8 and the adjugate's diagonal 4, 4, 4, 8. Dividing by a power of two is
  // exact, so no tolerance is needed.
  expect_near(inverse44(inv, diag(2, 2, 2, 1)), diag(0.5f, 0.5f, 0.5f, 1), 0);
}

TEST(Matrix44, InverseOfTranslationAndShearByHand)
{
  // Scale x by 2 then translate by (3, 4, 5): the inverse scales by 0.5 and translates by (-1.5, -4, -5).
  Matrix44 m = Matrix44::IDENT;
  m.m[0][0] = 2;
  // Row 3 holds the translation.
  m.m[3][0] = 3, m.m[3][1] = 4, m.m[3][2] = 5;
  Matrix44 expected = Matrix44::IDENT;
  expected.m[0][0] = 0.5f;
  expected.m[3][0] = -1.5f, expected.m[3][1] = -4, expected.m[3][2] = -5;
  Matrix44 inv;
  expect_near(inverse44(inv, m), expected, 1e-6f);

  // A shear x += y: the inverse subtracts it again; the product is the identity.
  Matrix44 shear = Matrix44::IDENT;
  shear.m[1][0] = 1;
  inverse44(inv, shear);
  EXPECT_FLOAT_EQ(inv.m[1][0], -1);
  expect_near(shear * inv, Matrix44::IDENT, 1e-6f);
}

TEST(Matrix44, SingularMatrixIsFatal)
{
  Matrix44 flat = Matrix44::IDENT;
  // A zero on the diagonal makes the determinant exactly 0, the one value inverse44 refuses.
  flat.m[2][2] = 0;
  Matrix44 inv;
  // The prefix comes from set_fatal_location, so changing the name or number there breaks this
  // comparison.
  EXPECT_EQ(mvu::fatal_text_of([&] { inverse44(inv, flat); }), "math/math3d,493:\n    Non-singular matrix, no inverse!");
}

TEST(TMatrixInverse, UndoesRotationScaleAndTranslation)
{
  TMatrix m;
  m.col[0] = {0, 2, 0}; // x goes to 2y
  m.col[1] = {-1, 0, 0};
  m.col[2] = {0, 0, 0.5f};
  m.col[3] = {3, -4, 5};
  const TMatrix inv = inverse(m);
  const Point3 p(0.25f, 7, -2);
  // m * p is (-4, -3.5, 4): 7 along the second column gives x = -7, and the translation adds 3.
  // The inverse has to undo all of it.
  const Point3 back = inv * (m * p);
  EXPECT_NEAR(back.x, p.x, 1e-5f);
  EXPECT_NEAR(back.y, p.y, 1e-5f);
  EXPECT_NEAR(back.z, p.z, 1e-5f);
  // By hand: the inverse maps the translation back to the origin and y to x / 2.
  EXPECT_EQ(inv * m.col[3], Point3(0, 0, 0));
  EXPECT_EQ(inv.col[1], Point3(0.5f, 0, 0));
  EXPECT_EQ(inverse(TMatrix::IDENT), TMatrix::IDENT);
}

TEST(Matrix44, AdjugateIsTransposedCofactors)
{
  Matrix44 m = Matrix44::IDENT;
  m.m[0][1] = 2; // det 1, so the adjugate is the inverse
  Matrix44 adj;
  adjugate44(m, adj);
  Matrix44 expected = Matrix44::IDENT;
  // The place of the -2 proves the transposition; plain cofactors would have it at [1][0].
  expected.m[0][1] = -2;
  expect_near(adj, expected, 0);
}

TEST(Matrix44, ReflectionAboutPlane)
{
  Matrix44 r;
  // The plane is y = 5, so the point at y = 7, two above it, lands two below at 3.
  make_reflection_matrix(r, {0, 1, 0, -5});
  Point3 p = r.transformPoint({1, 7, 2});
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.y, 3);
  EXPECT_FLOAT_EQ(p.z, 2);
  // The last column must stay 0, 0, 0, 1 for the matrix to remain affine.
  EXPECT_EQ(r.m[0][3], 0);
  EXPECT_EQ(r.m[3][3], 1);
}

TEST(ColorMatrix, Builders)
{
  // At 0 degrees the sine and 1 - cosine vanish, leaving the identity.
  TMatrix id = make_hue_shift_color_matrix(0);
  for (int c = 0; c < 4; c++)
    for (int i = 0; i < 3; i++)
      EXPECT_NEAR(id.col[c][i], TMatrix::IDENT.col[c][i], 1e-6f);
  // A third of a full turn about the grey axis moves each primary colour to the next.
  expect_near(transform_color(make_hue_shift_color_matrix(120), {1, 0, 0}), {0, 1, 0}, 1e-5f);
  // With no saturation left, pure red shows only its luminance weight, equal in all channels.
  expect_near(transform_color(make_saturation_color_matrix({0, 0, 0}, {1, 1, 1}), {1, 0, 0}), {0.299f, 0.299f, 0.299f}, 1e-6f);
  Color3 target = {0.25f, 0.5f, 0.75f};
  // At t = 1 nothing of the input colour remains.
  expect_near(transform_color(make_blend_to_color_matrix(target, 1), {0.9f, 0.1f, 0.3f}), target, 1e-6f);
  expect_near(transform_color(make_brightness_color_matrix({2, 3, 4}), {0.5f, 0.5f, 0.5f}), {1, 1.5f, 2}, 1e-6f);
  // Contrast 2 about pivot 0.5: 0.75 -> 1.0, 0.25 -> 0.
  expect_near(transform_color(make_contrast_color_matrix({2, 2, 2}, {0.5f, 0.5f, 0.5f}), {0.75f, 0.25f, 0.5f}), {1, 0, 0.5f}, 1e-6f);
}

TEST(FastSqrt, TableLookup)
{
  // 4 and 1 are even powers of two and read the upper half of the table, 2 is an odd one and reads
  // the lower half.
  EXPECT_EQ(fast_sqrt(4.0f), 2.0f);
  EXPECT_EQ(fast_sqrt(1.0f), 1.0f);
  EXPECT_EQ(fast_sqrt(2.0f), 1.4142135f);
  // Only the top 15 mantissa bits choose the table entry, so other inputs are approximate.
  EXPECT_NEAR(fast_sqrt(1e6f), 1000.0f, 0.1f);
}

struct HalfCase
{
  float value;
  uint16_t half;
};
// Found by googletest through the argument's type; failures then name the float instead of the raw
// bytes of the struct.
void PrintTo(const HalfCase &c, std::ostream *os) { *os << c.value; }

class FloatToHalf : public testing::TestWithParam<HalfCase>
{};

TEST_P(FloatToHalf, Bits) { EXPECT_EQ(float_to_half(GetParam().value), GetParam().half) << GetParam().value; }

// Covers each branch of float_to_half except float denormals. 65504 is the largest finite half and
// 65536 already becomes infinity, while NaN must keep a mantissa bit or it would read as infinity.
INSTANTIATE_TEST_SUITE_P(HandComputed, FloatToHalf,
  testing::Values(HalfCase{1.0f, 0x3C00}, HalfCase{-2.0f, 0xC000}, HalfCase{65536.0f, 0x7C00}, HalfCase{1e-10f, 0},
    HalfCase{0.0f, 0}, HalfCase{-0.0f, 0x8000}, HalfCase{65504.0f, 0x7BFF}, HalfCase{0.5f, 0x3800},
    HalfCase{std::ldexp(1.0f, -14), 0x0400},                       // smallest normal half
    HalfCase{std::ldexp(1.0f, -24), 0x0001},                       // smallest denormal half (e = 103)
    HalfCase{std::ldexp(1.5f, -23), 0x0003},                       // e = 104: (m >> 22) | 2
    HalfCase{std::ldexp(1.0f, -25), 0},                            // below the range
    HalfCase{1.0009765f, 0x3C00},                                  // dropped bits truncate
    HalfCase{INFINITY, 0x7C00}, HalfCase{-INFINITY, 0xFC00}, HalfCase{NAN, 0x7C01}));

TEST(E3DCOLOR, PackingAndByteOrder)
{
  E3DCOLOR c(255, 128, 0, 255);
  // Alpha is in the top byte, followed by red, green and blue: FF, FF, 80, 00. In little-endian
  // memory the order is reversed, so blue comes first.
  EXPECT_EQ(c.u, 0xFFFF8000u);
  unsigned char bytes[4];
  memcpy(bytes, &c, 4);
  EXPECT_EQ(bytes[0], 0); // b
  EXPECT_EQ(bytes[1], 128);
  EXPECT_EQ(bytes[2], 255);
  EXPECT_EQ(bytes[3], 255);
  EXPECT_EQ(c.r(), 255);
  EXPECT_EQ(c.g(), 128);
}

TEST(Bounds, EmptyAndGrowing)
{
  BBox3 box;
  EXPECT_TRUE(box.isEmpty());
  // An empty box starts with its lower limit at the largest float, so the first point added
  // replaces it.
  EXPECT_EQ(box.lim[0].x, 3.4028235e38f);
  box += Point3(1, 2, 3);
  box += Point3(-1, 5, 0);
  EXPECT_FALSE(box.isEmpty());
  // Each axis grows on its own: x and z take their minimum from the second point, y from the
  // first.
  EXPECT_EQ(box.lim[0], Point3(-1, 2, 0));
  EXPECT_EQ(box.lim[1], Point3(1, 5, 3));
  BSphere3 s;
  EXPECT_TRUE(s.isEmpty());
  // A negative squared radius marks the empty sphere, since a real one can't be below 0.
  EXPECT_EQ(s.r2, -1);
}

TEST(TMatrix, MapsPointsByColumns)
{
  TMatrix tm = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 0, 0}}};
  // The point picks out the first column (0, 1, 0), and the translation adds 10 to x. transformDir
  // below leaves the translation out.
  EXPECT_EQ(tm * Point3(1, 0, 0), Point3(10, 1, 0));
  EXPECT_EQ(tm.transformDir({1, 0, 0}), Point3(0, 1, 0));
  EXPECT_EQ(TMatrix::IDENT * tm, tm);
}

TEST(TMatrix, InverseUndoesScaleShearAndTranslation)
{
  // The determinant is 2 * 3 * 4 = 24. The off-diagonal 1 and 0.5 would expose swapped rows and
  // columns, which a pure scale would hide.
  const TMatrix tm = {{{2, 0, 0}, {1, 3, 0}, {0, 0.5f, 4}, {5, -6, 7}}};
  const TMatrix back = inverse(tm) * tm;
  for (int c = 0; c < 4; c++)
    for (int r = 0; r < 3; r++)
      EXPECT_NEAR(back.col[c][r], TMatrix::IDENT.col[c][r], 1e-6f) << c << r;
  EXPECT_EQ(inverse(TMatrix::ZERO).col[0], Point3()); // singular: zero axes
}

TEST(Truncation, GoesTowardZeroAndGivesIntMinOutOfRange)
{
  EXPECT_EQ(truncate_to_int(2.9f), 2);
  EXPECT_EQ(truncate_to_int(-2.9f), -2);
  // 3e9 is above the largest int, 2147483647.
  EXPECT_EQ(truncate_to_int(3e9f), INT32_MIN);
  EXPECT_EQ(truncate_to_int(std::nanf("")), INT32_MIN);
}
