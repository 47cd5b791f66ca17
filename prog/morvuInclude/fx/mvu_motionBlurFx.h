// The camera motion blur of the post-effect chain: the camera's velocity in view space, derived each
// frame, blurs a low-resolution copy of the frame along it ("motion_blur" mode 0, after two pre-blurs
// by run-time filter shaders) and mixes it into the picture through a mask (mode 1), the more the
// faster the camera moves. Main thread only.
#pragma once
#include <dataBlock/mvu_dataBlock.h>
#include <math/mvu_math3d.h>
#include <shaders/mvu_postFxRenderer.h>

// The camera of the frame being drawn; the game scene sets both before the post effects update.
extern Point3 frame_camera_pos;
extern TMatrix frame_view_tm;

class MotionBlurFx
{
public:
  explicit MotionBlurFx(const DataBlock &settings);
  ~MotionBlurFx() noexcept(false);
  MotionBlurFx(const MotionBlurFx &) = delete;
  MotionBlurFx &operator=(const MotionBlurFx &) = delete;

  void setup(const DataBlock &settings);
  void update(float dt);
  // src may be dst.
  void render(BaseTexture *src, TextureId srcId, BaseTexture *dst, TextureId dstId);

  // A pre-blur of n taps along dir: offsets dir * radius * range * e at e evenly inside -1..1,
  // weights (1 - e²) exp(-(range e)²) normalised to sum 1.
  static void make_kernel(int n, float range, float radius, Point2 dir, std::vector<Point2> &offsets,
    std::vector<Color4> &weights);

  Point3 velocity, prevCamPos;
  bool hasPrevCamPos = false;
  float plane_z = 0, dtBase = 0, dtSlope = 0, sideBase = 0, sideSlope = 0, maxBlurVel = 0;
  IPoint2 blurTexSize;
  TextureId blurMaskTexId = BAD_TEXTUREID;
  BaseTexture *targ = nullptr, *lowresA = nullptr, *lowresB = nullptr;
  TextureId targId = BAD_TEXTUREID, lowresAId = BAD_TEXTUREID, lowresBId = BAD_TEXTUREID;
  int targWidth = 0, targHeight = 0;
  PostFxRenderer screenMesh;
  DataBlock settings;

private:
  enum
  {
    TEX, BLUR_TEX, TEXSZ_CONSTS, VELOCITY, LEVEL, SHADER_MODE, VAR_COUNT
  };
  int vars[VAR_COUNT] = {};

  void createShader();
  void createTargets();
};
