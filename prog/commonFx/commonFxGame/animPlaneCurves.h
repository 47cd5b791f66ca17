// Private to the effects library: the cubic curves over a plane's normalised age that animated
// planes (and the lens flares built on them) use, with their time mapping and repeat modes.
#pragma once

class FxBlobReader;

// The declaring file and loader names that version errors give: the animated planes' and the lens
// flares' curves have the same shapes under other names.
struct FxCurveLoaders
{
  const char *path;
  const char *time, *scalar, *norm, *rgb;
};
extern const FxCurveLoaders ANIM_PLANE_CURVES, LENS_FLARE_CURVES;

struct CubicCurve
{
  float c[4] = {0, 1, 0, 0}; // f(x) = x until loaded

  float value(float x) const { return ((c[3] * x + c[2]) * x + c[1]) * x + c[0]; }
};

struct AnimPlaneCurveTime
{
  enum
  {
    WRAP = 0,
    CLAMP = 1,
    WRAP_ACCUMULATE = 2,
  };
  float timeScale = 1, offsetMin = 0, offsetMax = 0;
  int mode = WRAP;

  void load(FxBlobReader &blob, const FxCurveLoaders &names = ANIM_PLANE_CURVES);
  // The curve at normalised age t, with r the plane's random number for this quantity.
  float eval(const CubicCurve &f, float t, float r) const;
};

struct AnimPlaneScalar
{
  float scale = 1;
  CubicCurve curve;
  AnimPlaneCurveTime time;

  void load(FxBlobReader &blob, const FxCurveLoaders &names = ANIM_PLANE_CURVES); // the scalar, then its curve time
  float eval(float t, float r) const { return scale * time.eval(curve, t, r); }
};

// A curve meant to stay within 0..1.
struct AnimPlaneNormScalar
{
  CubicCurve curve;
  void load(FxBlobReader &blob, const FxCurveLoaders &names = ANIM_PLANE_CURVES);
};

struct AnimPlaneRgb
{
  CubicCurve r, g, b;
  void load(FxBlobReader &blob, const FxCurveLoaders &names = ANIM_PLANE_CURVES);
};
