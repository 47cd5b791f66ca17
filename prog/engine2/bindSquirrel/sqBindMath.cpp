// Script classes Point3, Color3, Color4, TMatrix and BSphere3, and the table `math`.
#include "sqBind_local.h"
#include <debug/mvu_fatal.h>
#include <osApiWrappers/mvu_timer.h>
#include <math.h>

using SqPlus::GetInstance;
using SqPlus::SQClassDef;

namespace
{
const char *const math_unit = "prog/engine2/bindSquirrel/sqBindMath.cpp";

// Leaves out the object at index 1, so argument n sits at stack index n + 1.
int arg_count(HSQUIRRELVM v) { return sq_gettop(v) - 1; }

// A number argument; anything else counts as 0.
float number_or_zero(HSQUIRRELVM v, SQInteger idx)
{
  return SqPlus::Arg<float>::match(v, idx) ? SqPlus::Arg<float>::get(v, idx) : 0.f;
}

// Each constructor passes a number of its own, which tells the reports apart. The count in the
// message includes the object itself: Point3(1, 2) reports 3.
[[noreturn]] void param_count_fatal(HSQUIRRELVM v, int line)
{
  set_fatal_location(math_unit, line);
  fatal_error("Invalid param count %d", sq_gettop(v));
}

// For arguments that must be a T, since the result is dereferenced at once. Code that accepts
// several types calls GetInstance<T, false> instead and tests for null.
template <class T>
const T &instance_arg(HSQUIRRELVM v, SQInteger idx)
{
  return *GetInstance<T, true>(v, idx);
}

// Operators and norm give null when no instance can be made.
template <class T>
SQInteger result_or_null(HSQUIRRELVM v, const T &value)
{
  // The null fills the result slot, so the returned count of 1 is right in both cases.
  if (!SqPlus::PushCopy(v, value))
    sq_pushnull(v);
  return 1;
}

Point3 div(const Point3 &p, float k) { return {p.x / k, p.y / k, p.z / k}; }

// Point3
SQInteger point3_ctor(HSQUIRRELVM v)
{
  Point3 p;
  // No argument keeps the default, one copies another Point3 and three set the components. Any
  // other count is fatal.
  switch (arg_count(v))
  {
    case 0: break;
    case 1: p = instance_arg<Point3>(v, 2); break;
    case 3: p = {number_or_zero(v, 2), number_or_zero(v, 3), number_or_zero(v, 4)}; break;
    default: param_count_fatal(v, 202);
  }
  // The instance gets its own heap copy, so it shares nothing with the argument it was copied
  // from.
  SqPlus::PostConstruct(v, new Point3(p));
  return 0;
}

SQInteger point3_add(HSQUIRRELVM v, Point3 &a) { return result_or_null(v, a + instance_arg<Point3>(v, 2)); }
SQInteger point3_sub(HSQUIRRELVM v, Point3 &a) { return result_or_null(v, a - instance_arg<Point3>(v, 2)); }
SQInteger point3_modulo(HSQUIRRELVM v, Point3 &a) { return result_or_null(v, a % instance_arg<Point3>(v, 2)); }
SQInteger point3_unm(HSQUIRRELVM v, Point3 &a) { return result_or_null(v, -a); }

SQInteger point3_mul(HSQUIRRELVM v, Point3 &a)
{
  // The product of two points is a number, while a point times a number is a point. An argument
  // that is neither scales by 0.
  if (sq_gettype(v, 2) == OT_INSTANCE)
  {
    sq_pushfloat(v, a * instance_arg<Point3>(v, 2));
    return 1;
  }
  return result_or_null(v, a * number_or_zero(v, 2));
}

Point3 normalized(const Point3 &a)
{
  float len = estimated_length(a * a);
  // The two comparisons reject both 0 and NaN, so a zero vector gives Point3() instead of a
  // division by zero. For (3, 4, 0) the length is about 5 and the result about (0.6, 0.8, 0).
  return len > 0 || len < 0 ? div(a, len) : Point3();
}

SQInteger point3_norm(HSQUIRRELVM v, Point3 &a) { return result_or_null(v, normalized(a)); }
// Changes the point in place, while point3_norm leaves it alone and returns a new one.
void point3_normalize(Point3 &a) { a = normalized(a); }
float point3_length(Point3 &a) { return estimated_length(a * a); }
// Needs no root, so unlike point3_length it carries no estimation error.
float point3_length_sq(Point3 &a) { return a * a; }

// Colours
template <class C>
C color_scaled(const C &c, float k)
{
  C r = c;
  // Walks the colour as an array of floats starting at r: 3 for Color3, 4 for Color4. C must
  // therefore hold nothing but consecutive floats with r first. Alpha is scaled too.
  for (float *f = &r.r; f < &r.r + sizeof(C) / sizeof(float); f++)
    *f *= k;
  return r;
}

template <class C, class Op>
C color_combined(const C &a, const C &b, Op op)
{
  C r;
  // Relies on the same layout as color_scaled. Nothing is clamped and alpha takes part, so adding
  // two opaque Color4 values gives alpha 2.
  for (size_t i = 0; i < sizeof(C) / sizeof(float); i++)
    (&r.r)[i] = op((&a.r)[i], (&b.r)[i]);
  return r;
}

template <class C>
SQInteger color_mul(HSQUIRRELVM v, C &a)
{
  // Two colours multiply channel by channel; a number scales every channel.
  if (sq_gettype(v, 2) == OT_INSTANCE)
    return result_or_null(v, color_combined(a, instance_arg<C>(v, 2), [](float x, float y) { return x * y; }));
  return result_or_null(v, color_scaled(a, number_or_zero(v, 2)));
}
template <class C>
SQInteger color_add(HSQUIRRELVM v, C &a)
{
  return result_or_null(v, color_combined(a, instance_arg<C>(v, 2), [](float x, float y) { return x + y; }));
}
template <class C>
SQInteger color_sub(HSQUIRRELVM v, C &a)
{
  return result_or_null(v, color_combined(a, instance_arg<C>(v, 2), [](float x, float y) { return x - y; }));
}

SQInteger color3_ctor(HSQUIRRELVM v)
{
  // Without arguments the colour is white, not black.
  Color3 c{1, 1, 1};
  switch (arg_count(v))
  {
    case 0: break;
    case 1: c = instance_arg<Color3>(v, 2); break;
    case 3: c = {number_or_zero(v, 2), number_or_zero(v, 3), number_or_zero(v, 4)}; break;
    default: param_count_fatal(v, 41);
  }
  SqPlus::PostConstruct(v, new Color3(c));
  return 0;
}

SQInteger color4_ctor(HSQUIRRELVM v)
{
  Color4 c{1, 1, 1, 1};
  switch (arg_count(v))
  {
    case 0: break;
    case 1: c = instance_arg<Color4>(v, 2); break;
    // Three numbers give an opaque colour, with alpha 1.
    case 3: c = {number_or_zero(v, 2), number_or_zero(v, 3), number_or_zero(v, 4), 1}; break;
    case 4: c = {number_or_zero(v, 2), number_or_zero(v, 3), number_or_zero(v, 4), number_or_zero(v, 5)}; break;
    default: param_count_fatal(v, 101);
  }
  SqPlus::PostConstruct(v, new Color4(c));
  return 0;
}

// TMatrix
SQInteger tmatrix_ctor(HSQUIRRELVM v)
{
  TMatrix m = TMatrix::IDENT;
  switch (arg_count(v))
  {
    case 0: break;
    case 1: m = instance_arg<TMatrix>(v, 2); break;
    case 4:
      // The four arguments are whole columns, at stack indices 2 to 5. The fourth is the
      // translation.
      for (int i = 0; i < 4; i++)
        m.col[i] = instance_arg<Point3>(v, 2 + i);
      break;
    default: param_count_fatal(v, 362);
  }
  SqPlus::PostConstruct(v, new TMatrix(m));
  return 0;
}

// Works on all four columns, translation included, so a matrix minus itself is all zeros rather
// than the identity.
TMatrix tm_combined(const TMatrix &a, const TMatrix &b, float sign)
{
  TMatrix r;
  for (int i = 0; i < 4; i++)
    r.col[i] = a.col[i] + b.col[i] * sign;
  return r;
}

TMatrix tm_scaled(const TMatrix &a, float k)
{
  TMatrix r;
  for (int i = 0; i < 4; i++)
    r.col[i] = a.col[i] * k;
  return r;
}

// Multiplies only the first three columns. b.col[3] isn't read, and the result's fourth column is
// Point3(), so the product carries no translation.
TMatrix tm_rotation_product(const TMatrix &a, const TMatrix &b)
{
  return {{a.transformDir(b.col[0]), a.transformDir(b.col[1]), a.transformDir(b.col[2]), Point3()}};
}

SQInteger tmatrix_mul(HSQUIRRELVM v, TMatrix &a)
{
  if (sq_gettype(v, 2) != OT_INSTANCE)
    return result_or_null(v, tm_scaled(a, number_or_zero(v, 2)));
  // Point3 is tried with the form that gives null on a mismatch. TMatrix comes last because
  // instance_arg has no such fallback.
  if (const Point3 *p = GetInstance<Point3, false>(v, 2))
    return result_or_null(v, a * *p);
  return result_or_null(v, a * instance_arg<TMatrix>(v, 2));
}

SQInteger tmatrix_modulo(HSQUIRRELVM v, TMatrix &a)
{
  // The % operator treats a point as a direction, where tmatrix_mul applies the full matrix to it.
  // There is no form for numbers here.
  if (const Point3 *p = GetInstance<Point3, false>(v, 2))
    return result_or_null(v, a.transformDir(*p));
  return result_or_null(v, tm_rotation_product(a, instance_arg<TMatrix>(v, 2)));
}

SQInteger tmatrix_add(HSQUIRRELVM v, TMatrix &a) { return result_or_null(v, tm_combined(a, instance_arg<TMatrix>(v, 2), 1)); }
SQInteger tmatrix_sub(HSQUIRRELVM v, TMatrix &a) { return result_or_null(v, tm_combined(a, instance_arg<TMatrix>(v, 2), -1)); }

// Columns 0 to 3; another index is a script error rather than a write or read outside the matrix.
SQInteger tmatrix_set(HSQUIRRELVM v, TMatrix &a)
{
  // Taken as a float so that fractional keys work: 2.7 selects column 2 and -0.5 column 0. A key
  // that isn't a number counts as 0.
  float key = SqPlus::Arg<float>::match(v, 2) ? SqPlus::Arg<float>::get(v, 2) : 0.f;
  const Point3 &p = instance_arg<Point3>(v, 3);
  // Written as a negation so that NaN, which fails both comparisons, is rejected before the
  // conversion to int.
  if (!(key > -1 && key < 4)) // truncated toward zero, so (-1, 4) selects columns 0 to 3
    return sq_throwerror(v, "TMatrix column index out of range");
  a.col[int(key)] = p;
  return 0;
}

SQInteger tmatrix_get(HSQUIRRELVM v, TMatrix &a)
{
  // Reading accepts integers only, while tmatrix_set truncates fractions.
  if (sq_gettype(v, 2) != OT_INTEGER)
    return sq_throwerror(v, "Incorrect function argument");
  int i = SqPlus::Arg<int>::get(v, 2);
  if (i < 0 || i > 3)
    return sq_throwerror(v, "TMatrix column index out of range");
  SqPlus::Push(v, a.col[i]);
  return 1;
}

void tmatrix_identity(TMatrix &a) { a = TMatrix::IDENT; }

TMatrix tmatrix_inverse(TMatrix &a) { return inverse(a); }

// BSphere3
SQInteger bsphere3_ctor(HSQUIRRELVM v)
{
  BSphere3 s;
  switch (arg_count(v))
  {
    case 0: break;
    case 1: s = instance_arg<BSphere3>(v, 2); break;
    case 2:
      s.c = instance_arg<Point3>(v, 2);
      s.r = number_or_zero(v, 3);
      // r2 holds the squared radius and has to agree with r: a radius of 3 stores 9. The copying
      // form takes all fields over as they are.
      s.r2 = s.r * s.r;
      break;
    default: param_count_fatal(v, 390);
  }
  SqPlus::PostConstruct(v, new BSphere3(s));
  return 0;
}

// The table math
uint32_t rnd_state = 1233453241u;

int next_rnd()
{
  // A linear congruential step; unsigned arithmetic wraps modulo 2^32, which the sequence relies
  // on.
  rnd_state = rnd_state * 1103515245u + 12345u;
  // Returns bits 16 to 30, a value from 0 to 32767, because the low bits of such a generator
  // repeat with short periods. After a seed of 1 the state becomes 1103527590 and the result is
  // 16838.
  return int((rnd_state >> 16) & 0x7FFF);
}

float norm_s_ang(float a)
{
  const float pi = 3.1415927f, two_pi = 6.2831855f;
  if (!isfinite(a)) // the loops below would never end
    return a;
  // Both limits are kept as they are: pi and -pi come back unchanged, and 7 becomes about 0.717.
  while (a > pi)
    a -= two_pi;
  while (a < -pi)
    a += two_pi;
  return a;
}

// Ranges from 0 up to 32767 / 32768, so 1 is never returned.
float frnd() { return next_rnd() / 32768.f; }
// Ranges from -1 (for 0) to 32766 / 32768 (for 32767), so -1 can occur but 1 can't.
float srnd() { return (2 * next_rnd() - 32768) / 32768.f; }
int rnd() { return next_rnd(); }
void randomize() { rnd_state = uint32_t(getCurTime()); }
// The same seed repeats the same sequence. frnd, srnd and rnd all advance the one state, so a call
// to any of them shifts what the others return next.
void init_rnd(int value) { rnd_state = uint32_t(value); }

TMatrix make_tm(const Point3 &axis, float angle)
{
  float len = estimated_length(axis * axis);
  // An axis of zero length, or one with NaN in it, has no direction to turn about and gives the
  // identity.
  if (!(len > 0 || len < 0))
    return TMatrix::IDENT;
  // The axis needn't be a unit vector, since it is normalized here.
  float a = axis.x / len, b = axis.y / len, c = axis.z / len;
  float C = float(cosl(angle)), S = float(sinl(angle)), h = 1 - C;
  // Rotation about the unit axis (a, b, c) by an angle in radians, written column by column. For
  // axis (0, 0, 1) and a quarter turn, C = 0, S = 1 and h = 1, so the first column is (0, 1, 0): x
  // turns to y. The last column adds no translation.
  return {{{a * a * h + C, a * b * h + c * S, c * a * h - b * S}, {a * b * h - c * S, b * b * h + C, b * c * h + a * S},
    {c * a * h + b * S, b * c * h - a * S, c * c * h + C}, Point3()}};
}

TMatrix brightness(const Color3 &k) { return make_brightness_color_matrix(k); }
TMatrix contrast(const Color3 &c, const Color3 &pivot) { return make_contrast_color_matrix(c, pivot); }
TMatrix saturation(const Color3 &s, const Color3 &w) { return make_saturation_color_matrix(s, w); }
TMatrix hue_shift(float degrees) { return make_hue_shift_color_matrix(degrees); }
TMatrix blend_to(const Color3 &col, float t) { return make_blend_to_color_matrix(col, t); }

void register_math_table()
{
  SquirrelObject math = get_or_create_script_table("math");
  SqPlus::Register(math, &norm_s_ang, "norm_s_ang");
  SqPlus::Register(math, &frnd, "frnd");
  SqPlus::Register(math, &srnd, "srnd");
  SqPlus::Register(math, &rnd, "rnd");
  SqPlus::Register(math, &randomize, "randomize");
  SqPlus::Register(math, &init_rnd, "init_rnd");
  SqPlus::Register(math, &make_tm, "makeTM");
  SqPlus::Register(math, &brightness, "make_brightness_color_matrix");
  SqPlus::Register(math, &contrast, "make_contrast_color_matrix");
  SqPlus::Register(math, &saturation, "make_saturation_color_matrix");
  SqPlus::Register(math, &hue_shift, "make_hue_shift_color_matrix");
  SqPlus::Register(math, &blend_to, "make_blend_to_color_matrix");
}
} // namespace

