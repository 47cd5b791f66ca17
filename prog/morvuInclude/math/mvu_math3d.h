// 3-D math: the engine's plain value types for geometry and colour, the constant matrices,
// the 4x4 matrix helpers, colour matrices, the fast square-root table and float-to-half.
// Intersection tests and noise live in their own module above this one.
#pragma once
#include <cstdint>

struct Point2
{
  float x = 0, y = 0;
  constexpr Point2() = default;
  constexpr Point2(float ax, float ay) : x(ax), y(ay) {}
  constexpr Point2 operator+(const Point2 &b) const { return {x + b.x, y + b.y}; }
  constexpr Point2 operator-(const Point2 &b) const { return {x - b.x, y - b.y}; }
  constexpr Point2 operator*(float k) const { return {x * k, y * k}; }
  constexpr float operator*(const Point2 &b) const { return x * b.x + y * b.y; }
  constexpr bool operator==(const Point2 &) const = default;
};

struct Point3
{
  float x = 0, y = 0, z = 0;
  constexpr Point3() = default;
  constexpr Point3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  constexpr Point3 operator+(const Point3 &b) const { return {x + b.x, y + b.y, z + b.z}; }
  constexpr Point3 operator-(const Point3 &b) const { return {x - b.x, y - b.y, z - b.z}; }
  constexpr Point3 operator-() const { return {-x, -y, -z}; }
  constexpr Point3 operator*(float k) const { return {x * k, y * k, z * k}; }
  // Dot product.
  constexpr float operator*(const Point3 &b) const { return x * b.x + y * b.y + z * b.z; }
  // Cross product.
  constexpr Point3 operator%(const Point3 &b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
  constexpr float &operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
  constexpr float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
  constexpr bool operator==(const Point3 &) const = default;
  float length() const;
  Point3 normalized() const;
};

// As a plane: normal (x, y, z) and d = w of n.p + d = 0.
struct Point4
{
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Point4() = default;
  constexpr Point4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
  constexpr bool operator==(const Point4 &) const = default;
};

struct IPoint2
{
  int32_t x = 0, y = 0;
  constexpr bool operator==(const IPoint2 &) const = default;
};

struct IPoint3
{
  int32_t x = 0, y = 0, z = 0;
  constexpr bool operator==(const IPoint3 &) const = default;
};

// Columns are the x, y and z axes.
struct Matrix3
{
  Point3 col[3];
  static Matrix3 IDENT, ZERO;
  constexpr Point3 operator*(const Point3 &p) const { return col[0] * p.x + col[1] * p.y + col[2] * p.z; }
  constexpr bool operator==(const Matrix3 &) const = default;
};

// 4x3 transform: x axis, y axis, z axis, translation.
struct TMatrix
{
  Point3 col[4];
  static TMatrix IDENT, ZERO;
  constexpr Point3 operator*(const Point3 &p) const { return col[0] * p.x + col[1] * p.y + col[2] * p.z + col[3]; }
  constexpr Point3 transformDir(const Point3 &d) const { return col[0] * d.x + col[1] * d.y + col[2] * d.z; }
  constexpr TMatrix operator*(const TMatrix &b) const
  {
    return {{transformDir(b.col[0]), transformDir(b.col[1]), transformDir(b.col[2]), *this * b.col[3]}};
  }
  constexpr bool operator==(const TMatrix &) const = default;
};

// Row-vector convention: (x, y, z, 1) times the matrix; the translation is row 3.
struct Matrix44
{
  float m[4][4];
  static Matrix44 IDENT, ZERO;
  constexpr Matrix44 operator*(const Matrix44 &b) const
  {
    Matrix44 r{};
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++)
        r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j] + m[i][3] * b.m[3][j];
    return r;
  }
  constexpr Point3 transformPoint(const Point3 &p) const
  {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0], p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
      p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
  }
  constexpr bool operator==(const Matrix44 &) const = default;
};

// fmin and fmax as they treat NaN (the other value wins), inline: boxes grow per vertex on hot paths.
inline float bbox_fmin(float a, float b) { return b < a || a != a ? b : a; }
inline float bbox_fmax(float a, float b) { return b > a || a != a ? b : a; }

struct BBox2
{
  Point2 lim[2] = {{3.4028235e38f, 3.4028235e38f}, {-3.4028235e38f, -3.4028235e38f}};
  bool isEmpty() const { return lim[0].x > lim[1].x; }
  void operator+=(const Point2 &p)
  {
    lim[0] = {bbox_fmin(lim[0].x, p.x), bbox_fmin(lim[0].y, p.y)};
    lim[1] = {bbox_fmax(lim[1].x, p.x), bbox_fmax(lim[1].y, p.y)};
  }
};

