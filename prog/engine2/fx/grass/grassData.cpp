/*
 * Holds grass as a sparse grid of cell blocks and a square table of placements that repeats across
 * the world. load reads both and turns the stored block map into runs sorted by grid position, so
 * empty blocks take no memory. A look-up finds the block by floor division and blockAt, then takes
 * colour and height from the cell and the rest from the table. getInstance is a one-cell walk of
 * forEachInstance, so the two agree.
 */
#include "grassLoad_local.h"
#include <fx/mvu_grass.h>

namespace
{
// Rounds down where C++ division rounds towards zero: -3 / 2 gives -2 with remainder 1, so cells
// keep their order within blocks on both sides of zero.
int floor_div(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
int floor_mod(int a, int b) { return a - floor_div(a, b) * b; }
} // namespace

void GrassData::clear()
{
  table.clear();
  cells.clear();
  runs.clear();
  tableSize = blockSize = blocksX = blocksZ = 0;
}

void GrassData::load(IGenLoad &stream)
{
  clear();
  if (uint32_t(stream.readInt()) != 4)
    fatal_error("exception: IGenLoad::LoadException(\"unsupported GrassData version\", cb.tell())");
  // The test below is negated so that a NaN size is refused too.
  cellSize = stream.readReal();
  // Cells are found by dividing by the size.
  if (!(cellSize > 0 && cellSize < 1e30f))
    grass_load_error("bad GrassData cell size");
  const int n = stream.readInt();
  if (n <= 0)
    grass_load_error("bad GrassData table size");
  grass_read_records(stream, int64_t(n) * n, table, "bad GrassData table size");
  tableSize = n;

  const int m = stream.readInt();
  originBX = stream.readInt();
  originBZ = stream.readInt();
  const int bx = stream.readInt(), bz = stream.readInt();
  const int64_t total = int64_t(bx) * bz;
  // Keeping m * m below 2^31 lets its product with the 32-bit block count fit in 64 bits.
  if (m <= 0 || int64_t(m) * m > INT32_MAX / int64_t(sizeof(GrassCell)) || bx < 0 || bz < 0)
    grass_load_error("bad GrassData grid");
  const int blockCount = stream.readInt();
  grass_read_records(stream, int64_t(blockCount) * m * m, cells, "bad GrassData block count");
  blockSize = m;

  // Runs may not hand out more blocks than the file holds: a grid block would point past them.
  int64_t at = 0;
  int next = 0;
  while (at < total)
  {
    // Each pair skips empty blocks, then maps a run of stored ones. On a grid of 8, the pairs 1 2,
    // 2 1, 5 0 give runs {1, 2, 0} and {5, 1, 2}; the last skip passes the total and ends the
    // loop.
    const uint32_t skip = uint32_t(stream.readInt()), run = uint32_t(stream.readInt());
    at += skip;
    if (at >= total || !run)
      continue;
    const int64_t count = std::min<int64_t>(run, total - at);
    if (count > blockCount - next)
      grass_load_error("bad GrassData block map");
    runs.push_back({at, int(count), next});
    next += int(count);
    at += count;
  }
  // Set last: while these are 0, blockAt answers -1 everywhere, so a load that throws midway
  // exposes no partial map.
  blocksX = bx;
  blocksZ = bz;
}

int GrassData::blockAt(int bx, int bz) const
{
  if (bx < 0 || bz < 0 || bx >= blocksX || bz >= blocksZ)
    return -1;
  const int64_t pos = int64_t(bz) * blocksX + bx;
  // Finds the first run starting after pos; only the one before it can contain pos. With runs {1,
  // 2, 0} and {5, 1, 2}, position 5 gives block 2 and position 4 gives -1.
  auto after = std::upper_bound(runs.begin(), runs.end(), pos, [](int64_t p, const Run &r) { return p < r.start; });
  if (after == runs.begin())
    return -1;
  const Run &r = *(after - 1);
  return pos < r.start + r.count ? r.firstBlock + int(pos - r.start) : -1;
}

bool GrassData::getInstance(int cx, int cz, TMatrix &tm, uint32_t &color, uint32_t &random, float &keep) const
{
  struct Found
  {
    TMatrix &tm;
    uint32_t &color, &random;
    float &keep;
    bool found;
  } out{tm, color, random, keep, false};
  // When the cell has no grass the visitor is not called and the caller's outputs stay unchanged.
  forEachInstance(cx, cx, cz, cz,
    [](void *context, const TMatrix &t, uint32_t c, uint32_t r, float k) {
      Found &f = *static_cast<Found *>(context);
      f.tm = t, f.color = c, f.random = r, f.keep = k, f.found = true;
    },
    &out);
  return out.found;
}

void GrassData::forEachInstance(int x0, int x1, int z0, int z1,
  void (*visit)(void *context, const TMatrix &tm, uint32_t color, uint32_t random, float keep), void *context) const
{
  if (tableSize <= 0 || blockSize <= 0)
    return;
  for (int cz = z0; cz <= z1; cz++)
  {
    const int bz = floor_div(cz, blockSize) - originBZ, rz = floor_mod(cz, blockSize), tz = floor_mod(cz, tableSize);
    const GrassPlacement *tableRow = &table[size_t(tz) * tableSize];
    // A 64-bit counter can step past x1 even when that is the largest int.
    for (int64_t cx = x0; cx <= x1;)
    {
      const int blockX = floor_div(int(cx), blockSize);
      const int64_t blockEnd = std::min<int64_t>(x1, (int64_t(blockX) + 1) * blockSize - 1);
      const int block = blockAt(blockX - originBX, bz);
      if (block < 0)
      {
        cx = blockEnd + 1;
        continue;
      }
      const GrassCell *cellRow = &cells[(size_t(block) * blockSize + rz) * blockSize];
      for (int rx = floor_mod(int(cx), blockSize), tx = floor_mod(int(cx), tableSize); cx <= blockEnd; cx++, rx++)
      {
        const GrassCell &cell = cellRow[rx];
        if (cell.color)
        {
          const GrassPlacement &p = tableRow[tx];
          TMatrix tm = p.tm;
          // Moves the placement by whole table widths: cell -1 with a table of 3 uses entry 2,
          // shifted by -3 cells.
          tm.col[3].x += float(int(cx) - tx) * cellSize;
          tm.col[3].z += float(cz - tz) * cellSize;
          tm.col[3].y = cell.height;
          visit(context, tm, cell.color, p.random, p.keep);
        }
        tx = tx + 1 == tableSize ? 0 : tx + 1;
      }
    }
  }
}
