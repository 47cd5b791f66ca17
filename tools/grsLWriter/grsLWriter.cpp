/*
 * Builds grass blocks and flattens them into the byte order of the level section. A block usually
 * starts from grsl_filled_block, is changed field by field by the caller, and goes through
 * grsl_bytes, which writes the meshes, the placement table, the grid's size, the filled cells, the
 * block map and the fade values in that order. The counts are taken from the vectors, but the
 * grid's dimensions are written as they stand, so whoever changes them must keep grid in step.
 */
#include "grsLWriter.h"
#include <byteWriter.h>

#include <string>

namespace
{
// Copies the value's memory as it is, so its size and the machine's byte order go into the file.
// Callers cast plain ints to int32_t to fix the width.
template <class T>
void put(std::vector<uint8_t> &out, const T &v)
{
  const uint8_t *p = reinterpret_cast<const uint8_t *>(&v);
  out.insert(out.end(), p, p + sizeof(T));
}
template <class T>
void put_all(std::vector<uint8_t> &out, const std::vector<T> &v)
{
  for (const T &x : v)
    put(out, x);
}
} // namespace

GrsLMesh grsl_blade_mesh()
{
  GrsLMesh m;
  m.vertices = {{0, 0, 0, {0, 0, 0, 0}, 0, 0, 0}, {0.1f, 0, 0, {0, 0, 0, 0}, 1, 0, 0}, {0, 1, 0, {0, 0, 255, 0}, 0, 1, 0}};
  m.indices = {0, 1, 2};
  return m;
}

GrsLBlock grsl_filled_block(int blocksX, int blocksZ, int blockSize, uint32_t color, float height)
{
  GrsLBlock b;
  b.meshes = {grsl_blade_mesh()};
  b.blockSize = blockSize;
  b.blocksX = blocksX;
  b.blocksZ = blocksZ;
  b.grid.assign(size_t(blocksX) * blocksZ, std::vector<GrassCell>(size_t(blockSize) * blockSize, GrassCell{color, height}));
  return b;
}

std::vector<uint8_t> grsl_bytes(const GrsLBlock &b)
{
  std::vector<uint8_t> out;
  put(out, b.version);
  put(out, int32_t(b.textureIndex));
  put(out, b.rendererVersion);
  put(out, int32_t(b.meshes.size()));
  for (const GrsLMesh &m : b.meshes)
  {
    put(out, int32_t(m.vertices.size()));
    put_all(out, m.vertices);
    put(out, int32_t(m.indices.size()));
    put_all(out, m.indices);
  }
  put(out, b.dataVersion);
  put(out, b.cellSize);
  put(out, int32_t(b.tableSize));
  // Writes exactly tableSize squared placements whatever the table holds: surplus ones are
  // dropped, and missing ones become identity with their index as the random value. tableSize 2
  // with an empty table gives four of them.
  for (int i = 0; i < b.tableSize * b.tableSize; i++)
    put(out, size_t(i) < b.table.size() ? b.table[size_t(i)] : GrassPlacement{TMatrix::IDENT, uint32_t(i), 1});
  for (int v : {b.blockSize, b.originBX, b.originBZ, b.blocksX, b.blocksZ})
    put(out, int32_t(v));
  // Counts the blocks that have cells; empty ones add nothing to the cell data and appear only in
  // the map.
  int count = 0;
  for (const std::vector<GrassCell> &cells : b.grid)
    count += !cells.empty();
  put(out, int32_t(count));
  for (const std::vector<GrassCell> &cells : b.grid)
    put_all(out, cells);
  if (!b.rawMap.empty())
    put_all(out, b.rawMap);
  else
  {
    // Runs of filled blocks behind runs of empty ones; a trailing empty stretch is one skip.
    size_t at = 0;
    // Every pass moves at least one block on, so the loop ends. Six blocks with 0 and 4 empty give
    // the pairs (1, 3) and (1, 1); two empty blocks at the end would give (2, 0).
    while (at < b.grid.size())
    {
      uint32_t skip = 0, run = 0;
      while (at < b.grid.size() && b.grid[at].empty())
        skip++, at++;
      while (at < b.grid.size() && !b.grid[at].empty())
        run++, at++;
      put(out, skip);
      put(out, run);
    }
  }
  put(out, b.fadeStart);
  put(out, b.visRange);
  put(out, b.thinning);
  return out;
}

bool grsl_save(const char *path, const GrsLBlock &block) { return write_bytes_file(path, grsl_bytes(block)); }

int write_grsl_corpus(const char *folder)
{
  std::vector<GrsLBlock> blocks;
  blocks.push_back(grsl_filled_block(1, 1, 2, 0xFF40C040, 0));
  GrsLBlock holes = grsl_filled_block(3, 2, 2, 0xFF00FF00, 1.5f);
  holes.grid[0].clear();
  holes.grid[4].clear();
  holes.originBX = -1;
  holes.originBZ = -1;
  holes.tableSize = 2;
  holes.meshes.push_back(grsl_blade_mesh());
  blocks.push_back(holes);
  GrsLBlock raw = grsl_filled_block(2, 2, 1, 0xFF808080, 0);
  // Skip one, fill two, skip none, fill one. The map made from grid can have a zero skip only in
  // its first pair.
  raw.rawMap = {1, 2, 0, 1};
  blocks.push_back(raw);
  int written = 0;
  for (size_t i = 0; i < blocks.size(); i++)
    written += grsl_save((std::string(folder) + "/grsl" + std::to_string(i) + ".bin").c_str(), blocks[i]);
  return written;
}