// Empty: min at +FLT_MAX, max at -FLT_MAX.
struct BBox3
{
  Point3 lim[2] = {{3.4028235e38f, 3.4028235e38f, 3.4028235e38f}, {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f}};
  bool isEmpty() const { return lim[0].x > lim[1].x; }
  void setEmpty() { *this = BBox3(); }
  void operator+=(const Point3 &p)
  {
    lim[0] = {bbox_fmin(lim[0].x, p.x), bbox_fmin(lim[0].y, p.y), bbox_fmin(lim[0].z, p.z)};
    lim[1] = {bbox_fmax(lim[1].x, p.x), bbox_fmax(lim[1].y, p.y), bbox_fmax(lim[1].z, p.z)};
  }
  void operator+=(const BBox3 &b);
  Point3 center() const { return (lim[0] + lim[1]) * 0.5f; }
  // Corner i of 8: bit 0 picks x's limit, bit 1 y's, bit 2 z's.
  Point3 point(int i) const { return Point3(lim[i & 1].x, lim[(i >> 1) & 1].y, lim[(i >> 2) & 1].z); }
};

// Empty: r and r2 both -1.
struct BSphere3
{
  Point3 c;
  float r = -1, r2 = -1;
  bool isEmpty() const { return r < 0; }
};

struct Color3
{
  float r = 0, g = 0, b = 0;
  constexpr bool operator==(const Color3 &) const = default;
};

struct Color4
{
  float r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Color4 &) const = default;
};

// Packed a<<24 | r<<16 | g<<8 | b; in memory the bytes are b, g, r, a.
struct E3DCOLOR
{
  uint32_t u = 0;
  constexpr E3DCOLOR() = default;
  constexpr explicit E3DCOLOR(uint32_t c) : u(c) {}
  constexpr E3DCOLOR(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : u(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b) {}
  constexpr uint8_t r() const { return uint8_t(u >> 16); }
  constexpr uint8_t g() const { return uint8_t(u >> 8); }
  constexpr uint8_t b() const { return uint8_t(u); }
  constexpr uint8_t a() const { return uint8_t(u >> 24); }
  constexpr bool operator==(const E3DCOLOR &) const = default;
};

static_assert(sizeof(Point3) == 12 && sizeof(TMatrix) == 48 && sizeof(Matrix44) == 64 && sizeof(E3DCOLOR) == 4);
static_assert(sizeof(BBox3) == 24 && sizeof(BSphere3) == 20 && sizeof(Color4) == 16);

float det33(float a, float b, float c, float d, float e, float f, float g, float h, float i);
float det44(const Matrix44 &m);
void adjugate44(const Matrix44 &src, Matrix44 &result);
// Truncation toward zero as the processor does it: out-of-range values and NaN give INT_MIN.
int truncate_to_int(float x);

// The 3x3 part by cofactors over the determinant, the translation by the inverse rotation; a
// singular 3x3 part gives zero axes.
TMatrix inverse(const TMatrix &tm);
// Fatal error for a matrix whose determinant is 0.
Matrix44 &inverse44(Matrix44 &result, const Matrix44 &src);
// Mirror about the plane n.p + d = 0, n of unit length.
Matrix44 &make_reflection_matrix(Matrix44 &result, const Point4 &plane);

// Colour transforms: a Color3 maps as a Point3 through the TMatrix.
TMatrix make_brightness_color_matrix(const Color3 &b);
TMatrix make_contrast_color_matrix(const Color3 &k, const Color3 &pivot);
TMatrix make_saturation_color_matrix(const Color3 &s, const Color3 &tint);
TMatrix make_hue_shift_color_matrix(float degrees);
TMatrix make_blend_to_color_matrix(const Color3 &target, float t);
inline Color3 transform_color(const TMatrix &tm, const Color3 &c)
{
  Point3 p = tm * Point3(c.r, c.g, c.b);
  return {p.x, p.y, p.z};
}

// Half-precision bits of a float; dropped mantissa bits are truncated.
uint16_t float_to_half(float f);

// Mantissas of square roots, indexed by the low exponent bit and the top 15 mantissa bits.
extern uint32_t fast_sqrt_table[65536];
// Square root of a positive float through the table; zero is the caller's to handle.
float fast_sqrt(float x);

// Sets the constant matrices and fills the square-root table; called once at start-up.
void init_math3d();
