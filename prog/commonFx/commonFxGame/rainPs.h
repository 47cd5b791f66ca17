// Private to the effects library: rain, drops emitted at a steady rate from the emitter that fall
// in the effect's frame, drawn as streaks cut off at the height where they land, each leaving a
// splash there. The rate uses the drop pool exactly: pool size over the fall time.
#pragma once
#include "fxDrops.h"
#include "fxFreeSlots.h"
#include "emitterEffect.h"
#include "fxRandom.h"
#include "stdFxShaderParams.h"

#include <fx/mvu_commonFx.h>
#include <fx/mvu_fxInterface.h>

#include <cstddef>
#include <vector>

class RainPs final : public EmitterEffect
{
public:
  RainPs() = default;
  RainPs &operator=(const RainPs &) = delete;

  BaseEffectObject *clone() override { return new RainPs(*this); }
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override;
  void setParam(unsigned id, void *value) override;
  void *getParam(unsigned id, void *value) override;
  void update(float dt) override;
  void render(int stage) override;
  void buildQuads();
  float fallTime() const { return fx_fall_time(velocity.y, fallDist, gravity); }

  int framesX = 1, framesY = 1;
  E3DCOLOR dropColor;
  FxCurveSize dropLength, dropWidth, splashSize;
  float gravity = 0;
  Point3 velocity, velocityVar;
  float fallDist = 0;
  FxCurveColor splashColor;
  float splashOffset = 0, splashLife = 0, splashLifeVar = 0;
  int maxDrops = 0, maxSplashes = 0;
  FxRandom rnd;
  StdFxShaderParams shader;

  FxRayTracer *rayTracer = nullptr;
  float fxScale = 1;
  std::vector<FxDrop> drops;
  std::vector<BloodSplash> splashes;
  FxFreeSlots freeDrops, freeSplashes; // marked before each update's spawns and landings
  std::vector<FxQuad> quads;
  std::vector<int> order;
  float spawnAcc = 0, baseRate = 0, rateMult = 1;

private:
  RainPs(const RainPs &o);
  // False when the pool is full.
  bool spawn();
  void land(const FxDrop &d);
};
