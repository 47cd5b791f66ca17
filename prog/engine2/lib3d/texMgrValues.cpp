// The texture settings the video start-up module sets, the gamma ramp and the NaN test.
#include <3d/mvu_texMgr.h>
#include <math.h>
#include <string.h>

int texture_quality = 0;
float texture_anisotropy = 1.0f;

void make_gamma_ramp(float gamma, uint16_t ramp[256])
{
  const double exponent = gamma > 0 ? 1.0 / gamma : 1.0;
  for (int i = 0; i < 256; i++)
    ramp[i] = uint16_t(lround(pow(i / 255.0, exponent) * 65535));
}

bool is_nan_float(float x)
{
  uint32_t bits;
  memcpy(&bits, &x, 4);
  return (bits & 0x7FFFFFFF) > 0x7F800000;
}
