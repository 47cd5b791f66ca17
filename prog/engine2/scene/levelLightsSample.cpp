// SH lighting at a point from one light set: the sky as far as it is open, the unblocked lights, then
// the tone curve applied in irradiance form.
#include <scene/mvu_levelLights.h>

#include <math.h>

namespace
{
// Straight up plus four directions tilted 45 degrees. All have unit length, since 0.7071 squared
// twice adds up to 1, so the ray length below is a true distance.
const Point3 SKY_DIRS[5] = {{0, 1, 0}, {0.70710677f, 0.70710677f, 0}, {-0.70710677f, 0.70710677f, 0}, {0, 0.70710677f, 0.70710677f},
  {0, 0.70710677f, -0.70710677f}};
constexpr float SKY_RAY_LENGTH = 20.0f;
// Radiance to irradiance per band.
constexpr float BAND_SCALE[9] = {3.1415927f, 2.094395f, 2.094395f, 2.094395f, 0.785398f, 0.785398f, 0.785398f, 0.785398f, 0.785398f};

// Without a ray callback nothing is blocked, so the sky and all lights count in full.
bool blocked(LightRayCallback *rays, const Point3 &p, const Point3 &dir, float length)
{
  return rays && rays->rayHit(p, dir, length);
}

void scale_set(SH3Lighting &sh, float k)
{
  for (Color3 &c : sh.sh)
    c = {c.r * k, c.g * k, c.b * k};
}
} // namespace

// Projects the curved lighting back onto the basis from 6 x 12 directions, each at the middle of
// its angular step and weighted by its solid angle. With scale 2 and exponent 0.5, a value of 8
// becomes 2 * 0.5 * sqrt(8 / 2) = 2. Negative values are clamped to 0 because powf has no real
// result for them with a fractional exponent.
void apply_tone_curve(SH3Lighting &sh, const Point3 &exponent, const Point3 &scale)
{
  constexpr float PI = 3.1415927f, STEP = PI / 6;
  // The result is gathered separately because every sample still reads the unchanged input.
  SH3Lighting out = sh3_zero_lighting;
  for (int i = 0; i < 6; i++)
  {
    const float theta = (i + 0.5f) * STEP, st = sinf(theta), ct = cosf(theta);
    for (int j = 0; j < 12; j++)
    {
      const float phi = (j + 0.5f) * STEP;
      const Point3 d(st * cosf(phi), st * sinf(phi), ct);
      const Color3 e = sh3_get_radiance(sh, d);
      float y[9];
      sh3_basis(d, y);
      for (int ch = 0; ch < 3; ch++)
      {
        const float s = scale[ch], v = s * 0.5f * powf(fmaxf(color_channel(e, ch) / s, 0.f), exponent[ch]) * STEP * STEP * st;
        for (int k = 0; k < 9; k++)
          color_channel(out.sh[k], ch) += v * y[k];
      }
    }
  }
  sh = out;
}

void LevelLights::getLightingAt(const Point3 &p, SH3Lighting &out, LightRayCallback *rays) const
{
  int open = 0;
  for (const Point3 &d : SKY_DIRS)
    open += !blocked(rays, p, d, SKY_RAY_LENGTH);
  out = sky;
  // Three open rays out of five leave 3 / 5 = 0.6 of the sky. The scaling comes before the lights
  // are added, so it dims the sky alone.
  if (open < 5)
    scale_set(out, open / 5.f);

  for (const LevelDirLight &l : dirLights)
    if (!blocked(rays, p, l.dir, l.rayLength))
      sh3_add_unit_dir_light(out, l.dir, l.cosAngle, l.color);

  for (const LevelOmniLight &l : omniLights)
  {
    const Point3 v = l.pos - p;
    const float d2 = v * v;
    // The lower limit keeps the division by the distance below away from zero.
    if (d2 > l.rangeSq || d2 < 0.000001f)
      continue;
    const float dist = sqrtf(d2);
    const Point3 n = v * (1 / dist);
    // No shadow ray from inside the light's body.
    if (d2 >= l.bodyRadiusSq && blocked(rays, p, n, dist - l.bodyRadius))
      continue;
    Color3 c;
    for (int k = l.lobeCount - 1; k >= 0; k--)
    {
      const LevelLightLobe &lobe = lobes[l.firstLobe + k];
      // n points towards the light, so a negative cosine means the point lies on the side the lobe
      // faces. Subtracting then adds light: colour 2 at cosine -0.5 contributes 1.
      const float cosine = n * lobe.dir;
      if (d2 < lobe.rangeSq && cosine < 0)
        c = {c.r - lobe.color.r * cosine, c.g - lobe.color.g * cosine, c.b - lobe.color.b * cosine};
    }
    sh3_add_light(out, v, l.bodyRadiusSq, c);
  }

  // The curve is not linear, so it has to see the finished sum of sky and lights. The bands are
  // scaled for it and divided back afterwards, leaving the caller with the same form as before.
  for (int k = 0; k < 9; k++)
    out.sh[k] = {out.sh[k].r * BAND_SCALE[k], out.sh[k].g * BAND_SCALE[k], out.sh[k].b * BAND_SCALE[k]};
  apply_tone_curve(out, toneExp, toneScale);
  for (int k = 0; k < 9; k++)
    out.sh[k] = {out.sh[k].r / BAND_SCALE[k], out.sh[k].g / BAND_SCALE[k], out.sh[k].b / BAND_SCALE[k]};
}
