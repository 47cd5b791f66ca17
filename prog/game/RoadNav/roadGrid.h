// A uniform grid over the roads' x/z rectangles: the roads a point may be on are those listed in its
// cell, so looking a point up costs the few roads around it rather than all of them. Roads whose
// rectangle is no sensible area, or spans a large part of the grid, are kept apart and always asked.
#pragma once
#include <cstdint>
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
    for (int32_t i : wide)
      f(i);
    int c, r;
    if (!cellOf(x, z, c, r))
      return;
    const size_t cell = size_t(c) + size_t(r) * size_t(columns);
    for (int32_t k = cellStart[cell]; k < cellStart[cell + 1]; k++)
      f(items[size_t(k)]);
  }
  // The number of roads the grid was built over.
  size_t roadCount() const { return built; }

  float minX = 0, minZ = 0, cellSize = 1;
  int columns = 0, rows = 0;

private:
  bool cellOf(float x, float z, int &c, int &r) const;
  std::vector<int32_t> cellStart; // columns * rows + 1 offsets into items
  std::vector<int32_t> items;     // road indices, cell by cell
  std::vector<int32_t> wide;      // roads asked for every point
  size_t built = 0;
};
