// The racer AI's script classes: AIController, the car controller a Squirrel AI derives from (it sets
// steering, gas/brake and hand brake, and sees the road ahead through an obstacle map), and the rays
// generators of that map: the native rose of speed-shaped arcs and ObstacleMapGenerator for scripts.
#pragma once
#include <carPlayer.h>
#include <obstacleMap.h>
#include <scriptLink.h>
#include <vector>

class AIController final : public ICarController, public ScriptLink
{
public:
  // The script's update (when its class has one), then the gear the gas or brake asks for.
  void update(IPhysCar *car, float dt) override;
  float getSteeringAngle() override { return disabled ? 0.f : steeringAngle; }
  float getGasFactor() override { return disabled || gasBrake < 0 ? 0.f : gasBrake; }
  float getBrakeFactor() override { return disabled || gasBrake >= 0 ? 0.f : -gasBrake; }
  bool getHandbrakeState() override { return disabled || handbrakeState != 0; }
  void disable(bool off) override { disabled = off; }

  // The rays of gen from the player's car (the car itself and ignore are no obstacles); nothing
  // without a generator or a player with a car.
  void updateObstacleMap(IObstacleRaysGenerator *gen, BaseRoad *road, BaseCarPlayer *player, BaseCarPlayer *ignore);
  int obstacleCount() const { return int(results.size()); }
  // The result of ray i, clamped to the rays there are; 0 when there are none.
  float getObstacleTime(int i) const { return resultOf(i, &ObstacleInfo::time); }
  float getObstacleMass(int i) const { return resultOf(i, &ObstacleInfo::mass); }
  float getObstacleAngle(int i) const { return resultOf(i, &ObstacleInfo::angle); }
  // The free ray nearest the angle (else the nearest one light enough), -1 when none.
  int getBestRay(float angle, float maxMass);

  static SQInteger construct(HSQUIRRELVM v);

  float steeringAngle = 0;
  float gasBrake = 0;
  float handbrakeState = 1;
  ObstacleMap obstacleMap;
  std::vector<ObstacleInfo> results;
  bool disabled = false;

private:
  friend class SqAutoWrapper; // its release hook deletes
  explicit AIController(HSQUIRRELVM v);
  ~AIController() override;
  float resultOf(int i, float ObstacleInfo::*field) const;

  SquirrelObject updateFn;
};

// Circular arcs whose bend grows with the square of the fan position and whose length with speed.
class RoseRaysGenerator final : public IObstacleRaysGenerator
{
public:
  RoseRaysGenerator(int rays_, int nodes_) : rays(rays_), nodes(nodes_) {}

  void init(const TMatrix &tm, const Point3 &velocity) override;
  void getRayNode(Point3 &out, float t, float x) override;
  float getAngle(float x) override { return k * k * x * (x < 0 ? -x : x); }
  float getLength(float x) override { return 1.5f * speed + 10.f - 15.f * (x < 0 ? -x : x); }
  int nRays() override { return rays; }
  int nNodes() override { return nodes; }
  Point3 getOrigin() override { return carTm.col[3]; }

  TMatrix carTm = TMatrix::IDENT;
  int rays, nodes;
  float wheelBase = 2.8f, lateralSpread = 0.78f, gripFactor = 15.f, gravity = 9.8f;
  float speed = 0, k = 0;
};

// The native part of a script ObstacleMapGenerator: the script's methods in the car's frame.
class ScriptRaysGenerator final : public IObstacleRaysGenerator, public ScriptLink
{
public:
  void init(const TMatrix &tm, const Point3 &velocity) override;
  void getRayNode(Point3 &out, float t, float x) override;
  float getAngle(float x) override { return number(getAngleFn, x); }
  float getLength(float x) override { return number(getLengthFn, x); }
  int nRays() override { return rays; }
  int nNodes() override { return nodes; }
  Point3 getOrigin() override { return carTm.col[3]; }

  static SQInteger construct(HSQUIRRELVM v);

private:
  friend class SqAutoWrapper; // its release hook deletes
  explicit ScriptRaysGenerator(HSQUIRRELVM v);
  ~ScriptRaysGenerator() override = default;
  float number(const SquirrelObject &hook, float x);

  int rays = 31, nodes = 10;
  SquirrelObject initFn, getRayNodeFn, getAngleFn, getLengthFn;
  TMatrix carTm = TMatrix::IDENT;
};

// ICarController must be registered (register_car_player_classes): IObstacleRaysGenerator,
// ObstacleMapGenerator and AIController.
void register_ai_script_api();
