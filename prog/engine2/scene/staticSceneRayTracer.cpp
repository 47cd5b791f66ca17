// The tracer's life: loading and checking the image, the header copy, the rays' tree and the per-face
// visit bits.
#include "rayTracer_local.h"

#include <debug/mvu_fatal.h>
#include <ioSys/mvu_genIo.h>

#include <algorithm>
#include <cstring>
#include <utility>

using namespace rtdump;

void CapsuleQuery::set(const Point3 &from, const Point3 &to, float r)
{
  start = from;
  end = to;
  delta = to - from;
  length = delta.length();
  // A segment of zero length skips the division.
  dir = length > 0 ? delta * (1 / length) : Point3();
  radius = r;
  radius2 = r * r;
  box.setEmpty();
  box += from;
  box += to;
  // Growing the box by the radius makes it bound the whole capsule: (0, 0, 0) to (10, 0, 0) with r
  // = 2 gives (-2, -2, -2) to (12, 2, 2).
  box.lim[0] = box.lim[0] - Point3(r, r, r);
  box.lim[1] = box.lim[1] + Point3(r, r, r);
}

StaticSceneRayTracer::StaticSceneRayTracer() : nodeStack(data_allocator)
{
  // The allocator is remembered because visit.words must go back to the one it came from, even if
  // data_allocator changes later.
  visit.allocator = data_allocator ? data_allocator : main_allocator;
}

StaticSceneRayTracer::~StaticSceneRayTracer()
{
  freeImage();
  visit.allocator->free(visit.words);
}

// The pointers reset here lead into the image, so they must be cleared together with it. The visit
// bits have their own block and stay for the next load.
void StaticSceneRayTracer::freeImage()
{
  default_allocator->free(image);
  image = nullptr;
  rayTriangles = {};
  rayLines = {};
  rayStack = {};
  box.setEmpty();
  sphere = BSphere3();
  // The cell range is left inverted, lowest above highest, so that it holds no cell.
  cellLo = {2147483647, 2147483647, 2147483647};
  cellHi = {-2147483647 - 1, -2147483647 - 1, -2147483647 - 1};
  verts = nullptr;
  faceVerts = nullptr;
  faceRecords = nullptr;
  faceRefs = nullptr;
  grid = cellRecords = nullptr;
  vertCount = faceCount = faceRefCount = cellRecordCount = levels = blockSpan = 0;
}

namespace
{
// Owns a block being read until it is handed over, also when the stream's fatal error unwinds.
struct ImageBlock
{
  uint8_t *bytes = nullptr;
  ~ImageBlock() { default_allocator->free(bytes); }
  uint8_t *release() { return std::exchange(bytes, nullptr); }
};
} // namespace

