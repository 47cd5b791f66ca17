// A uniform grid over x/z rectangles: each cell lists the rectangles that reach it, so a lookup
// costs the few rectangles around a point rather than all of them. Rectangles that are no sensible
// area, or span a large part of the grid, are kept apart and always given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct GridRect
{
  float minX, minZ, maxX, maxZ; // inverted: holds nothing, in no cell
};

class RectGrid
{
public:
  // cellSize: the cells' side (doubled while the grid would be too large); 0 takes the rectangles'
  // mean extent, at least 1.
  void build(const std::vector<GridRect> &rects, float cellSize);
  // Calls f(index) for every rectangle that may hold (x, z): each at most once, in no particular order.
  template <class F>
  void forEachAt(float x, float z, F &&f) const
  {
    for (int32_t i : wide)
      f(i);
    int c, r;
    if (cellOf(x, z, c, r))
      forEachIn(c, r, f);
  }
  // Calls f(index) for the rectangles of the 3 x 3 cells around the cell of (x, z), which may lie one
  // off the grid: a rectangle reaching more of those cells comes once for each.
  template <class F>
  void forEachAround(float x, float z, F &&f) const
  {
    for (int32_t i : wide)
      f(i);
    int c, r;
    if (!cellOf(x, z, c, r, 1))
      return;
    for (int rr = r - 1; rr <= r + 1; rr++)
      for (int cc = c - 1; cc <= c + 1; cc++)
        if (rr >= 0 && cc >= 0 && rr < rows && cc < columns)
          forEachIn(cc, rr, f);
  }

  float minX = 0, minZ = 0, cellSize = 1;
  int columns = 0, rows = 0;

private:
  // margin: cells beyond the grid's edges that still count.
  bool cellOf(float x, float z, int &c, int &r, int margin = 0) const;
  template <class F>
  void forEachIn(int c, int r, F &f) const
  {
    const size_t cell = size_t(c) + size_t(r) * size_t(columns);
    for (int32_t k = cellStart[cell]; k < cellStart[cell + 1]; k++)
      f(items[size_t(k)]);
  }
  std::vector<int32_t> cellStart; // columns * rows + 1 offsets into items
  std::vector<int32_t> items;     // rectangle indices, cell by cell
  std::vector<int32_t> wide;      // rectangles given for every point
};
