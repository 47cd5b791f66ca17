#include "animPlaneCurves.h"

#include "fxBlob.h"

#include <math.h>

namespace
{
const char *const DECL = "prog/commonFx/commonFxGame/AnimPlanesFx_decl";
} // namespace

void AnimPlaneCurveTime::load(FxBlobReader &blob)
{
  const FxLoaderScope scope = blob.version(1, {DECL, 31, "AnimPlaneCurveTime::load"});
  timeScale = blob.f32();
  offsetMin = blob.f32();
  offsetMax = blob.f32();
  mode = blob.i32();
}

float AnimPlaneCurveTime::eval(const CubicCurve &f, float t, float r) const
{
  const float x = timeScale * t - (offsetMin + (offsetMax - offsetMin) * r);
  switch (mode)
  {
    case WRAP: return f.value(x - nearbyintf(x - 0.5f)); // rounding to nearest, ties to even
    case CLAMP: return f.value(x <= 0 ? 0.f : x >= 1 ? 1.f : x);
    case WRAP_ACCUMULATE:
    {
      const float k = nearbyintf(x - 0.5f);
      return f.value(x - k) + k * (f.value(1) - f.value(0));
    }
    default: return f.value(x);
  }
}

void AnimPlaneScalar::load(FxBlobReader &blob)
{
  const FxLoaderScope scope = blob.version(1, {DECL, 53, "AnimPlaneScalar::load"});
  scale = blob.f32();
  blob.cubic(curve.c);
  time.load(blob);
}

void AnimPlaneNormScalar::load(FxBlobReader &blob)
{
  const FxLoaderScope scope = blob.version(1, {DECL, 73, "AnimPlaneNormScalar::load"});
  blob.cubic(curve.c);
}

void AnimPlaneRgb::load(FxBlobReader &blob)
{
  const FxLoaderScope scope = blob.version(1, {DECL, 94, "AnimPlaneRgb::load"});
  blob.cubic(r.c);
  blob.cubic(g.c);
  blob.cubic(b.c);
}
