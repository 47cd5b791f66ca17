// Squirrel standard library: math functions and constants.
#ifndef SQSTDMATH_H
#define SQSTDMATH_H
#include <squirrel.h>
#ifdef __cplusplus
extern "C" {
#endif
SQRESULT sqstd_register_mathlib(HSQUIRRELVM v);
#ifdef __cplusplus
}
#endif
#endif
