// Private to the effects library: blood, bursts of drops thrown on request that fly under gravity
// as streaks along their motion, traced against the world at spawn, and splash on the surface
// they hit shortly before they land. The first kind splashes only on flat surfaces and animates
// the splash through the atlas; the second splashes on walls too, with a fixed frame per splash.
#pragma once
#include "fxDrops.h"
#include "fxFreeSlots.h"
#include "fxRandom.h"
#include "stdFxShaderParams.h"

#include <fx/mvu_commonFx.h>
#include <fx/mvu_fxInterface.h>

#include <cstddef>
#include <vector>

class BloodFx : public BaseEffectObject
{
public:
  BaseEffectObject *clone() override { return new BloodFx(*this); }
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override;
  void setParam(unsigned id, void *value) override;
  void *getParam(unsigned id, void *value) override;
  void update(float dt) override;
  void render(int stage) override;
  // The quads as render draws them (and the decal calls of splashes past half their life).
  void buildQuads();
  void burst(float amount);

  bool walls; // the second kind
  int framesX = 1, framesY = 1, floorFrames = 1, wallFrames = 1;
  float maxSlope = 0;
  E3DCOLOR dropColor;
  FxCurveSize dropLength, dropWidth, splashSize;
  float gravity = 0, speed = 0, speedVar = 0, spread = 0, fallDist = 0, splashLead = 0;
  FxCurveColor splashColor;
  float splashOffset = 0, splashLife = 0, splashLifeVar = 0, density = 0;
  int maxDrops = 0, maxSplashes = 0;
  FxRandom rnd;
  StdFxShaderParams shader;

  float cosMaxSlope = 0;
  FxRayTracer *rayTracer = nullptr;
  BloodDecalCallback *decalCallback = nullptr;
  std::vector<FxDrop> drops;
  std::vector<BloodSplash> splashes;
  FxFreeSlots freeDrops, freeSplashes; // marked before each burst and each update
  std::vector<FxQuad> quads;
  std::vector<int> order;
  Point3 colorMult = {1, 1, 1}, spawnPos, spawnDir = {1, 0, 0};

protected:
  explicit BloodFx(bool walls) : walls(walls) {}

private:
  void makeSplash(const FxDrop &d);
};

class BloodPs final : public BloodFx
{
public:
  BloodPs() : BloodFx(false) {}
};

class Blood2Ps final : public BloodFx
{
public:
  Blood2Ps() : BloodFx(true) {}
};
