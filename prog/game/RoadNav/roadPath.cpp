// The path search: a cost wave from the end road over the road graph, then a greedy descent from the
// start road along falling costs.
#include "roadMap.h"

namespace
{
constexpr float UNREACHED = 1.7014117e38f;
constexpr int WAVES_AFTER_FOUND = 4;

float distance(const Point3 &a, const Point3 &b) { return (a - b).length(); }

// The one open road of an entry border.
BaseRoad *entry_road(const RoadBorder *b)
{
  if (!b)
    return nullptr;
  BaseRoad *r = b->road1 ? b->road1 : b->road2;
  return r && !r->blocked ? r : nullptr;
}
} // namespace

bool RoadMap::findPath(const Point3 &from, BaseRoad *fromRoad, const Point3 &to, BaseRoad *toRoad)
{
  pathBorders.clear();
  if (!fromRoad)
  {
    RoadBorder *b = nearestRoadBorder(from);
    fromRoad = entry_road(b);
    if (b)
      pathBorders.push_back(b);
  }
  RoadBorder *endBorder = nullptr;
  if (!toRoad)
  {
    endBorder = nearestRoadBorder(to);
    toRoad = entry_road(endBorder);
  }
  if (!fromRoad || !toRoad)
    return false;
  if (fromRoad == toRoad)
    return true;

  for (const std::unique_ptr<BaseRoad> &r : roads)
    r->cost = UNREACHED;
  toRoad->cost = 0;
  std::vector<BaseRoad *> open;
  for (RoadBorder *b : toRoad->borders)
    if (BaseRoad *r = b->getNextRoad(toRoad))
    {
      open.push_back(r);
      r->cost = distance(to, b->getPos());
    }

  bool found = false;
  int wavesFound = 0;
  size_t head = 0; // the processed waves stay in front of head instead of being moved out
  while (head < open.size() && wavesFound <= WAVES_AFTER_FOUND)
  {
    const size_t waveEnd = open.size();
    for (; head < waveEnd; head++)
    {
      BaseRoad *h = open[head];
      if (h == fromRoad)
      {
        found = true;
        continue;
      }
      const float candidate = h->cost + h->length;
      for (RoadBorder *b : h->borders)
        if (BaseRoad *m = b->getNextRoad(h); m && m->cost > candidate)
        {
          m->cost = candidate;
          open.push_back(m);
        }
    }
    if (found)
      wavesFound++;
  }
  if (!found)
    return false;

  // Each step goes to a road of lower cost while lengths are positive; other data is bounded by the
  // number of roads and then gives no route.
  BaseRoad *current = fromRoad;
  for (size_t steps = 0; current->cost != 0; steps++)
  {
    if (steps > roads.size())
      return false;
    RoadBorder *bestBorder = nullptr;
    float best = 0;
    for (RoadBorder *b : current->borders)
      if (BaseRoad *r = b->getNextRoad(current))
      {
        const float value = r->cost + (steps == 0 ? distance(from, b->getPos()) : 0.f);
        if (!bestBorder || value < best)
        {
          bestBorder = b;
          best = value;
        }
      }
    if (!bestBorder)
      break;
    pathBorders.push_back(bestBorder);
    current = bestBorder->getNextRoad(current);
  }
  if (endBorder)
    pathBorders.push_back(endBorder);
  return true;
}
