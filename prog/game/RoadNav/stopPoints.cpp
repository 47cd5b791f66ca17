/*
 * Treats the level's stop points as obstacles: load replaces the list, traceObstacle tests rays
 * without a road against it, and render draws the points.
 */
#include "stopPoints.h"
#include <3d/mvu_debug3d.h>
#include <dataBlock/mvu_dataBlock.h>

void StopPoints::load(const DataBlock &blk)
{
  const DataBlock *src = blk.getBlockByName("stopPoints");
  if (!src)
    return;
  points.clear();
  for (int i = 0; i < src->paramCount(); i++)
    points.append(src->getPoint3(i));
}

void *StopPoints::traceObstacle(const Point3 &from, const Point3 &direction, BaseRoad *road, float &distance)
{
  if (road || distance <= 0)
    return nullptr;
  const Point3 to = from + direction * distance;
  // The first match in list order wins, even if another point lies nearer to the start.
  for (int i = 0; i < points.size(); i++)
    if (distance_to_segment(from, to, points[i]) < 0.5f)
      return &points[i];
  return nullptr;
}

void StopPoints::render()
{
  for (int i = 0; i < points.size(); i++)
    draw_cached_debug_sphere(points[i], 0.5f, E3DCOLOR(0xFFFF0000), 24);
}
