/*
 * Converts floats to int32, with INT32_MIN for NaN and values out of range.
 */
#include "luaNumbers.h"
#include <bit>
#include <cmath>

static bool fits_int32(float value) { return value >= -2147483648.0f && value < 2147483648.0f; }

int32_t float_to_int_trunc(float value) { return fits_int32(value) ? int32_t(value) : INT32_MIN; }

int32_t float_to_int_round(float value)
{
  float r = std::nearbyint(value);
  return fits_int32(r) ? int32_t(r) : INT32_MIN;
}

// A biased exponent below 63 means a magnitude under 2^-64, zero included.
bool float_is_nearly_zero(float value) { return (std::bit_cast<uint32_t>(value) >> 23 & 0xFF) < 63; }
