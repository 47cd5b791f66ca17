// Private to the effects library: the per-instance random generator of the effects, a linear
// congruential step in 32-bit unsigned arithmetic, 15 bits a draw.
#pragma once
#include <cmath>
#include <math.h>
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
  // The state after n draws, at once: the step composed with itself by squaring.
  void skip(uint64_t n)
  {
    uint32_t mulAcc = 1, addAcc = 0, mul = 1103515245u, add = 12345u;
    for (; n; n >>= 1)
    {
      if (n & 1)
      {
        mulAcc *= mul;
        addAcc = addAcc * mul + add;
      }
      add *= mul + 1;
      mul *= mul;
    }
    seed = int32_t(mulAcc * uint32_t(seed) + addAcc);
  }
  // The draws of passes (a whole number, however large) of drawsPerPass each; the step repeats
  // itself after 2^32 draws. A count with no value (infinite, from a file's rate) skips nothing.
  void skipPasses(float passes, int drawsPerPass)
  {
    const double draws = double(passes) * drawsPerPass;
    if (draws > 0 && std::isfinite(draws))
      skip(uint64_t(fmod(draws, 4294967296.0)));
  }
};
