// Private to the effects library: the per-instance random generator of the effects, a linear
// congruential step in 32-bit unsigned arithmetic, 15 bits a draw.
#pragma once
#include <stdint.h>

struct FxRandom
{
  int32_t seed = 0;

  int next()
  {
    seed = int32_t(uint32_t(seed) * 1103515245u + 12345u);
    return int(uint32_t(seed) >> 16 & 0x7FFF);
  }
  // [0, 1)
  float urand() { return float(next()) / 32768.f; }
  // [-1, 1)
  float srand() { return float(2 * next() - 32768) / 32768.f; }
};
