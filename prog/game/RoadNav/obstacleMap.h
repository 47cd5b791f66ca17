// Obstacle maps: an AI car's fan of curved rays (polylines from a rays generator), each traced against
// the obstacle spaces and, when given a road, along the road map (leaving the roads is a wall), and
// their time-to-obstacle values smoothed over neighbouring rays. The generators themselves are the
// racer AI's.
#pragma once
#include <debugRender.h>
#include <math/mvu_math3d.h>
#include <vector>

class BaseRoad;

class IObstacleRaysGenerator
{
public:
  virtual ~IObstacleRaysGenerator() = default;
  virtual void init(const TMatrix &carTm, const Point3 &velocity) = 0;
  // The point at fraction t (0 start, 1 end) of the ray at fan position x.
  virtual void getRayNode(Point3 &out, float t, float x) = 0;
  virtual float getAngle(float x) = 0;
  virtual float getLength(float x) = 0;
  virtual int nRays() = 0;
  virtual int nNodes() = 0;
  virtual Point3 getOrigin() = 0;
};

struct ObstacleInfo
{
  float time, mass, angle;
};

struct ObstacleRay
{
  static constexpr float WALL_MASS = 1000000.f; // the ray left the roads

  std::vector<Point3> nodes;
  int hitNode = 0; // where the free part of the ray ends
  int nodeCount = 0;
  float x = 0, angle = 0, mass = 0, closingSpeed = 0, length = 0, speed = 0;

  float timeToObstacle(float ownSpeed);
};

class ObstacleMap final : public DebugRenderObject
{
public:
  ObstacleMap() : DebugRenderObject("ObstacleMap") {}

  // Rebuilds every ray; the generator has been given the car's matrix and velocity. An odd number of
  // rays always (a centre ray); ignore is an obstacle handle that is not an obstacle.
  void update(IObstacleRaysGenerator &gen, BaseRoad *road, void *ignore);
  void evaluate(float ownSpeed, std::vector<ObstacleInfo> &out);
  void render() override;

  std::vector<ObstacleRay> rays;

private:
  void trace(ObstacleRay &ray, IObstacleRaysGenerator &gen, BaseRoad *road, void *ignore);
};
