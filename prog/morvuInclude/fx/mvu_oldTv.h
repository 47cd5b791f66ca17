// The old television and old film filter of the post-effect chain: interference bands and
// distortion (tvScale), sepia toning, desaturation and moving dirt (filmScale), in one full-screen
// pass of the shader class "old_tv". Main thread only.
#pragma once
#include <math/mvu_math3d.h>
#include <shaders/mvu_postFxRenderer.h>

class DataBlock;

class OldTv
{
public:
  explicit OldTv(const DataBlock &settings);
  ~OldTv() noexcept(false);

  void update(float dt);
  bool isActive() const;
  void render(BaseTexture *src, TextureId srcId, BaseTexture *dst, TextureId dstId);
  // The interference frame at the current time: (q / n, r / n, repeat, 1 / n).
  Color4 interferenceOffsetRepeatScale() const;

  float tvScale, filmScale;
  float time = 0, dirtTimer = 0;
  Color4 dirtTexcoord;

  struct Settings
  {
    float interferenceScale, interferencePeriod, interferenceRepeat;
    int interferenceFramesSqrt;
    float distortionPeriod, distortionScaleTv, distortionScaleFilm, distortionBrightness;
    float sepiaDesaturate, sepiaToning;
    Point3 sepiaDark, sepiaLight;
    float dirtScale, dirtPeriod, dirtFrameSize;
  } s;
  TextureId interferenceTex, distortionTex, dirtTex;
  PostFxRenderer screenMesh;

private:
  enum
  {
    SOURCE_TEX, SOURCE_TEX_OFFSET, INTERFERENCE_TEX, INTERFERENCE_SCALE, INTERFERENCE_ORS, DISTORTION_TEX,
    DISTORTION_NOISE_OFFSET, DISTORTION_SCALE, DISTORTION_BRIGHTNESS, SEPIA_DESATURATE, SEPIA_TONING, SEPIA_DARK,
    SEPIA_LIGHT, DIRT_TEX, DIRT_TEXCOORD, DIRT_SCALE, VAR_COUNT
  };
  int vars[VAR_COUNT];
};
