// Private to the effects library: ribbons that game script feeds point by point, a fixed number of
// trails per effect, each drawn as a strip textured by point age along one row of the texture.
#pragma once
#include "stdFxShaderParams.h"
#include "trailPointRing.h"

#include <fx/mvu_particleFx.h>

#include <vector>

struct TrailFxParams
{
  int maxTrails = 0, maxPoints = 2;
  float length = 0;
  int frames = 1;
  float uScale = 1, uScrollSpeed = 0, intensity = 1;
  StdFxShaderParams shader;
};

struct TrailFxTrail
{
  TrailPointRing ring;
  float color[3] = {1, 1, 1};
  float vStart = 0, vEnd = 1, uOffset = 0;
  uint8_t alpha = 255;
  bool taken = false;
};

class TrailFx final : public BaseTrailEffect
{
public:
  BaseEffectObject *clone() override { return new TrailFx(*this); }
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override;
  bool isSubOf(unsigned id) override { return id == FX_CLASS_TRAIL || id == FX_CLASS_EFFECT; }
  void update(float dt) override;
  void render(int stage) override;
  int getNewTrailId(const float color[4], int frame) override;
  void addTrailPoint(int trailId, const Point3 &pos, const Point3 &velocity, const Point3 &halfWidth) override;
  // The strip of a trail into the class's scratch vertices; its point count.
  int buildStrip(const TrailFxTrail &t) const;

  TrailFxParams params;
  std::vector<TrailFxTrail> trails;
};
