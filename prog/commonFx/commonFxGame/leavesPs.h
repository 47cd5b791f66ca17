// Private to the effects library: falling leaves, quads that appear at points of the emitter and
// sail down in swings that each reverse the last and tilt the leaf, until a swing ends on the level
// (found with the ray tracer) and the leaf lies there, or its life runs out.
#pragma once
#include "animPlaneCurves.h"
#include "emitterEffect.h"
#include "fxFreeSlots.h"
#include "fxRandom.h"

#include <fx/mvu_commonFx.h>
#include <fx/mvu_fxCollision.h>
#include <fx/mvu_fxInterface.h>

#include <cstddef>
#include <vector>

struct FxQuat
{
  float x = 0, y = 0, z = 0, w = 1;
  FxQuat operator*(const FxQuat &b) const
  {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
      w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  Point3 rotate(const Point3 &v) const;
};

struct LeafParticle
{
  Point3 pos0, delta; // delta: (dx, 2 dy, dz)
  float sag = 0, life = -1, segTime = 0, segDuration = 1, size = 0;
  FxQuat q0, q1;
  int16_t frame = 0;
  bool landed = false;
  Point3 at(float f) const { return Point3(pos0.x + delta.x * f, pos0.y + delta.y * f + sag * f * f, pos0.z + delta.z * f); }
};

class LeavesPs final : public EmitterEffect
{
public:
  LeavesPs() = default;
  LeavesPs &operator=(const LeavesPs &) = delete;

  BaseEffectObject *clone() override { return new LeavesPs(*this); }
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override;
  void setParam(unsigned id, void *value) override;
  void *getParam(unsigned id, void *value) override;
  void update(float dt) override;
  void render(int stage) override;
  void buildQuads();
  // False when the pool is full.
  bool spawn(const Point3 &e);

  int framesX = 1, framesY = 1;
  float size = 0, sizeVar = 0, lift = 0, lifeTime = 0, fadeIn = 0, fadeOut = 0;
  float swingDist = 0, swingDistVar = 0, drop = 0, dropVar = 0, swingTime = 0, swingTimeVar = 0, turn = 0;
  float minHitTimeFactor = 0;
  int count = 0;
  FxRandom rnd;
  CubicCurve swingCurve;
  TextureId texture = BAD_TEXTUREID;
  int shader = 0;
  bool sorted = false;

  FxRayTracer *rayTracer = nullptr;
  float fxScale = 1;
  Point3 colorMult = {1, 1, 1};
  std::vector<LeafParticle> leaves;
  FxFreeSlots freeLeaves; // marked before each update's spawns
  std::vector<FxQuad> quads;
  std::vector<int> order;
  float spawnAccum = 0, spawnRate = 0;

private:
  LeavesPs(const LeavesPs &o);
  // The swing from p to target lasting d, traced: true when it lands (hitNormal the local normal of
  // what it hit, zero when a swing of no duration ends the fall where it is).
  bool startSwing(LeafParticle &l, const Point3 &p, Point3 target, float d, Point3 &hitNormal);
};
