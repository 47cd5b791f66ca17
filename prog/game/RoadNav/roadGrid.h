// The roads' x/z rectangles in a RectGrid: the roads a point may be on are those listed in its
// cell, so looking a point up costs the few roads around it rather than all of them.
#pragma once
#include "rectGrid.h"

#include <memory>
#include <vector>

class BaseRoad;

class RoadGrid
{
public:
  void build(const std::vector<std::unique_ptr<BaseRoad>> &roads);
  // Calls f(index) for every road that may hold (x, z): each at most once, in no particular order.
  template <class F>
  void forEachAt(float x, float z, F &&f) const
  {
    grid.forEachAt(x, z, f);
  }
  // The number of roads the grid was built over.
  size_t roadCount() const { return built; }

private:
  RectGrid grid;
  size_t built = 0;
};
