// Height levels: chunk reads, the level choice of the renderer's queries and edge clamping.
#include "hmlFile_local.h"
#include <console/mvu_console.h>
#include <debug/mvu_sourceUnit.h>
#include <heightMapLand/mvu_heightmapLand.h>
#include <memory/mvu_mem.h>
#include <climits>
#include <cmath>

#define STALL_POINT() markPoint(MVU_SOURCE_UNIT, __LINE__)

static int clamp_to_int(int64_t v) { return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : int(v); }

void HeightmapLand::readLevels(IGenLoad &stream)
{
  // A level halves the step once, and an int step above 0 can be halved evenly at most 30 times.
  if (maxLevel < 0 || maxLevel > 30)
    hml_bad_file(stream, __LINE__);
  levels = new HeightLevel[maxLevel + 1];
  numLevels = maxLevel + 1;
  for (int l = 0; l < numLevels; l++)
  {
    HeightLevel &level = levels[l];
    level.chunksX = stream.readInt();
    level.chunksZ = stream.readInt();
    const int count = hml_grid_cells(stream, level.chunksX, level.chunksZ, __LINE__);
    hml_read_table(stream, count, level.chunkOffsets, __LINE__);
    level.chunks = static_cast<HeightChunk **>(main_allocator->alloc(sizeof(HeightChunk *) * size_t(count)));
    // A null entry means the chunk has not been read yet; getChunk and loadedChunk rely on that.
    memset(level.chunks, 0, sizeof(HeightChunk *) * size_t(count));
  }
}

HeightChunk *HeightmapLand::loadedChunk(int level, int index) const { return levels[level].chunks[index]; }

// Returns the chunk and reads it from the file when it is missing, so a call may block.
HeightChunk *HeightmapLand::getChunk(int level, int index)
{
  HeightLevel &lv = levels[level];
  if (HeightChunk *chunk = lv.chunks[index])
    return chunk;
  // Reading moves the shared stream: a read the loader has under way finishes first (it may be this
  // very chunk).
  quietLoader();
  // Looks again because the loader may just have stored this chunk; reading it twice would lose
  // the first block.
  if (HeightChunk *chunk = lv.chunks[index])
    return chunk;
  HmlBusy busy(io.busy);
  io.seekData(hml_table_at(lv.chunkOffsets, index));
  const int samples = chunkSize * chunkSize;
  // In the file the lowest and highest height stand before the samples.
  float range[2];
  io.stream->read(range, sizeof(range));
  // Read in pieces into a block the land owns meanwhile: a false chunk size runs into the end of the
  // file before it costs the memory, and a failing read leaves nothing behind.
  if (!read_in_pieces(*io.stream, int(sizeof(uint16_t)) * samples, main_allocator, chunkInRead))
    hml_bad_file(*io.stream, __LINE__);
  // Header and samples share one block, so the size is counted from the offset of the samples.
  const size_t header = offsetof(HeightChunk, samples);
  HeightChunk *chunk = static_cast<HeightChunk *>(main_allocator->alloc(header + 2 * size_t(samples)));
  chunk->minHeight = range[0];
  chunk->maxHeight = range[1];
  // Sample 0 is the lowest height and 65535 the highest: a range of 0 to 131.07 gives a step of
  // 0.002, so sample 1000 means 2.0.
  chunk->heightStep = (range[1] - range[0]) / 65535.0f;
  memcpy(chunk->samples, chunkInRead, 2 * size_t(samples));
  main_allocator->free(chunkInRead);
  chunkInRead = nullptr;
  // Stored only when complete, so a read that fails earlier leaves the entry null.
  lv.chunks[index] = chunk;
  return chunk;
}

// Positions outside take the nearest edge sample. With two chunks of 64, x = 130 falls in chunk 2,
// which becomes chunk 1 with sample 63, that is position 127.
float HeightmapLand::heightAt(int level, int x, int z)
{
  const HeightLevel &lv = levels[level];
  x = x < 0 ? 0 : x;
  z = z < 0 ? 0 : z;
  int cx = x / chunkSize, sx = x % chunkSize;
  int cz = z / chunkSize, sz = z % chunkSize;
  if (cx >= lv.chunksX)
    cx = lv.chunksX - 1, sx = chunkSize - 1;
  if (cz >= lv.chunksZ)
    cz = lv.chunksZ - 1, sz = chunkSize - 1;
  const HeightChunk *chunk = getChunk(level, cx + cz * lv.chunksX);
  return chunk->samples[sx + sz * chunkSize] * chunk->heightStep + chunk->minHeight;
}

// Unlike heightAt this refuses positions outside the level. The sign is tested first because -1 /
// 64 is 0 and would pass as the first chunk.
bool HeightmapLand::loadedHeightAt(int level, int x, int z, bool readMissing, float &height)
{
  const HeightLevel &lv = levels[level];
  if (x < 0 || z < 0 || x / chunkSize >= lv.chunksX || z / chunkSize >= lv.chunksZ)
    return false;
  const int index = x / chunkSize + z / chunkSize * lv.chunksX;
  const HeightChunk *chunk = readMissing ? getChunk(level, index) : loadedChunk(level, index);
  if (!chunk)
    return false;
  height = chunk->samples[x % chunkSize + z % chunkSize * chunkSize] * chunk->heightStep + chunk->minHeight;
  return true;
}

// Moves to a coarser level as long as the step is even, and rewrites the arguments in that level's
// units: x = 12 with step 4 becomes x = 3 with step 1 on level 2, if there are that many levels. A
// step of 6 stops at level 1 with step 3.
int HeightmapLand::chooseLevel(int &x, int &z, int &step) const
{
  int level = 0;
  while (level + 1 < numLevels && (step & 1) == 0)
  {
    step >>= 1, x >>= 1, z >>= 1;
    level++;
  }
  return level;
}

