// Private to the effects library: a swarm of insects, small camera-facing sprites each flying on
// a smooth curve from one random point of the emitter to the next, continuous in position and
// velocity.
#pragma once
#include "emitterEffect.h"
#include "fxRandom.h"

#include <fx/mvu_commonFx.h>
#include <fx/mvu_fxInterface.h>

#include <vector>

struct Insect
{
  Point3 a, b, c, d; // position ((a s + b) s + c) s + d at segment time s
  float time = 0, duration = 0, size = 0;
  Point3 at(float s) const { return ((a * s + b) * s + c) * s + d; }
  Point3 velocityAt(float s) const { return (a * (3 * s) + b * 2) * s + c; }
};

class InsectsPs final : public EmitterEffect
{
public:
  InsectsPs() = default;
  InsectsPs &operator=(const InsectsPs &) = delete;

  BaseEffectObject *clone() override { return new InsectsPs(*this); }
  void loadParamsData(const void *params, int size, EffectRefResolver *resolver) override;
  void setParam(unsigned id, void *value) override;
  void *getParam(unsigned id, void *value) override;
  void update(float dt) override;
  void render(int stage) override;
  void buildQuads();

  float speed = 0, speedVar = 0, size = 0, sizeVar = 0;
  int count = 0;
  FxRandom rnd;
  E3DCOLOR color = E3DCOLOR(0xFFFFFFFF);
  float intensity = 1;
  TextureId texture = BAD_TEXTUREID;
  int shader = 0;
  bool sorted = false;

  float fxScale = 1;
  E3DCOLOR drawColor = E3DCOLOR(0xFFFFFFFF);
  std::vector<Insect> insects;
  std::vector<FxQuad> quads;
  std::vector<int> order;

private:
  InsectsPs(const InsectsPs &o);
  Point3 randomTarget();
  Point3 randomVelocity();
  void newSegment(Insect &in, const Point3 &p, const Point3 &v);
};