bool StaticSceneRayTracer::loadDump(IGenLoad &cb)
{
  // The old image goes before the new header is read, so a wrong magic or version returns false
  // with the tracer empty.
  freeImage();
  char magic[sizeof(MAGIC)];
  cb.read(magic, sizeof(magic));
  const uint16_t version = cb.readUInt16();
  if (memcmp(magic, MAGIC, sizeof(MAGIC)) != 0 || version != VERSION)
    return false;
  const int size = cb.readInt();
  if (size < 0)
  {
    set_fatal_location(MVU_SOURCE_UNIT, __LINE__);
    fatal_error("exception: IGenLoad::LoadException(\"bad RTdump image: negative size\",cb.tell())");
  }
  ImageBlock block;
  if (!read_in_pieces(cb, size, default_allocator, block.bytes))
  {
    set_fatal_location(MVU_SOURCE_UNIT, __LINE__);
    fatal_error("not enough memory for an RTdump image of %d bytes", size);
  }
  // The offsets and counts read below are used without further tests, so this check has to come
  // before them.
  const ImageLayout layout = check_image(block.bytes, size);
  nodeStack.count = 0;
  // Room for the deepest path, maxTreeDepth + 1 entries, is made at load time. The block still
  // owns the bytes here, so an error that throws frees them.
  if (nodeStack.insert(0, nullptr, layout.maxTreeDepth + 1) < 0)
  {
    set_fatal_location(MVU_SOURCE_UNIT, __LINE__);
    fatal_error("not enough memory for an RTdump image of %d bytes", size);
  }
  // From here on freeImage is what releases the bytes.
  image = block.release();

  box.lim[0] = p3_at(image, HDR_BOX_MIN);
  box.lim[1] = p3_at(image, HDR_BOX_MAX);
  sphere.c = p3_at(image, HDR_SPHERE_CENTER);
  sphere.r = f32_at(image, HDR_SPHERE_RADIUS);
  sphere.r2 = f32_at(image, HDR_SPHERE_RADIUS2);
  cellSize = p3_at(image, HDR_CELL_SIZE);
  cellLo = {i32_at(image, HDR_CELL_LO), i32_at(image, HDR_CELL_LO + 4), i32_at(image, HDR_CELL_LO + 8)};
  cellHi = {i32_at(image, HDR_CELL_HI), i32_at(image, HDR_CELL_HI + 4), i32_at(image, HDR_CELL_HI + 8)};
  verts = reinterpret_cast<const Point3 *>(image + i32_at(image, HDR_VERTS));
  vertCount = i32_at(image, HDR_VERT_COUNT);
  faceVerts = reinterpret_cast<const int32_t *>(image + i32_at(image, HDR_FACE_VERTS));
  faceCount = i32_at(image, HDR_FACE_COUNT);
  faceRecords = reinterpret_cast<const RtFaceRecord *>(image + i32_at(image, HDR_FACE_RECORDS));
  faceRefs = reinterpret_cast<uint32_t *>(image + i32_at(image, HDR_FACE_REFS));
  faceRefCount = i32_at(image, HDR_FACE_REF_COUNT);
  grid = image + i32_at(image, HDR_GRID);
  cellRecordCount = i32_at(grid, 4);
  // The grid's offsets count from the grid, not from the image. With no records the pointer is
  // just set to the grid.
  cellRecords = cellRecordCount ? grid + i32_at(grid, 0) : grid;
  levels = i32_at(grid, 8);
  blockSpan = i32_at(grid, 12);
  buildRayTree();
  resizeVisitBits(faceCount);
  return true;
}

bool StaticSceneRayTracer::loadDumpBlock(IGenLoad &cb)
{
  cb.beginBlock();
  const bool ok = loadDump(cb);
  // Reached also when loadDump returns false, so the block that was begun is closed either way.
  cb.endBlock();
  return ok;
}

void StaticSceneRayTracer::resizeVisitBits(int bits)
{
  // Rounded up to whole words: 32 faces take one, 33 take two.
  const int words = (bits + 31) / 32;
  if (words <= visit.capacityWords)
    beginQuery();
  else
  {
    // The old bits need not survive, so the block is freed before the larger one is allocated, and
    // all of the new one is zeroed.
    visit.allocator->free(visit.words);
    visit.words = static_cast<uint32_t *>(visit.allocator->alloc(size_t(words) * 4));
    // The capacity comes from the size the allocator really gave, so later small growth can reuse
    // the block.
    visit.capacityWords = int(visit.allocator->getSize(visit.words) / 4);
    memset(visit.words, 0, size_t(visit.capacityWords) * 4);
  }
  visit.bitCount = bits;
  visitedLo = bits;
  visitedHi = -1;
  touchedCount = 0;
}

// Clears only what the last query marked. While the list of touched words is complete they are
// zeroed one by one; a count above TOUCHED_WORDS means it overflowed, and the range of visited
// faces is cleared instead.
void StaticSceneRayTracer::beginQuery()
{
  if (touchedCount <= TOUCHED_WORDS)
    for (int i = 0; i < touchedCount; i++)
      visit.words[touchedWords[i]] = 0;
  else if (visitedHi >= visitedLo)
  {
    // Faces 40 to 100 lie in words 1 to 3, so 12 bytes are cleared.
    const int first = visitedLo >> 5, last = visitedHi >> 5;
    memset(visit.words + first, 0, size_t(last - first + 1) * 4);
  }
  touchedCount = 0;
  // An empty range, low above high, for the next query to widen.
  visitedLo = faceCount;
  visitedHi = -1;
}

