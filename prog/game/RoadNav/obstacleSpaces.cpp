/*
 * Keeps the registry that obstacle spaces join in their constructor and leave in their destructor,
 * and holds the static level's space. An obstacle map walks the registry for a ray segment and
 * takes the first hit reported.
 */
#include "obstacleSpace.h"
#include <debug/mvu_fatal.h>
#include <scene/mvu_sceneRayTracers.h>

namespace
{
Tab<ObstacleSpace *> &registry()
{
  static Tab<ObstacleSpace *> spaces; // built on first use: the static space registers at start-up
  return spaces;
}
} // namespace

SceneRayTracers *(*level_ray_tracers_hook)() = nullptr;

SceneRayTracers *current_level_ray_tracers() { return level_ray_tracers_hook ? level_ray_tracers_hook() : nullptr; }

const Tab<ObstacleSpace *> &obstacle_spaces() { return registry(); }

ObstacleSpace::ObstacleSpace() { registry().append(this); }

ObstacleSpace::~ObstacleSpace()
{
  Tab<ObstacleSpace *> &spaces = registry();
  for (int i = 0; i < spaces.size(); i++)
    if (spaces[i] == this)
    {
      spaces.erase(i);
      return;
    }
  set_fatal_location("RoadNav/ObstacleMaps", __LINE__);
  fatal_error("can't unregister obstacle space %p!", static_cast<void *>(this));
}

// Only rays without a road are traced here; with one, the border check in ObstacleMap::trace ends
// the ray. The handle is the space itself, since the static level has one mass and no velocity.
void *StaticWorldObstacles::traceObstacle(const Point3 &from, const Point3 &direction, BaseRoad *road, float &distance)
{
  SceneRayTracers *tracers = road ? nullptr : current_level_ray_tracers();
  if (!tracers || !tracers->traceRay(from, direction, distance))
    return nullptr;
  return this;
}

namespace
{
StaticWorldObstacles static_world_obstacles; // always the first space
} // namespace
