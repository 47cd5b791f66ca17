// The colour-grading pass of the post-effect chain: a grey tint, per-channel saturation and
// per-channel contrast around a pivot, drawn by the shader class "color_post_fx" and faded from the
// current values to targets the console sets. One instance at a time; main thread only.
#pragma once
#include <math/mvu_math3d.h>
#include <shaders/mvu_postFxRenderer.h>

class DataBlock;

class ColorCurveFx
{
public:
  explicit ColorCurveFx(const DataBlock &settings);
  ~ColorCurveFx() noexcept(false) = default;

  void update(float dt);
  // src into dst (null: the back buffer); without a material src is copied.
  void render(BaseTexture *src, TextureId srcId, BaseTexture *dst, TextureId dstId);
  void setCustomPreset(const Point3 &gray, const Point3 &saturation, const Point3 &contrast, float center, bool immediately);
  void setGrayColor(const Point3 &gray);
  void setSaturation(const Point3 &saturation);
  void setContrast(const Point3 &contrast, float center);

  float fadeSpeed;
  Point3 curGray, curSaturation, curContrast;
  float curCenter;
  Point3 targetGray, targetSaturation, targetContrast;
  float targetCenter;
  PostFxRenderer screenMesh; // its material is null without a shader class

private:
  int texVarId, texszVarId, grayVarId, saturationVarId, contrastVarId, contrastNegZeroVarId;
};
