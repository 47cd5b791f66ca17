#include "roadGrid.h"
#include "roadMap.h"

void RoadGrid::build(const std::vector<std::unique_ptr<BaseRoad>> &roads)
{
  // An inverted rectangle (a road made by a script) holds no point.
  std::vector<GridRect> rects;
  rects.reserve(roads.size());
  for (const std::unique_ptr<BaseRoad> &r : roads)
    rects.push_back({r->minX, r->minZ, r->maxX, r->maxZ});
  grid.build(rects, 0);
  built = roads.size();
}
