// Math functions over SQFloat, integer abs and the C library's rand/srand.
#include <sqstdmath.h>

#include <cmath>
#include <cstdlib>

#include "sqstdstream.h"

namespace {

// Exposes C math functions, the C random generator and two constants to scripts through the root
// table. Each native function reads its arguments from slot 2 upwards, slot 1 being 'this', and
// pushes one result, except for seeding, which returns none. Float arguments pass through one
// helper that yields 0 if the conversion fails.
SQFloat argf(HSQUIRRELVM v, SQInteger i) {
  SQFloat f = 0;
  sq_getfloat(v, i, &f);
  return f;
}

// The expression must refer to its argument as x, the local declared inside the generated
// function.
#define MATH_FN1(name, expr)              \
  SQInteger math_##name(HSQUIRRELVM v) {  \
    SQFloat x = argf(v, 2);               \
    sq_pushfloat(v, SQFloat(expr));       \
    return 1;                             \
  }

// Domain errors are not turned into script errors: sqrt(-1) hands the script a NaN.
MATH_FN1(sqrt, std::sqrt(x))
MATH_FN1(sin, std::sin(x))
MATH_FN1(cos, std::cos(x))
MATH_FN1(asin, std::asin(x))
MATH_FN1(acos, std::acos(x))
MATH_FN1(log, std::log(x))
MATH_FN1(log10, std::log10(x))
MATH_FN1(tan, std::tan(x))
MATH_FN1(atan, std::atan(x))
MATH_FN1(floor, std::floor(x))
MATH_FN1(ceil, std::ceil(x))
MATH_FN1(exp, std::exp(x))
MATH_FN1(fabs, std::fabs(x))

SQInteger math_atan2(HSQUIRRELVM v) {
  sq_pushfloat(v, std::atan2(argf(v, 2), argf(v, 3)));
  return 1;
}

SQInteger math_pow(HSQUIRRELVM v) {
  sq_pushfloat(v, std::pow(argf(v, 2), argf(v, 3)));
  return 1;
}

SQInteger math_srand(HSQUIRRELVM v) {
  SQInteger s = 0;
  sq_getinteger(v, 2, &s);
  // The C generator is shared by the whole process, so seeding here also affects native code that
  // calls rand().
  std::srand(unsigned(s));
  return 0;
}

SQInteger math_rand(HSQUIRRELVM v) {
  sq_pushinteger(v, std::rand());
  return 1;
}

SQInteger math_abs(HSQUIRRELVM v) {
  SQInteger n = 0;
  sq_getinteger(v, 2, &n);
  // Negates in unsigned arithmetic, where wrapping is defined: -5 becomes 4294967291, and 0 minus
  // that wraps to 5.
  sq_pushinteger(v, n < 0 ? SQInteger(0u - uint32_t(n)) : n);
  return 1;
}

const sqstd::Method kMath[] = {
    {"sqrt", math_sqrt, 2, ".n"},   {"sin", math_sin, 2, ".n"},     {"cos", math_cos, 2, ".n"},
    {"asin", math_asin, 2, ".n"},   {"acos", math_acos, 2, ".n"},   {"log", math_log, 2, ".n"},
    {"log10", math_log10, 2, ".n"}, {"tan", math_tan, 2, ".n"},     {"atan", math_atan, 2, ".n"},
    {"atan2", math_atan2, 3, ".nn"}, {"pow", math_pow, 3, ".nn"},   {"floor", math_floor, 2, ".n"},
    {"ceil", math_ceil, 2, ".n"},   {"exp", math_exp, 2, ".n"},     {"srand", math_srand, 2, ".n"},
    {"rand", math_rand, 1, nullptr}, {"fabs", math_fabs, 2, ".n"},  {"abs", math_abs, 2, ".n"},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

SQRESULT sqstd_register_mathlib(HSQUIRRELVM v) {
  sq_pushroottable(v);
  sqstd::registerMethods(v, kMath);
  // Published so that scripts can scale rand(), whose upper bound depends on the platform's C
  // library.
  sq_pushstring(v, "RAND_MAX", -1);
  sq_pushinteger(v, RAND_MAX);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "PI", -1);
  sq_pushfloat(v, 3.14159265358979323846f);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  return SQ_OK;
}
