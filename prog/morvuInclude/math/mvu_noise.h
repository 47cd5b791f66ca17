// Perlin's gradient noise over global tables filled from a start value, with a fractal sum of octaves. The
// tables are shared by every user: reinitialising them changes everyone's noise. Main thread only.
#pragma once
#include <math/mvu_math3d.h>

// Fills the permutation and gradient tables; start-up uses 0x42C5FFB1.
void init_noise(uint32_t start);
float noise1(float x);
float noise3(const Point3 &p);
// Permutation entry n & 255: a fixed pseudo-random integer in 0..255.
int noise_perm(int n);
// Sum of octaves of noise3, each weighted by frequency^-H; at most 50 octaves, a fraction of one more for a
// fractional count. p is scaled by the lacunarity once per whole octave: pass a scratch copy.
float noise_turbulence(Point3 &p, float H, float lacunarity, float octaves);
