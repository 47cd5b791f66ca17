// Shared by the tracer's loader and queries: typed reads of the image, the cell-index conversion
// and the record layout of the grid.
#pragma once
#include <scene/mvu_rtDumpFormat.h>
#include <scene/mvu_staticSceneRayTracer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rtdump
{
// Offsets are checked at load to be 4-aligned and inside the image.
inline int32_t i32_at(const uint8_t *base, uint32_t ofs) { return *reinterpret_cast<const int32_t *>(base + ofs); }
inline float f32_at(const uint8_t *base, uint32_t ofs) { return *reinterpret_cast<const float *>(base + ofs); }
inline Point3 p3_at(const uint8_t *base, uint32_t ofs) { return *reinterpret_cast<const Point3 *>(base + ofs); }

// Cell index of a coordinate, kept far from the int range so that neighbours and stop values never
// overflow whatever the data or the query.
inline int cell_of(float p, float size)
{
  double c = std::floor(double(p / size));
  constexpr double LIMIT = 1 << 30;
  if (!(c > -LIMIT))
    return -(1 << 30);
  if (!(c < LIMIT))
    return 1 << 30;
  return int(c);
}

// What the checks of an image found out that queries rely on.
struct ImageLayout
{
  int maxTreeDepth = 0; // nodes on the longest root-to-leaf path of any sphere tree
};

// Fatal load error for an image whose offsets, counts or face indices leave it.
ImageLayout check_image(const uint8_t *image, int size);

// Sphere-node fields (grid offsets).
enum SphereNodeField : uint32_t
{
  NODE_CENTER = 0,
  NODE_RADIUS2 = 12,
  NODE_LEFT = 16,
  NODE_RIGHT = 20,
  LEAF_FIRST = 20,
  LEAF_END = 24,
};
inline constexpr uint32_t CELL_KEY = 32; // in a cell record, after the 8 children
} // namespace rtdump

inline bool StaticSceneRayTracer::markVisited(int face)
{
  uint32_t &word = visit.words[face >> 5];
  const uint32_t bit = 1u << (face & 31);
  if (word & bit)
    return false;
  if (!word)
  {
    if (touchedCount < TOUCHED_WORDS)
      touchedWords[touchedCount] = face >> 5;
    touchedCount++;
  }
  word |= bit;
  visitedLo = std::min(visitedLo, face);
  visitedHi = std::max(visitedHi, face);
  return true;
}
