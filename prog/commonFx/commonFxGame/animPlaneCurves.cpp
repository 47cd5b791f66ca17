/*
 * Reads cubic curves and their time mapping from a blob and evaluates them. The loaders read
 * fields in stream order, so their statements cannot be reordered; the names passed along only
 * label version errors. eval maps age to a curve position, then repeats, clamps or extends it.
 */
#include "animPlaneCurves.h"

#include "fxBlob.h"

#include <math.h>

const FxCurveLoaders ANIM_PLANE_CURVES = {"prog/commonFx/commonFxGame/AnimPlanesFx_decl", "AnimPlaneCurveTime::load",
  "AnimPlaneScalar::load", "AnimPlaneNormScalar::load", "AnimPlaneRgb::load"};
const FxCurveLoaders LENS_FLARE_CURVES = {"prog/commonFx/commonFxGame/LensFlareFx_decl", "LensFlareCurveTime::load",
  "LensFlareScalar::load", "LensFlareNormScalar::load", "LensFlareRgb::load"};

void AnimPlaneCurveTime::load(FxBlobReader &blob, const FxCurveLoaders &names)
{
  const FxLoaderScope scope = blob.version(1, {names.path, 31, names.time});
  timeScale = blob.f32();
  offsetMin = blob.f32();
  offsetMax = blob.f32();
  mode = blob.i32();
}

float AnimPlaneCurveTime::eval(const CubicCurve &f, float t, float r) const
{
  // With timeScale 2, offsets 0 to 0.5, t 0.75 and r 1, x is 1.5 - 0.5 = 1.
  const float x = timeScale * t - (offsetMin + (offsetMax - offsetMin) * r);
  switch (mode)
  {
    // x 1.25 leaves 0.25. On whole numbers the tie rule decides: 1 stays 1, but 2 becomes 0.
    case WRAP: return f.value(x - nearbyintf(x - 0.5f)); // rounding to nearest, ties to even
    case CLAMP: return f.value(x <= 0 ? 0.f : x >= 1 ? 1.f : x);
    case WRAP_ACCUMULATE:
    {
      // Each finished cycle adds the curve's total rise, so the value goes on without a jump.
      const float k = nearbyintf(x - 0.5f);
      return f.value(x - k) + k * (f.value(1) - f.value(0));
    }
    default: return f.value(x);
  }
}

void AnimPlaneScalar::load(FxBlobReader &blob, const FxCurveLoaders &names)
{
  const FxLoaderScope scope = blob.version(1, {names.path, 53, names.scalar});
  scale = blob.f32();
  blob.cubic(curve.c);
  time.load(blob, names);
}

void AnimPlaneNormScalar::load(FxBlobReader &blob, const FxCurveLoaders &names)
{
  const FxLoaderScope scope = blob.version(1, {names.path, 73, names.norm});
  blob.cubic(curve.c);
}

void AnimPlaneRgb::load(FxBlobReader &blob, const FxCurveLoaders &names)
{
  const FxLoaderScope scope = blob.version(1, {names.path, 94, names.rgb});
  blob.cubic(r.c);
  blob.cubic(g.c);
  blob.cubic(b.c);
}
