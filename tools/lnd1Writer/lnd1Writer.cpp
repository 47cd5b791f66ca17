/*
 * Turns a land into one block of bytes in a single forward pass and can save it to a file. Tables
 * of offsets first go out as zeros, with their places kept in slot lists, and are patched once the
 * data behind them is written. Those offsets count from the data base after the header, so a
 * prefix in front of the land does not change them; the entries inside the hole table count from
 * that table's own start. A corpus function saves four lands that differ in the options they use.
 */
#include "lnd1Writer.h"
#include <byteWriter.h>
#include <dxtCompress/mvu_dxtCompress.h>
#include <texWriters.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace
{
class Bytes
{
public:
  std::vector<uint8_t> out;

  int at() const { return int(out.size()); }
  void i32(int32_t v) { put_i32(out, v); }
  void u16(uint16_t v) { put_u16(out, v); }
  void f32(float f) { put_f32(out, f); }
  void blob(const std::vector<uint8_t> &b) { out.insert(out.end(), b.begin(), b.end()); }
  // Overwrites a value already written; where is a position that at() gave before its placeholder
  // went out.
  void patch(int where, int32_t v) { set_i32(out, size_t(where), v); }
};

int div_up(int a, int b) { return (a + b - 1) / b; }

// Positions past the far edges repeat the last sample, which fills chunks that reach over the
// land. No heights at all means flat land at 0.
float base_height(const Lnd1Land &land, int x, int z)
{
  if (land.heights.empty())
    return 0;
  x = std::min(x, land.width - 1);
  z = std::min(z, land.depth - 1);
  return land.heights[size_t(x) + size_t(z) * land.width];
}

void write_chunk(Bytes &b, const Lnd1Land &land, int level, int cx, int cz)
{
  const int n = land.chunkSize;
  std::vector<float> h(size_t(n) * n);
  // Coarser levels pick every (1 << level)-th sample without averaging. With n = 4, level 3 and cx
  // = 1, the columns are 32, 40, 48 and 56; on a land 40 wide the last three all read column 39.
  for (int z = 0; z < n; z++)
    for (int x = 0; x < n; x++)
      h[size_t(x) + size_t(z) * n] = base_height(land, (cx * n + x) << level, (cz * n + z) << level);
  const float lo = *std::min_element(h.begin(), h.end()), hi = *std::max_element(h.begin(), h.end());
  const float step = (hi - lo) / 65535.0f;
  b.f32(lo);
  b.f32(hi);
  for (float v : h)
  {
    // A stored value q stands for lo + q * step, so each chunk spends all 16 bits on its own
    // height range. A flat chunk has a step of 0 and stores zeros instead of dividing by it.
    double q = step > 0 ? std::round((v - lo) / step) : 0;
    b.u16(uint16_t(std::clamp(q, 0.0, 65535.0)));
  }
}

bool hole_at(const Lnd1Land &land, int hx, int hz)
{
  const int ux = lnd1_hole_units_x(land), uz = lnd1_hole_units_z(land);
  // The last cells of the hole table can reach past the land; units out there count as solid.
  return !land.holeUnits.empty() && hx < ux && hz < uz && land.holeUnits[size_t(hx) + size_t(hz) * ux] != 0;
}

// The count comes first, then size and bytes for each slot. An empty slot still writes its size of
// 0, so later slots keep their index.
void write_slots(Bytes &b, const std::vector<std::vector<uint8_t>> &slots)
{
  b.i32(int(slots.size()));
  for (const std::vector<uint8_t> &s : slots)
  {
    b.i32(int(s.size()));
    b.blob(s);
  }
}
} // namespace

int lnd1_hole_units_x(const Lnd1Land &land) { return div_up(land.width, 1 << land.holeShift); }
int lnd1_hole_units_z(const Lnd1Land &land) { return div_up(land.depth, 1 << land.holeShift); }
// Counts the samples left at the level, then the chunks that cover them: width 40 at level 3
// leaves (39 >> 3) + 1 = 5 samples, which take 2 chunks of 4.
int lnd1_chunks_x(const Lnd1Land &land, int level) { return div_up(((land.width - 1) >> level) + 1, land.chunkSize); }
int lnd1_chunks_z(const Lnd1Land &land, int level) { return div_up(((land.depth - 1) >> level) + 1, land.chunkSize); }

