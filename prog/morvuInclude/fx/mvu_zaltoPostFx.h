// The Zalto pipeline, the engine's main post effect: a colour matrix (hue, saturation, contrast,
// brightness) over the frame and, in the "fake" HDR mode, a bright-pass glow, star rays, light shafts
// from the sun, frame blend, camera motion blur, afterglow and eye adaptation. It owns its targets and
// full-screen passes; the post-effect chain makes it and calls render. Main thread only.
#pragma once
#include <math/mvu_math3d.h>
#include <shaders/mvu_postFxRenderer.h>

#include <memory>
#include <vector>

class DataBlock;

// Scripts copy this record whole: field order and widths are fixed.
struct ZaltoPostFxSettings
{
  float hueShift; // degrees
  Color3 saturationColor;
  float saturation; // percent
  Color3 grayColor;
  Color3 contrastColor;
  float contrast; // percent
  Color3 contrastPivotColor;
  float contrastPivot; // percent
  Color3 brightnessColor;
  float brightness; // percent
  float targetBrightness;
  float adaptMin, adaptMax;
  float adaptTimeDown, adaptTimeUp; // seconds
  float glowRadius, glowPower;
  float volfogRange, volfogMul;
  Color3 volfogColor;
  Point3 sunDir;
  bool useRawSkyMask;

  // Azimuth-like a and elevation b in degrees: (cos a cos b, sin b, sin a cos b).
  void setSunDir(float a, float b);
};
static_assert(sizeof(ZaltoPostFxSettings) == 144, "the script record");

class ZaltoPostFx
{
public:
  // The "hdr" keys come from hdrBlk; the mode follows postfx_hdr_mode at this moment.
  ZaltoPostFx(const DataBlock &zaltoBlk, const DataBlock &hdrBlk, int screenWidth, int screenHeight);
  ~ZaltoPostFx() noexcept(false);
  ZaltoPostFx(const ZaltoPostFx &) = delete;
  ZaltoPostFx &operator=(const ZaltoPostFx &) = delete;

  void updateColorMatrix();
  // The glow-blur weights and offsets; nothing in simple mode.
  void updateParams();
  // src must be a texture other than dst; dst null is the back buffer.
  void render(BaseTexture *src, TextureId srcId, BaseTexture *dst, TextureId dstId);
  void setUseAdaptation(bool on) { useAdaptation = on && !simpleMode; }

  // A render target with its texture-manager record.
  struct Target
  {
    BaseTexture *tex = nullptr;
    TextureId id = BAD_TEXTUREID;
  };

  struct StarRay
  {
    PostFxRenderer blur, add;
    float radius = 0.1f, power = 1, angle = 0;
    Point3 fadeK{1, 1, 1};
    Color3 color{1, 1, 1};
    void init(const DataBlock &rayBlk, const ZaltoPostFx &fx, float defRadius, float defPower, const Point3 &defFadeK,
      const Color3 &defColor);
  };

  ZaltoPostFxSettings settings;
  float motionBlurFrameK = -1, afterGlowFadeSpeed = 0;
  Point3 motionBlurVector;
  float motionBlurStrength = 0;
  TMatrix postColorMatrix = TMatrix::IDENT, preColorMatrix = TMatrix::IDENT;
  bool showAlpha = false;
  TMatrix colorMatrix = TMatrix::IDENT;
  IPoint2 lowRes{256, 256};
  float glowEdgeK = 0.1f, glowFadeK = 1;
  bool useBetterGlow = false;
  float glowAngleU = 45, glowAngleV = 135;
  float darkMultiplier = 0.5f, darkThreshold = 0.5f, darkCurve = 3;
  float volfogFade = 0.005f, volfogMaxAngle = 0, volfogMaxAngleCos = 0;
  float screenAspect = 0.75f;
  float elapsedTime = 0, resetAdaptation = 1;
  TextureId blurMaskTexId = BAD_TEXTUREID;
  bool simpleMode = true, useAdaptation = false, firstFrame = true;
  float alphaThreshold = 0.9f;
  std::vector<std::unique_ptr<StarRay>> rays;

  int screenWidth, screenHeight;
  Target prevFrameTex, lowresA, lowresB, glowTex, skyTex, curAdaptTex, lastAdaptTex;
  Target downsample[5];
  PostFxRenderer blendOver, combine, afterglow, glowCurve, skyMask, skyPlane, glowBlurU, glowBlurV, glowBlurU2,
    glowBlurV2, volfogBlur1, volfogBlur2, motionBlur1, motionBlur2, downsampleBlur[4], adaptation, starCurve;

  // The ids of the global shader variables the passes set.
  enum
  {
    TEX, TEXSZ_CONSTS, COLOR_MATRIX_R, COLOR_MATRIX_G, COLOR_MATRIX_B, SIMPLE_VAR_COUNT,
    SHOW_ALPHA = SIMPLE_VAR_COUNT, GLOW_TEXSZ_CONSTS, GLOW_TEX, GLOW_SCALE, VOLFOG_TEX, VOLFOG_SCALE, SCENE_SCALE, POWER,
    THRESHOLD, MASK_TEX, SRC_TEX, Z, W, WEIGHT0, TEX_TM0 = WEIGHT0 + 8, ADAPT_TEX = TEX_TM0 + 8, TARGET_BR, ADAPT_MIN,
    ADAPT_MAX, DELTA_UP, DELTA_DOWN, VAR_COUNT
  };
  int vars[VAR_COUNT];

  // Weight j and texTm j of an 8-tap pass: tap j reads the source at uv * texTm.xy + texTm.zw.
  void setTaps(PostFxRenderer &pass, const Color4 (&weights)[8], const Color4 (&texTm)[8]) const;
  void setTexTm(PostFxRenderer &pass, const Color4 (&texTm)[8]) const;

private:
  void readSettings(const DataBlock &zaltoBlk, const DataBlock &hdrBlk);
  void createFullModeResources(const DataBlock &zaltoBlk);
  void createRays(const DataBlock &starGlow);
  void frameBlend(BaseTexture *src, float dt);
  void cameraMotionBlur(BaseTexture *src);
  void glow(TextureId srcId, int srcW, int srcH, TextureId adaptId);
  float lightShafts(int srcW, int srcH, const int (&view)[4]);
  void drawCombine(BaseTexture *dst, TextureId srcId, int srcW, int srcH, TextureId adaptId, float volfogAmount);
  void adaptEye(BaseTexture *dst, float dt);
};
