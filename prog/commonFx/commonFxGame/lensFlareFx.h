// Private to the effects library: the lens flare of a bright point light, a chain of screen-space
// sprites on the line from the screen centre through the light's projection, faded by the view
// angle, the distance and the part of the light hidden, which an occlusion query over points
// around the light measures on the card and hands back a frame or more later.
#pragma once
#include "animPlaneCurves.h"
#include "emitterEffect.h"
#include "fxRandom.h"
#include "stdFxShaderParams.h"

#include <fx/mvu_commonFx.h>
#include <fx/mvu_fxInterface.h>

#include <vector>

class IDirect3DQuery9;

struct LensFlareParams
{
  static constexpr int BLOB_BYTES = 413;
  E3DCOLOR color = E3DCOLOR(0xFFFFFFFF);
  AnimPlaneNormScalar alpha, brightness;
  AnimPlaneCurveTime alphaTime, brightnessTime;
  AnimPlaneRgb rgb;
  AnimPlaneCurveTime rgbTime;
  AnimPlaneScalar size, width, height, spin, position;
  float u = 0, v = 0, du = 1024, dv = 1024;
  float startAngle = 0, startAngleVar = 0; // turns
  bool randomSpinDir = false;

  void load(FxBlobReader &blob);
};

struct LensFlareState
{
  float startAngle = 0, spinDir = 1;
  float rnd[9] = {};
};

struct LensFlareLife
{
  float lifeTime = 1, lifeTimeVar = 0, startDelay = 0, startDelayVar = 0;
  bool repeat = false;
  float repeatDelay = 0, repeatDelayVar = 0;
};

class LensFlareFx final : public EmitterEffect
{
public:
  static constexpr int OCCLUSION_POINTS = 50;
  static constexpr float NOT_STARTED = -2, FINISHED = -1;

  LensFlareFx() = default;
  LensFlareFx &operator=(const LensFlareFx &) = delete;
  ~LensFlareFx() override;

  BaseEffectObject *clone() override { return new LensFlareFx(*this); }
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override;
  void setParam(unsigned id, void *value) override;
  void *getParam(unsigned id, void *value) override;
  void update(float dt) override;
  void render(int stage) override;
  void beforeDeviceReset() override;

  // The shared occlusion points and material, made by the factory's first instance.
  static void createClassResources();
  static void freeClassResources();
  // The 50 sample points on the unit disk, in buffer order.
  static void occlusion_points(Point3 out[OCCLUSION_POINTS]);

  // The light in world space and its angle and distance fade; false when nothing is to be drawn.
  bool lightFade(Point3 &light, float &fade) const;
  // Issues or polls the occlusion query; the visible fraction to draw with.
  float measureVisibility(const Point3 &light);
  // The quads for a visible fraction and a fade; false when none is drawn.
  bool buildQuads(const Point3 &light, float fade, float visible);

  LensFlareLife life;
  float occlusionSize = 0;
  AnimPlaneScalar size, rotation;
  AnimPlaneNormScalar brightness;
  AnimPlaneCurveTime brightnessTime;
  float fadeAngle = 0;
  CubicCurve angleFade;
  float fadeStartDist = 0, maxDist = 0;
  FxRandom rnd;
  StdFxShaderParams shader;
  std::vector<LensFlareParams> elements;
  float cosFadeAngle = 0;
  float tmScale = 1;
  Point3 colorMult = {1, 1, 1};
  int queryFrames = 0;
  IDirect3DQuery9 *query = nullptr;
  float visibility = 1;
  float age = 0, lifeTime = NOT_STARTED, lifeRnd = 0;
  Point3 lightPos;
  std::vector<LensFlareState> states;
  std::vector<FxQuad> quads;

private:
  LensFlareFx(const LensFlareFx &o);
  void start();
  void releaseQuery();
};