void register_math_api()
{
  // Names with a leading underscore are Squirrel metamethods, which scripts reach through
  // operators: a + b calls _add, a % b calls _modulo and -a calls _unm.
  SQClassDef<Point3>("Point3")
    .func(&point3_normalize, "normalize")
    .staticFuncVarArgs(&point3_ctor, "constructor")
    .funcVarArgs(&point3_add, "_add")
    .funcVarArgs(&point3_sub, "_sub")
    .funcVarArgs(&point3_mul, "_mul")
    .funcVarArgs(&point3_modulo, "_modulo")
    .funcVarArgs(&point3_unm, "_unm")
    .funcVarArgs(&point3_norm, "norm")
    .func(&point3_length, "length")
    .func(&point3_length_sq, "lengthSq")
    .var(&Point3::x, "x")
    .var(&Point3::y, "y")
    .var(&Point3::z, "z");
  SQClassDef<Color3>("Color3")
    .staticFuncVarArgs(&color3_ctor, "constructor")
    .funcVarArgs(&color_mul<Color3>, "_mul")
    .funcVarArgs(&color_add<Color3>, "_add")
    .funcVarArgs(&color_sub<Color3>, "_sub")
    .var(&Color3::r, "r")
    .var(&Color3::g, "g")
    .var(&Color3::b, "b");
  SQClassDef<Color4>("Color4")
    .staticFuncVarArgs(&color4_ctor, "constructor")
    .funcVarArgs(&color_mul<Color4>, "_mul")
    .funcVarArgs(&color_add<Color4>, "_add")
    .funcVarArgs(&color_sub<Color4>, "_sub")
    .var(&Color4::r, "r")
    .var(&Color4::g, "g")
    .var(&Color4::b, "b")
    .var(&Color4::a, "a");
  // Here _set and _get serve m[i] = p and m[i], giving scripts the columns as points.
  SQClassDef<TMatrix>("TMatrix")
    .func(&tmatrix_identity, "identity")
    .staticFuncVarArgs(&tmatrix_ctor, "constructor")
    .funcVarArgs(&tmatrix_mul, "_mul")
    .funcVarArgs(&tmatrix_add, "_add")
    .funcVarArgs(&tmatrix_sub, "_sub")
    .funcVarArgs(&tmatrix_modulo, "_modulo")
    .funcVarArgs(&tmatrix_set, "_set")
    .func(&tmatrix_inverse, "inverse")
    .funcVarArgs(&tmatrix_get, "_get");
  SQClassDef<BSphere3>("BSphere3")
    .var(&BSphere3::c, "c")
    .var(&BSphere3::r, "r")
    .var(&BSphere3::r2, "r2")
    .staticFuncVarArgs(&bsphere3_ctor, "constructor");
  // BezierSpline comes after Point3, the type its constructor reads from the array and its methods
  // return.
  register_bezier_spline_class();
  register_math_table();
}
