// Numbers cross between the engine and Lua as 32-bit floats (the scripts were written for a
// float-number Lua); these helpers narrow at the boundary and convert floats to ints the way the
// processor's truncating and rounding conversions do, without undefined behaviour.
#pragma once
#include <lua.hpp>
#include <cstdint>

inline float lua_to_float(lua_State *L, int index) { return float(lua_tonumber(L, index)); }
inline void lua_push_float(lua_State *L, float value) { lua_pushnumber(L, value); }

// Truncation toward zero; NaN and values outside the int32 range give INT32_MIN.
int32_t float_to_int_trunc(float value);
// Nearest integer, halfway cases to even; NaN and values outside the int32 range give INT32_MIN.
int32_t float_to_int_round(float value);
// The low byte of the truncated value: a colour channel modulo 256.
inline uint8_t float_to_channel(float value) { return uint8_t(uint32_t(float_to_int_trunc(value))); }

// A divisor whose exponent field is below 63 (magnitude under 2^-64, zero and denormals included).
bool float_is_nearly_zero(float value);