// Both corners are inclusive and are clamped to the grid, so a rectangle wholly outside still
// visits the edge chunks, the ones heightAt reads for such positions.
template <class F>
void HeightmapLand::forChunksInRect(int level, int x0, int z0, int x1, int z1, F &&visit)
{
  const HeightLevel &lv = levels[level];
  auto chunk_of = [&](int v, int limit) {
    v = v < 0 ? 0 : v / chunkSize;
    return v > limit - 1 ? limit - 1 : v;
  };
  x0 = chunk_of(x0, lv.chunksX), x1 = chunk_of(x1, lv.chunksX);
  z0 = chunk_of(z0, lv.chunksZ), z1 = chunk_of(z1, lv.chunksZ);
  for (int cz = z0; cz <= z1; cz++)
    for (int cx = x0; cx <= x1; cx++)
      visit(cx + cz * lv.chunksX);
}

void HeightmapLand::requestRect(int level, int x0, int z0, int x1, int z1)
{
  HeightLevel &lv = levels[level];
  forChunksInRect(level, x0, z0, x1, z1, [&](int index) {
    if (lv.chunks[index])
      return;
    // Keeps each chunk in the queue once, also when requests overlap.
    for (int p : lv.pending)
      if (p == index)
        return;
    lv.pending.append(index);
  });
}

void HeightmapLand::readRectNow(int level, int x0, int z0, int x1, int z1)
{
  forChunksInRect(level, x0, z0, x1, z1, [&](int index) { getChunk(level, index); });
}

void HeightmapLand::loadPendingNow(int level)
{
  HeightLevel &lv = levels[level];
  // Chunks that were read since the request return at once from getChunk.
  for (int p : lv.pending)
    getChunk(level, p);
  lv.pending.clear();
}

void HeightmapLand::loadPendingSliced(int level)
{
  HeightLevel &lv = levels[level];
  STALL_POINT();
  while (lv.pending.size() > 0)
  {
    // The entry leaves the queue only after its chunk is read, and a stall point is marked after
    // each chunk.
    getChunk(level, lv.pending[0]);
    lv.pending.erase(0);
    STALL_POINT();
  }
}

void HeightmapLand::requestHeights(int x, int z, int step, int nx, int nz)
{
  if (!numLevels || nx < 1 || nz < 1)
    return;
  // Must come before the corners are computed, since it changes x, z and step. With x = 8, step 2
  // and nx = 5 the request covers 4 to 8 on level 1.
  const int level = chooseLevel(x, z, step);
  requestRect(level, x, z, clamp_to_int(x + int64_t(nx - 1) * step), clamp_to_int(z + int64_t(nz - 1) * step));
}

// Writes nz rows of nx heights, strideBytes apart and with no gap between rows, so the floats may
// sit inside larger vertices. Missing chunks are read on the spot.
void HeightmapLand::getHeights(int x, int z, int step, int nx, int nz, float *out, int strideBytes)
{
  if (!numLevels)
    return;
  const int level = chooseLevel(x, z, step);
  char *at = reinterpret_cast<char *>(out);
  for (int j = 0; j < nz; j++)
    for (int i = 0; i < nx; i++, at += strideBytes)
    {
      float h = heightAt(level, clamp_to_int(x + int64_t(i) * step), clamp_to_int(z + int64_t(j) * step));
      memcpy(at, &h, sizeof(h));
    }
}

bool HeightmapLand::cellHeights(const int cell[2], bool readMissing, float h[4], float &average)
{
  const int x = cell[0], z = cell[1];
  if (!numLevels || isHole(x, z))
    return false;
  // The order is h00, h10, h01, h11. A cell on the last row or column has corners outside the
  // level and fails.
  const int corners[4][2] = {{x, z}, {x + 1, z}, {x, z + 1}, {x + 1, z + 1}};
  for (int i = 0; i < 4; i++)
    if (!loadedHeightAt(0, corners[i][0], corners[i][1], readMissing, h[i]))
      return false;
  average = (h[0] + h[1] + h[2] + h[3]) * 0.25f;
  return true;
}

// Uses loaded chunks only and does not touch the file. On false the outputs keep their old values.
bool HeightmapLand::getCellHeights(const int cell[2], float &h00, float &h10, float &h01, float &h11, float &average)
{
  float h[4];
  if (!cellHeights(cell, false, h, average))
    return false;
  h00 = h[0], h10 = h[1], h01 = h[2], h11 = h[3];
  return true;
}

// Same answer, but missing chunks are read first, so this one can block.
bool HeightmapLand::getCellHeightsNow(const int cell[2], float &h00, float &h10, float &h01, float &h11, float &average)
{
  float h[4];
  if (!cellHeights(cell, true, h, average))
    return false;
  h00 = h[0], h10 = h[1], h01 = h[2], h11 = h[3];
  return true;
}

int16_t HeightmapLand::heightfieldUnits(float height)
{
  // One unit is 5 cm and the cast drops the fraction: 12.34 m is 246.8 and gives 246.
  const float units = height * 20.0f;
  if (units > -32768.0f && units < 32768.0f)
    return int16_t(units);
  if (!clampReported)
  {
    clampReported = true;
    console::print("heightmap land: heights beyond +-1638.35 m are clamped in the heightfield");
  }
  // NaN fails both comparisons above and lands here as 0. The lower clamp is -32767, and the cast
  // cuts -32767.5 to the same value, so -32768 is never returned.
  return std::isnan(units) ? 0 : units > 0 ? 32767 : -32767;
}
