// Checks of an "RTdump" image before it is used in place: every array, record and child offset
// inside the image, face indices inside their arrays, every node reached once (so walks end).
#include "rayTracer_local.h"

#include <debug/mvu_fatal.h>

#include <vector>

namespace rtdump
{
namespace
{
class ImageChecker
{
public:
  ImageChecker(const uint8_t *image, int size) : image(image), size(size), reached((size_t(size) + 63) / 64) {}

  ImageLayout run()
  {
    if (size < HEADER_SIZE)
      fail("image header");
    for (int a = 0; a < 3; a++)
    {
      const float s = f32_at(image, HDR_CELL_SIZE + 4 * a);
      if (!(s > 0 && s <= 3.4028235e38f))
        fail("cell size");
    }
    const int vertCount = count(HDR_VERT_COUNT);
    const int faceCount = count(HDR_FACE_COUNT);
    const int refCount = count(HDR_FACE_REF_COUNT);
    array(HDR_VERTS, vertCount, VERTEX_SIZE);
    const uint32_t faceVertsOfs = array(HDR_FACE_VERTS, faceCount, FACE_VERTS_SIZE);
    array(HDR_FACE_RECORDS, faceCount, FACE_RECORD_SIZE);
    refsOfs = array(HDR_FACE_REFS, refCount, 4);
    refsEnd = refsOfs + 4u * uint32_t(refCount);
    for (int i = 0; i < 3 * faceCount; i++)
      if (uint32_t(i32_at(image, faceVertsOfs + 4 * i)) >= uint32_t(vertCount))
        fail("face vertex index");
    for (int i = 0; i < refCount; i++)
      if ((uint32_t(i32_at(image, refsOfs + 4 * i)) & REF_FACE_MASK) >= uint32_t(faceCount))
        fail("face index of a face reference");

    gridOfs = array(HDR_GRID, 1, GRID_HEADER_SIZE);
    const int cellCount = i32_at(image, gridOfs + 4);
    const int levels = i32_at(image, gridOfs + 8);
    const int span = i32_at(image, gridOfs + 12);
    if (cellCount < 0)
      fail("cell record count");
    if (levels < 1 || levels > 30 || span != 1 << levels)
      fail("grid levels");
    if (!cellCount)
      return layout;
    checkCellRange();
    const uint32_t cells = gridRecord(i32_at(image, gridOfs), int64_t(cellCount) * CELL_RECORD_SIZE);
    for (int i = 0; i < cellCount; i++)
      for (int oct = 0; oct < 8; oct++)
        pending.push_back({i32_at(image, gridOfs + cells + CELL_RECORD_SIZE * i + 4 * oct), span / 2, 1});
    walk();
    return layout;
  }

private:
  struct Pending
  {
    int32_t ofs; // grid offset, 0 = empty
    int span;    // span of the child; 1 = a sphere-tree root
    int depth;   // sphere-tree nodes above it, plus one
  };
  const uint8_t *image;
  const int size;
  std::vector<uint64_t> reached; // node starts, one bit per image byte
  std::vector<Pending> pending;
  uint32_t refsOfs = 0, refsEnd = 0, gridOfs = 0;
  ImageLayout layout;

  [[noreturn]] void fail(const char *what)
  {
    set_fatal_location(MVU_SOURCE_UNIT, __LINE__);
    fatal_error("exception: IGenLoad::LoadException(\"bad RTdump image: %s\",cb.tell())", what);
  }

  // Cells hold faces, so their range lies within the cells of the faces' box; queries walk no
  // farther than that.
  void checkCellRange()
  {
    for (int a = 0; a < 3; a++)
    {
      const float size = f32_at(image, HDR_CELL_SIZE + 4 * a);
      const int lo = i32_at(image, HDR_CELL_LO + 4 * a), hi = i32_at(image, HDR_CELL_HI + 4 * a);
      const int64_t boxLo = cell_of(f32_at(image, HDR_BOX_MIN + 4 * a), size), boxHi = cell_of(f32_at(image, HDR_BOX_MAX + 4 * a), size);
      if (lo > hi || lo < boxLo - 1 || hi > boxHi + 1)
        fail("cell range outside the box");
    }
  }

  int count(int field)
  {
    const int n = i32_at(image, field);
    if (n < 0)
      fail("negative count");
    return n;
  }

  // An image offset of n records of the size, 4-aligned and inside the image.
  uint32_t array(int field, int64_t n, int record_size)
  {
    const int64_t ofs = i32_at(image, field);
    if (ofs < 0 || ofs % 4 || ofs + n * record_size > size)
      fail("array outside the image");
    return uint32_t(ofs);
  }

  // A grid offset of the given byte count: the image offset of the record.
  uint32_t gridRecord(int32_t ofs, int64_t bytes)
  {
    const int64_t at = int64_t(gridOfs) + ofs;
    if (ofs <= 0 || ofs % 4 || at + bytes > size)
      fail("grid record outside the image");
    return uint32_t(ofs);
  }

  // Each node is reached from one parent only: a shared node or a loop is bad data.
  void reach(uint32_t ofs)
  {
    const uint32_t at = gridOfs + ofs;
    uint64_t &word = reached[at / 64];
    const uint64_t bit = uint64_t(1) << (at % 64);
    if (word & bit)
      fail("grid node reached twice");
    word |= bit;
  }

  void walk()
  {
    while (!pending.empty())
    {
      const Pending p = pending.back();
      pending.pop_back();
      if (!p.ofs)
        continue;
      if (p.span > 1)
      {
        const uint32_t node = gridRecord(p.ofs, OCTREE_NODE_SIZE);
        reach(node);
        for (int oct = 0; oct < 8; oct++)
          pending.push_back({i32_at(grid(), node + 4 * oct), p.span / 2, 1});
        continue;
      }
      const uint32_t node = gridRecord(p.ofs, SPHERE_NODE_SIZE);
      reach(node);
      if (p.depth > layout.maxTreeDepth)
        layout.maxTreeDepth = p.depth;
      const int32_t left = i32_at(grid(), node + NODE_LEFT);
      if (left)
      {
        const int32_t right = i32_at(grid(), node + NODE_RIGHT);
        if (!right)
          fail("sphere node without a right child");
        pending.push_back({right, 1, p.depth + 1});
        pending.push_back({left, 1, p.depth + 1});
        continue;
      }
      gridRecord(p.ofs, SPHERE_LEAF_SIZE);
      const int64_t first = i32_at(grid(), node + LEAF_FIRST), end = i32_at(grid(), node + LEAF_END);
      if (first < refsOfs || end > refsEnd || first > end || (first - refsOfs) % 4 || (end - first) % 4)
        fail("leaf face references outside their array");
    }
  }

  const uint8_t *grid() const { return image + gridOfs; }
};
} // namespace

ImageLayout check_image(const uint8_t *image, int size) { return ImageChecker(image, size).run(); }
} // namespace rtdump
