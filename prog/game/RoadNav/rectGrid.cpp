/*
 * Sorts rectangles into the cells of a uniform grid and finds the cell of a point. The build first
 * measures the area covered by the usable rectangles, then picks a cell size and finally packs the
 * cells' lists into one array addressed by offsets. Rectangles that are not finite, or reach too
 * many cells, go to a separate list given for every point. Building and lookup share one cell
 * computation, so the origin, cell size and dimensions must be set before any rectangle is placed.
 */
#include "rectGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double max_cells = 1 << 20;
// A rectangle over more cells than this is given for every point: a few such rectangles cost less
// than listing them in most of the grid.
constexpr double max_cells_per_rect = 256;

// NaN fails these tests, and it also passes empty_rect as not empty, so a rectangle with a NaN
// side ends up in the wide list rather than being dropped.
bool finite_rect(const GridRect &r)
{
  return std::isfinite(r.minX) && std::isfinite(r.maxX) && std::isfinite(r.minZ) && std::isfinite(r.maxZ) &&
         r.maxX - r.minX < 1e30f && r.maxZ - r.minZ < 1e30f;
}
bool empty_rect(const GridRect &r) { return r.minX > r.maxX || r.minZ > r.maxZ; }
} // namespace

void RectGrid::build(const std::vector<GridRect> &rects, float size)
{
  *this = RectGrid();
  float maxX = 0, maxZ = 0;
  double extentSum = 0;
  int usable = 0;
  for (size_t i = 0; i < rects.size(); i++)
  {
    const GridRect &r = rects[i];
    if (empty_rect(r))
      continue;
    if (!finite_rect(r))
    {
      wide.push_back(int32_t(i));
      continue;
    }
    minX = usable ? std::min(minX, r.minX) : r.minX;
    minZ = usable ? std::min(minZ, r.minZ) : r.minZ;
    maxX = usable ? std::max(maxX, r.maxX) : r.maxX;
    maxZ = usable ? std::max(maxZ, r.maxZ) : r.maxZ;
    extentSum += std::max(r.maxX - r.minX, r.maxZ - r.minZ);
    usable++;
  }
  // Rectangles that are each finite can still lie too far apart to share a grid. All of them then
  // become wide, and columns stays 0 so that cellOf finds no cell.
  if (!usable || !(double(maxX) - minX < 1e30 && double(maxZ) - minZ < 1e30))
  {
    for (size_t i = 0; i < rects.size(); i++)
      if (!empty_rect(rects[i]) && finite_rect(rects[i]))
        wide.push_back(int32_t(i));
    std::sort(wide.begin(), wide.end());
    return;
  }
  // The mean is over each rectangle's longer side: 20 x 10 and 40 x 30 give cells of 30.
  cellSize = size > 0 ? size : float(std::clamp(extentSum / usable, 1.0, 1e30));
  // The extra cell holds points exactly on the far edge: an extent of 100 in cells of 50 needs 3,
  // as 100 / 50 is index 2.
  auto count = [&](double extent) { return std::floor(extent / cellSize) + 1; };
  // An area of 1e6 x 1e6 with cells of 100 doubles up to 1600, which leaves 626 x 626 cells.
  while (count(double(maxX) - minX) * count(double(maxZ) - minZ) > max_cells)
    cellSize *= 2;
  columns = int(count(double(maxX) - minX));
  rows = int(count(double(maxZ) - minZ));

  // Each rectangle's cell range, then the cells' lists in two passes: counts, then indices.
  struct Span
  {
    int32_t rect;
    int c0, c1, r0, r1;
  };
  std::vector<Span> spans;
  for (size_t i = 0; i < rects.size(); i++)
  {
    const GridRect &r = rects[i];
    if (empty_rect(r) || !finite_rect(r))
      continue;
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    cellOf(r.minX, r.minZ, c0, r0);
    cellOf(r.maxX, r.maxZ, c1, r1);
    // 16 x 16 cells are still listed, 17 x 16 are not.
    if (double(c1 - c0 + 1) * double(r1 - r0 + 1) > max_cells_per_rect)
      wide.push_back(int32_t(i));
    else
      spans.push_back({int32_t(i), c0, c1, r0, r1});
  }
  std::sort(wide.begin(), wide.end());
  // Counts are stored one place late so that the running sum turns them into start offsets: counts
  // 2, 0, 3 become 0, 2, 2, 5, and the last entry is the total.
  cellStart.assign(size_t(columns) * size_t(rows) + 1, 0);
  for (const Span &s : spans)
    for (int r = s.r0; r <= s.r1; r++)
      for (int c = s.c0; c <= s.c1; c++)
        cellStart[size_t(c) + size_t(r) * size_t(columns) + 1]++;
  for (size_t k = 1; k < cellStart.size(); k++)
    cellStart[k] += cellStart[k - 1];
  items.resize(size_t(cellStart.back()));
  // A copy of the starts serves as write positions, since cellStart itself must stay intact for
  // lookups.
  std::vector<int32_t> fill(cellStart.begin(), cellStart.end() - 1);
  for (const Span &s : spans)
    for (int r = s.r0; r <= s.r1; r++)
      for (int c = s.c0; c <= s.c1; c++)
        items[size_t(fill[size_t(c) + size_t(r) * size_t(columns)]++)] = s.rect;
}

bool RectGrid::cellOf(float x, float z, int &c, int &r, int margin) const
{
  // The same arithmetic for rectangles and points: a point within a rectangle lands in its cells.
  const double fc = std::floor((double(x) - minX) / cellSize), fr = std::floor((double(z) - minZ) / cellSize);
  // The range is tested on doubles before the conversion to int, which is undefined for values
  // that do not fit. The negated form also turns away NaN.
  if (columns <= 0 || !(fc >= -margin && fc < columns + margin && fr >= -margin && fr < rows + margin))
    return false;
  c = int(fc);
  r = int(fr);
  return true;
}
