// The level effects pool: effect instances made once from "config/fxPool.blk" that scripts start by
// name at a place and stop again, and the level's weather (sun flare, rain around the camera, far
// rain, rain splashes on the car the camera shows). One pool behind fx_pool; the ray tracer every
// game effect tests the level with.
#pragma once
#include <fx/mvu_commonFx.h>
#include <fx/mvu_fxCollision.h>
#include <math/mvu_math3d.h>
#include <string>
#include <vector>

class FxPool;
class IPhysCar;

// What the pool asks of the game; a null hook answers "nothing there" (no hit, no car, no camera).
struct FxPoolHooks
{
  // The static level along a unit direction: true on a hit within dist (dist then the hit's distance).
  bool (*traceRay)(const Point3 &from, const Point3 &dir, float &dist, Point3 *normal);
  // The car of the player the camera shows.
  IPhysCar *(*camViewCar)();
  // A game mode exists and gives a camera.
  bool (*hasCamera)();
};
extern FxPoolHooks fx_pool_hooks;

// The game's ray tracer for effects: a direction of any length, distances in its units.
FxRayTracer *get_fx_ray_tracer();

struct FxPoolInstance
{
  BaseEffectObject *effect = nullptr;
  bool active = false;
  Point3 position;
};

struct FxPoolEntry
{
  std::string name;
  TMatrix matrix = TMatrix::IDENT;
  bool emitterTransform = false;
  float minDistance2 = 0;
  bool burst = false;
  std::vector<FxPoolInstance *> instances;
};

// Rays against the tracked car's own collision.
class CarRayTracer final : public FxRayTracer
{
public:
  bool traceRay(const Point3 &origin, const Point3 &dir, float &t, Point3 *normal) override;
  IPhysCar *car = nullptr;
};

// Emits from the upward-facing points of the tracked car's surface.
class CarSurfaceEmitter final : public BaseParticleEmitter
{
public:
  BaseParticleEmitter *clone() override { return nullptr; }
  void loadParamsData(const void *, int, EffectRefResolver *) override {}
  void setParam(unsigned, void *) override {}
  void *getParam(unsigned, void *) override { return nullptr; }
  void getEmitData(Point3 &pos, Point3 &normal, Point3 &velocity, float r1, float r2, float r3) override;
  // pick in [0, 1) chooses among the upward points; without a car or an upward point it gives the
  // car's origin, so that a car on its roof still emits.
  void getEmitPoint(Point3 &pos, Point3 &normal, Point3 &velocity, float pick);
  void getEmitterSphere(Point3 &centre, float &radius) override
  {
    centre = Point3();
    radius = 0;
  }

  FxPool *pool = nullptr;
};

class FxPool
{
public:
  explicit FxPool(FxRayTracer *rayTracer);
  ~FxPool();
  FxPool(const FxPool &) = delete;
  FxPool &operator=(const FxPool &) = delete;

  int findEntry(const char *name) const;
  FxPoolInstance *startFx(int entry, const TMatrix &tm);
  static void stopFx(FxPoolInstance *fx)
  {
    if (fx)
      fx->active = false;
  }
  void setSunFlare(const char *resource, float azimuthDeg, float elevationDeg);
  void initRain(const char *resource, float ahead, float height, float lead);
  void initFarRain(const char *resource, float ahead, float height, float scale);
  void initRainSplashes(const char *resource, float count);
  void setRainRate(float rate);
  void resetEffects();
  void unload();
  void act(float dt);
  void render(int stage);

  std::vector<FxPoolEntry> entries;
  FxRayTracer *rayTracer;
  BaseEffectObject *sunFlare = nullptr;
  float sunAzimuth = 0, sunElevation = 0;
  bool sunVisible = true;
  CarRayTracer carTracer;
  CarSurfaceEmitter splashEmitter;
  BaseEffectObject *splashes = nullptr;
  IPhysCar *trackedCar = nullptr;
  TMatrix carTm = TMatrix::IDENT, carItm = TMatrix::IDENT;
  std::vector<Point3> surfacePoints, surfaceNormals;
  std::vector<int> upwardPoints; // indices of the points whose world normal faces up (y >= 0.8)
  BaseEffectObject *rain = nullptr;
  float rainAhead = 0, rainHeight = 0, rainLead = 0;
  BaseEffectObject *farRain = nullptr;
  float farAhead = 0, farHeight = 0, farScale = 1;
  float rainRate = 0;
  Point3 lastRainCamera;

  // Samples the tracked car's surface into the point arrays.
  void sampleCarSurface();

private:
  void actRain(float dt);
  void trackCar();
  void renewUpwardPoints();
};

// Null until the "racers" module makes the pool.
extern FxPool *fx_pool;
