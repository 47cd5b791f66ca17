// Obstacle spaces: the sources of obstacles an AI ray segment can hit (the static level, the stop
// points, the traffic, the players' cars) behind one interface, in one global registry that every
// space joins when it is made and leaves when it goes. Ray following and obstacle maps are not here.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>

class BaseRoad;
class SceneRayTracers;

class ObstacleSpace
{
public:
  ObstacleSpace();
  virtual ~ObstacleSpace();
  ObstacleSpace(const ObstacleSpace &) = delete;
  ObstacleSpace &operator=(const ObstacleSpace &) = delete;

  // The first obstacle along from -> from + direction * distance (direction of unit length); a space
  // may shorten distance to the hit. Null: nothing in the way.
  virtual void *traceObstacle(const Point3 &from, const Point3 &direction, BaseRoad *road, float &distance) = 0;
  virtual Point3 getObstacleVelocity(void *obstacle) = 0;
  virtual float getObstacleMass(void *obstacle) = 0;
  // Around one obstacle map's traces, in which nothing moves: a space may take its obstacles' shapes
  // once at the start.
  virtual void beginTraces() {}
  virtual void endTraces() {}
};

// Every live space in the order they were made; the static level's is first.
const Tab<ObstacleSpace *> &obstacle_spaces();

// The current level's static-scene tracers (the game scene's get_level_ray_tracers); null or a null
// result: no static scene.
extern SceneRayTracers *(*level_ray_tracers_hook)();
SceneRayTracers *current_level_ray_tracers();

// The static level: a ray given no road stops at the static scene.
class StaticWorldObstacles final : public ObstacleSpace
{
public:
  void *traceObstacle(const Point3 &from, const Point3 &direction, BaseRoad *road, float &distance) override;
  Point3 getObstacleVelocity(void *) override { return Point3(0, 0, 0); }
  float getObstacleMass(void *) override { return 1000000.f; }
};
