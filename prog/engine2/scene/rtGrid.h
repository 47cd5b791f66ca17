// The cell lookup shared by every query: block record, then the octree down to the cell's slot.
#pragma once
#include "rayTracer_local.h"

#include <algorithm>

// The block of the last lookup, and the octree path to its cell: neighbouring cells mostly share the
// block and all but the last steps of the path.
struct StaticSceneRayTracer::BlockCache
{
  int key[3] = {0, 0, 0};
  const uint8_t *record = nullptr;
  bool valid = false;
  int local[3] = {0, 0, 0};     // the last cell within the block
  int pathLength = 0;           // 0: no path yet
  const uint8_t *path[32];      // the node that step k chose from (the first pathLength)
  SlotResult result = {0, 0};
};

__attribute__((always_inline)) inline StaticSceneRayTracer::SlotResult StaticSceneRayTracer::findCellSlot(const int cell[3],
  BlockCache &cache) const
{
  using namespace rtdump;
  const int mask = blockSpan - 1;
  const int key[3] = {cell[0] & ~mask, cell[1] & ~mask, cell[2] & ~mask};
  if (!cache.valid || key[0] != cache.key[0] || key[1] != cache.key[1] || key[2] != cache.key[2])
  {
    cache.valid = true;
    cache.record = nullptr;
    cache.pathLength = 0;
    for (int i = 0; i < 3; i++)
      cache.key[i] = key[i];
    for (int i = 0; i < cellRecordCount; i++)
    {
      const uint8_t *r = cellRecords + CELL_RECORD_SIZE * i;
      if (i32_at(r, CELL_KEY) == key[0] && i32_at(r, CELL_KEY + 4) == key[1] && i32_at(r, CELL_KEY + 8) == key[2])
      {
        cache.record = r;
        break;
      }
    }
  }
  if (!cache.record)
    return {0, levels - 1};
  const int l[3] = {cell[0] & mask, cell[1] & mask, cell[2] & mask};
  int k = 0;
  const uint8_t *node = cache.record;
  if (cache.pathLength)
  {
    const unsigned diff = unsigned((l[0] ^ cache.local[0]) | (l[1] ^ cache.local[1]) | (l[2] ^ cache.local[2]));
    if (!diff)
      return cache.result;
    // Steps above the highest differing bit choose as before.
    const int first = __builtin_ctz(unsigned(blockSpan)) - 1 - (31 - __builtin_clz(diff));
    if (first >= cache.pathLength)
      return cache.result;
    k = first;
    node = cache.path[k];
  }
  for (int i = 0; i < 3; i++)
    cache.local[i] = l[i];
  for (int s = (blockSpan >> 1) >> k;; s >>= 1, k++)
  {
    cache.path[k] = node;
    const int oct = octant((l[0] & s) != 0, (l[1] & s) != 0, (l[2] & s) != 0);
    const uint32_t child = uint32_t(i32_at(node, 4 * oct));
    if (s == 1 || !child)
    {
      cache.pathLength = k + 1;
      cache.result = s == 1 ? SlotResult{child, 0} : SlotResult{0, __builtin_ctz(unsigned(s))};
      return cache.result;
    }
    node = grid + child;
  }
}

// Every unvisited face reference of the cells the box covers (z, y, x order; whole trees, left
// first), each face once; visit_ref gets the reference.
template <class Visit>
void StaticSceneRayTracer::walkBoxCells(const BBox3 &query, Visit &&visit_ref)
{
  using namespace rtdump;
  beginQuery();
  if (!cellRecordCount)
    return;
  int lo[3], hi[3];
  for (int a = 0; a < 3; a++)
  {
    lo[a] = std::max(cell_of(query.lim[0][a], cellSize[a]), (&cellLo.x)[a]);
    hi[a] = std::min(cell_of(query.lim[1][a], cellSize[a]), (&cellHi.x)[a]);
  }
  BlockCache cache;
  uint32_t *stack = nodeStack.begin();
  int cell[3];
  for (cell[2] = lo[2]; cell[2] <= hi[2]; cell[2]++)
    for (cell[1] = lo[1]; cell[1] <= hi[1]; cell[1]++)
      for (cell[0] = lo[0]; cell[0] <= hi[0]; cell[0]++)
      {
        const SlotResult slot = findCellSlot(cell, cache);
        if (!slot.root)
          continue;
        int n = 0;
        stack[n++] = slot.root;
        while (n)
        {
          const uint8_t *node = grid + stack[--n];
          if (const uint32_t left = uint32_t(i32_at(node, NODE_LEFT)))
          {
            stack[n++] = uint32_t(i32_at(node, NODE_RIGHT));
            stack[n++] = left;
            continue;
          }
          const uint32_t end = uint32_t(i32_at(node, LEAF_END));
          for (uint32_t ofs = uint32_t(i32_at(node, LEAF_FIRST)); ofs < end; ofs += 4)
          {
            const uint32_t ref = *reinterpret_cast<const uint32_t *>(image + ofs);
            if (markVisited(int(ref & REF_FACE_MASK)))
              visit_ref(ref);
          }
        }
      }
}
