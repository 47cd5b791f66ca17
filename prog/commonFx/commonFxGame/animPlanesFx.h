// Private to the effects library: animated planes, a few textured quads whose size, shape,
// rotation, offset and colour follow curves over each plane's own life cycle, placed from the
// effect's emitter when they start (flames, puffs, glows, rings).
#pragma once
#include "animPlaneCurves.h"
#include "emitterEffect.h"
#include "fxRandom.h"
#include "stdFxShaderParams.h"

#include <fx/mvu_commonFx.h>
#include <fx/mvu_fxInterface.h>

#include <vector>

struct AnimPlaneParams
{
  static constexpr int BLOB_BYTES = 645;

  float lifeTime = 1, lifeTimeVar = 0, startDelay = 0, startDelayVar = 0;
  bool repeat = false;
  float repeatDelay = 0, repeatDelayVar = 0;

  E3DCOLOR color;
  float additiveAlphaMult = 1;
  AnimPlaneNormScalar alpha, brightness;
  AnimPlaneCurveTime alphaTime, brightnessTime;
  AnimPlaneRgb rgb;
  AnimPlaneCurveTime rgbTime;

  AnimPlaneScalar size, width, height, rotX, rotZ, spin, offsetX, offsetY, offsetZ;
  float u = 0, v = 0, du = 1024, dv = 1024; // in 1/1024 of the texture
  bool posFromEmitter = false, orientByNormal = false, moveWithEmitter = false;
  float startAngle = 0, startAngleVar = 0; // turns
  bool randomSpinDir = false;
  Point3 offsetBase;
  int orientation = 0; // 0 camera-facing, 1 axial, 2 and above free
  float cameraOffset = 0;

  void load(FxBlobReader &blob);
};

struct AnimPlaneState
{
  static constexpr float NOT_STARTED = -2, FINISHED = -1;
  float age = 0;
  float lifeTime = NOT_STARTED;
  TMatrix tm = TMatrix::IDENT;
  float startAngle = 0, spinDir = 1;
  float rnd[9] = {};
};

class AnimPlanesFx final : public EmitterEffect
{
public:
  AnimPlanesFx() = default;
  AnimPlanesFx(const AnimPlanesFx &other);
  AnimPlanesFx &operator=(const AnimPlanesFx &) = delete;

  BaseEffectObject *clone() override { return new AnimPlanesFx(*this); }
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override;
  void setParam(unsigned id, void *value) override;
  void *getParam(unsigned id, void *value) override;
  void update(float dt) override;
  void render(int stage) override;
  // The quads of this frame, as render draws them.
  void buildQuads();

  FxRandom rnd;
  StdFxShaderParams shader;
  std::vector<AnimPlaneParams> planes;
  float tmScale = 1;
  Point3 colorMult = {1, 1, 1};
  std::vector<AnimPlaneState> states;
  std::vector<FxQuad> quads;
  std::vector<int> order;

private:
  void startPlane(int index);
  E3DCOLOR planeColor(const AnimPlaneParams &p, const AnimPlaneState &s, float t) const;
};
