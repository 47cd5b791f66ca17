/*
 * Turns a fan of rays into smoothed times to obstacle. update sizes the fan and traces each ray,
 * leaving the nodes, hit node, mass and closing speed in it; evaluate reads those to fill one
 * result per ray and render draws them, so update has to come first. evaluate also stores the
 * speed in each ray, which render then reuses.
 */
#include "obstacleMap.h"
#include "obstacleSpace.h"
#include "roadMap.h"
#include <3d/mvu_debug3d.h>

// Compares the time to reach the obstacle with the time to drive the whole ray: negative means the
// obstacle comes first, and a ray that met nothing gives 0. At speed 10, with a length of 20 and
// 10 free before a standing obstacle, the result is 10 / 10 - 20 / 10 = -1.
float ObstacleRay::timeToObstacle(float s)
{
  speed = s;
  if (mass == 0)
    return 0;
  float free = 0;
  for (int k = 1; k < hitNode; k++)
    free += (nodes[size_t(k)] - nodes[size_t(k - 1)]).length();
  const float c = s - closingSpeed;
  if (c == 0)
    return (free - length) / length;
  if (s == 0)
    return free / closingSpeed;
  return free / c - length / s;
}

void ObstacleMap::update(IObstacleRaysGenerator &gen, BaseRoad *road, void *ignore)
{
  int count = gen.nRays();
  // An odd count gives a ray at x = 0: 10 becomes 11, whose index 5 is the centre, and zero or
  // less becomes 1.
  count = count < 0 ? 1 : count + (count % 2 == 0 ? 1 : 0);
  const int nodes = gen.nNodes();
  rays.resize(size_t(count));
  const int h = count / 2;
  for (int i = 0; i < count; i++)
  {
    ObstacleRay &ray = rays[size_t(i)];
    ray.nodeCount = nodes;
    ray.x = h ? float(i - h) / float(h) : 0.f;
    ray.nodes.clear();
    ray.nodes.reserve(size_t(nodes > 3 ? nodes : 3));
  }
  // Ends the spaces' traces however the rays' tracing ends (a script generator may fail).
  struct Traces
  {
    Traces()
    {
      for (ObstacleSpace *space : obstacle_spaces())
        space->beginTraces();
    }
    ~Traces()
    {
      for (ObstacleSpace *space : obstacle_spaces())
        space->endTraces();
    }
  } traces;
  for (ObstacleRay &ray : rays)
    trace(ray, gen, road, ignore);
}

void ObstacleMap::trace(ObstacleRay &ray, IObstacleRaysGenerator &gen, BaseRoad *road, void *ignore)
{
  ray.mass = 0;
  ray.closingSpeed = 0;
  ray.length = gen.getLength(ray.x);
  ray.angle = gen.getAngle(ray.x);
  ray.nodes.push_back(gen.getOrigin());
  ray.hitNode = 0;
  BaseRoad *current = road;
  bool hit = false;
  const int n = road ? ray.nodeCount : 3;
  const Tab<ObstacleSpace *> &spaces = obstacle_spaces();
  for (int i = 1; i < n; i++)
  {
    Point3 node;
    gen.getRayNode(node, float(i) / float(n - 1), ray.x);
    ray.nodes.push_back(node);
    const Point3 &prev = ray.nodes[size_t(i - 1)];
    // Follows the loop until something is hit; afterwards only the road check goes on along the
    // remaining nodes.
    if (!hit)
      ray.hitNode = i;
    if (current)
    {
      BaseRoad *next = current->crossedBorder(prev, node);
      if (next != current)
      {
        if (!next || !next->inside(node))
        {
          ray.mass = ObstacleRay::WALL_MASS;
          return;
        }
        current = next;
      }
    }
    if (hit)
      continue;
    float d = (node - prev).length();
    if (d <= 0)
      continue; // coincident nodes: no direction to test along
    const Point3 dir = (node - prev) * (1.f / d);
    for (int k = 0; k < spaces.size(); k++)
    {
      ObstacleSpace *space = spaces[k];
      void *w = space->traceObstacle(prev, dir, current, d);
      if (!w || w == ignore)
        continue;
      ray.mass = space->getObstacleMass(w);
      ray.closingSpeed = space->getObstacleVelocity(w) * dir;
      ray.nodes[size_t(i)] = prev + dir * d;
      hit = true;
      break;
    }
  }
}

void ObstacleMap::evaluate(float speed, std::vector<ObstacleInfo> &out)
{
  const float s = speed > 0 ? speed : 0;
  const int count = int(rays.size());
  // The window widens with speed: 31 rays at 50 give 6, so h is 3 and neighbours one and two away
  // weigh 2/3 and 1/3. A window of 3 leaves h at 1, which means no smoothing.
  int w = int(float(count) * s / 250.f);
  w = w < count ? w : count;
  if (w <= 3)
    w = 3;
  const int h = w / 2;
  out.clear();
  for (int i = 0; i < count; i++)
  {
    ObstacleRay &ray = rays[size_t(i)];
    float sumTime = ray.timeToObstacle(s), sumMass = ray.mass, weight = 1;
    for (int k = 1; k < h; k++)
    {
      const float wk = float(h - k) / float(h);
      // Past the fan's ends the end ray is counted again, so the total weight is the same for
      // every ray.
      ObstacleRay &a = rays[size_t(i - k > 0 ? i - k : 0)];
      ObstacleRay &b = rays[size_t(i + k < count - 1 ? i + k : count - 1)];
      sumTime += (a.timeToObstacle(s) + b.timeToObstacle(s)) * wk;
      sumMass += (a.mass + b.mass) * wk;
      weight += 2 * wk;
    }
    out.push_back(ObstacleInfo{sumTime / weight, sumMass / weight, ray.angle});
  }
}

void ObstacleMap::render()
{
  for (ObstacleRay &ray : rays)
  {
    const E3DCOLOR color(ray.timeToObstacle(ray.speed) >= 0 ? 0xFF00FF00 : 0xFFFF00FF);
    for (int k = 1; k < ray.hitNode; k++)
      draw_cached_debug_line(ray.nodes[size_t(k - 1)], ray.nodes[size_t(k)], color);
  }
}
