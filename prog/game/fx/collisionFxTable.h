// Collision effects of one car: an effect instance for each collision-effect record that the
// physical-material table attaches to a material pair, emitted at contact points with a strength
// from the contact's speed and slide; and the point emitter they all spawn from.
#pragma once
#include <fx/mvu_particleFx.h>
#include <vector>

struct CollisionFxEntry;

// A point with a normal and a velocity, refilled before every emission.
class PointParticleEmitter final : public BaseParticleEmitter
{
public:
  BaseParticleEmitter *clone() override;
  void loadParamsData(const void *, int, EffectRefResolver *) override {}
  void setParam(unsigned id, void *value) override;
  void *getParam(unsigned id, void *value) override;
  void getEmitData(Point3 &pos, Point3 &normal, Point3 &velocity, float, float, float) override;
  void getEmitterSphere(Point3 &centre, float &radius) override;

  Point3 pos, vel, normal;
};

class CollisionFxTable
{
public:
  CollisionFxTable();
  ~CollisionFxTable();
  CollisionFxTable(const CollisionFxTable &) = delete;
  CollisionFxTable &operator=(const CollisionFxTable &) = delete;

  // Nothing for a record the table has no instance for.
  void spawn(const CollisionFxEntry *fx, const Point3 &pos, const Point3 &normal, const Point3 &vel, float slide);
  void update(float dt);
  void render0() { render(0); }
  void render1() { render(1); }
  void render2() { render(2); }

  struct Entry
  {
    const CollisionFxEntry *fx;
    BaseEffectObject *effect;
  };
  std::vector<Entry> entries;
  PointParticleEmitter *emitter = nullptr;

  // The strength of a contact for the record's parameters; at most 0.01 emits nothing.
  static float strength(const CollisionFxEntry &fx, const Point3 &vel, float slide);

private:
  void render(int stage);
};