std::vector<uint8_t> lnd1_bytes(const Lnd1Land &land, int prefix, Lnd1Layout *layoutOut)
{
  Lnd1Layout layout;
  Bytes b;
  b.out.assign(size_t(prefix), 0xEE);
  layout.position = prefix;
  b.i32(0x31646E6C);
  b.i32(land.version);
  // Present from version 8 on; in older lands everything after it lies closer to the start.
  if (land.version >= 8)
    b.f32(land.diffuseTile);
  b.f32(land.cellSize);
  for (int v : {land.chunkSize, land.maxLevel, land.detailLevel, land.holeShift, land.width, land.depth})
    b.i32(v);
  for (int v : land.preloadRect)
    b.i32(v);
  for (float v : {land.detTexSize, land.sideTexSizeXZ, land.sideTexSizeY, land.sideCosHigh, land.sideCosLow})
    b.f32(v);
  for (const float(&set)[10] : land.lighting)
    for (float v : set)
      b.f32(v);
  for (float v : land.sunLightDir)
    b.f32(v);
  for (float v : land.origin)
    b.f32(v);
  // Offsets patched in later count from here. The four zeros hold the places of the section
  // offsets, which are filled in last.
  const int base = layout.dataBase = b.at();
  for (int i = 0; i < 4; i++)
    b.i32(0);

  // Levels with placeholder chunk offsets.
  layout.levels = b.at();
  std::vector<std::vector<int>> chunkSlots(size_t(land.maxLevel) + 1);
  for (int l = 0; l <= land.maxLevel; l++)
  {
    const int cx = lnd1_chunks_x(land, l), cz = lnd1_chunks_z(land, l);
    b.i32(cx);
    b.i32(cz);
    for (int i = 0; i < cx * cz; i++)
    {
      chunkSlots[l].push_back(b.at());
      b.i32(0);
    }
  }

  layout.colorTiles = b.at();
  for (int v : {land.colorTilesX, land.colorTilesZ, land.colorTexSize, land.lightTexSize, land.colorTexSpan})
    b.i32(v);
  std::vector<int> colorSlots;
  for (int i = 0; i < land.colorTilesX * land.colorTilesZ; i++)
  {
    colorSlots.push_back(b.at());
    b.i32(0);
  }

  layout.detail = b.at();
  const int blockStart = b.at();
  b.i32(0);
  write_slots(b, land.detailTextures);
  if (land.writeNormalMaps)
    write_slots(b, land.normalMaps);
  if (land.writeTiling)
    for (size_t i = 0; i < land.detailTextures.size(); i++)
      b.f32(i < land.detailTiling.size() ? land.detailTiling[i] : 1.0f);
  // The length leaves out its own 4 bytes and covers the textures plus whichever optional parts
  // were written.
  b.patch(blockStart, b.at() - blockStart - 4);
  for (int v : {land.detailTilesX, land.detailTilesZ, land.detMapTexSize, land.detMapTexSpan})
    b.i32(v);
  std::vector<int> detailSlots;
  for (int i = 0; i < land.detailTilesX * land.detailTilesZ; i++)
  {
    detailSlots.push_back(b.at());
    b.i32(0);
  }

  layout.holes = b.at();
  // One bit per hole unit, rounded up to whole 32-bit words: n = 4 needs 16 bits, so 1 word.
  const int n = land.chunkSize, cellWords = (n * n + 31) / 32;
  const int cellsX = div_up(lnd1_hole_units_x(land), n), cellsZ = div_up(lnd1_hole_units_z(land), n);
  std::vector<uint32_t> table(size_t(cellsX) * cellsZ), bits;
  for (int cz = 0; cz < cellsZ; cz++)
    for (int cx = 0; cx < cellsX; cx++)
    {
      std::vector<uint32_t> cell(static_cast<size_t>(cellWords), 0u);
      bool any = false;
      // Bits run along x first, lowest bit first. With n = 4, unit (1, 1) is i = 5 of cell (0, 0),
      // and unit (39, 39) is i = 15 of cell (9, 9).
      for (int i = 0; i < n * n; i++)
        if (hole_at(land, cx * n + i % n, cz * n + i / n))
          cell[size_t(i) >> 5] |= 1u << (i & 31), any = true;
      // The table entry stays 0, which can't be mistaken for an offset, since the bits start after
      // the table.
      if (!any)
        continue;
      // Has to be worked out before the cell is added. A table of 100 entries puts the first
      // stored cell at 400 and, with one word a cell, the next at 404.
      table[size_t(cx) + size_t(cz) * cellsX] = uint32_t(table.size() * 4 + bits.size() * 4);
      bits.insert(bits.end(), cell.begin(), cell.end());
    }
  b.i32(cellsX);
  b.i32(cellsZ);
  b.i32(int(bits.size() * 4));
  for (uint32_t v : table)
    b.i32(int32_t(v));
  for (uint32_t v : bits)
    b.i32(int32_t(v));

  // The data the tables point at.
  layout.chunkAt.resize(chunkSlots.size());
  for (int l = 0; l <= land.maxLevel; l++)
  {
    const int cx = lnd1_chunks_x(land, l);
    for (size_t i = 0; i < chunkSlots[l].size(); i++)
    {
      layout.chunkAt[l].push_back(b.at());
      // The file gets the offset from base, while the layout keeps the position in the whole
      // buffer, prefix included.
      b.patch(chunkSlots[l][i], b.at() - base);
      write_chunk(b, land, l, int(i) % cx, int(i) / cx);
    }
  }
  for (size_t i = 0; i < colorSlots.size(); i++)
  {
    b.patch(colorSlots[i], b.at() - base);
    // A tile the land does not supply is written from a default one, so its slot still points at a
    // record.
    const Lnd1ColorTile tile = i < land.colorTiles.size() ? land.colorTiles[i] : Lnd1ColorTile();
    b.i32(int(tile.color.size()));
    b.i32(int(tile.light.size()));
    b.blob(tile.color);
    b.blob(tile.light);
  }
  for (size_t i = 0; i < detailSlots.size(); i++)
  {
    b.patch(detailSlots[i], b.at() - base);
    const Lnd1DetailTile tile = i < land.detailTiles.size() ? land.detailTiles[i] : Lnd1DetailTile();
    b.i32(int32_t(tile.detailIndexes));
    b.i32(int(tile.detMap.size()));
    b.blob(tile.detMap);
  }
  const int sections[4] = {layout.levels, layout.colorTiles, layout.detail, layout.holes};
  for (int i = 0; i < 4; i++)
    b.patch(base + 4 * i, sections[i] - base);
  if (layoutOut)
    *layoutOut = layout;
  return b.out;
}

