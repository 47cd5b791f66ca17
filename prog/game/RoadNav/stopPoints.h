// The level's stop points: places where AI cars must stop (a ray given no road stops within 0.5 m
// of one), read from the level's block in config/scenesSettings.blk. The road map owns one.
#pragma once
#include "obstacleSpace.h"
#include <debugRender.h>

class DataBlock;

class StopPoints final : public ObstacleSpace, public DebugRenderObject
{
public:
  StopPoints() : DebugRenderObject("StopPoints") {}

  // The parameters of the block's first child "stopPoints", one point each (another type: the origin);
  // without that child the list stays.
  void load(const DataBlock &blk);
  void addStopPoint(const Point3 &p) { points.append(p); }

  // The obstacle is the stop point hit; distance is left as it is.
  void *traceObstacle(const Point3 &from, const Point3 &direction, BaseRoad *road, float &distance) override;
  Point3 getObstacleVelocity(void *) override { return Point3(0, 0, 0); }
  float getObstacleMass(void *) override { return 1000000.f; }
  void render() override;

  Tab<Point3> points;
};