bool lnd1_save(const char *path, const Lnd1Land &land, int prefix)
{
  return write_bytes_file(path, lnd1_bytes(land, prefix));
}

int write_lnd1_corpus(const char *folder)
{
  // The result is not needed: a folder that exists is fine, and one that can't be made shows as
  // fewer files written.
  mkdir(folder, 0777);
  std::vector<uint8_t> pixels(4 * 4 * 4, 0x80);
  const std::vector<uint8_t> dxt1 = dds_dxt_bytes(DXT_MODE_DXT1, pixels.data(), 4, 4, 1);
  const std::vector<uint8_t> dxt5 = dds_dxt_bytes(DXT_MODE_DXT5, pixels.data(), 4, 4, 1);

  std::vector<Lnd1Land> lands(4);
  lands[0].version = 7;
  lands[1].heights.resize(16 * 16);
  for (size_t i = 0; i < lands[1].heights.size(); i++)
    lands[1].heights[i] = float(i % 7) - 3.0f;
  lands[1].holeUnits.assign(8 * 8, 0);
  lands[1].holeUnits[9] = 1;
  lands[1].preloadRect[0] = lands[1].preloadRect[1] = 0;
  lands[1].preloadRect[2] = lands[1].preloadRect[3] = 3;
  Lnd1Land &tiled = lands[2];
  tiled.colorTilesX = tiled.colorTilesZ = 2;
  tiled.colorTiles.assign(4, Lnd1ColorTile{dxt1, dxt5});
  // The second texture is empty on purpose of the corpus: it gives a slot of size 0.
  tiled.detailTextures = {dxt1, {}};
  tiled.detailTiles.assign(1, Lnd1DetailTile{0x03020100, dxt1});
  Lnd1Land &full = lands[3];
  // At level 3 this land has fewer samples than its chunks hold, so edge samples repeat. Its two
  // holes, units (1, 1) and (39, 39), fall in the first and last cells of the hole table.
  full.width = full.depth = 40;
  full.chunkSize = 4;
  full.maxLevel = 3;
  full.holeShift = 0;
  full.holeUnits.assign(40 * 40, 0);
  full.holeUnits[41] = full.holeUnits[1599] = 1;
  full.detailTextures = {dxt1};
  full.writeNormalMaps = true;
  full.normalMaps = {{}};
  full.writeTiling = true;
  full.detailTiling = {2.0f};
  int written = 0;
  for (size_t i = 0; i < lands.size(); i++)
  {
    const std::string path = std::string(folder) + "/land" + std::to_string(i);
    written += lnd1_save(path.c_str(), lands[i]);
  }
  return written;
}
