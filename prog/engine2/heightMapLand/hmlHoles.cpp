// Hole bits: a cell table of byte offsets into the same buffer, then chunkSize x chunkSize bits a cell.
#include "hmlFile_local.h"
#include <heightMapLand/mvu_heightmapLand.h>
#include <memory/mvu_mem.h>
#include <climits>

// Keeps the land's holes and answers which points are holes. readHoles loads the cell table and
// bits into one buffer, and checks each offset against the buffer's size so that isHole can index
// without further checks. getHoles fills a square grid by asking isHole for each point, or only
// tests the land's bounds when the step is coarse. The readers need chunkSize and holeShift from
// the header.
static int cell_bit_bytes(int chunkSize) { return (chunkSize * chunkSize + 31) / 32 * 4; }

void HeightmapLand::readHoles(IGenLoad &stream)
{
  const int cellsX = stream.readInt(), cellsZ = stream.readInt(), bitBytes = stream.readInt();
  // The product limit keeps the table's byte size, four per cell, and the int loop counter below
  // within int.
  if (cellsX < 0 || cellsZ < 0 || bitBytes < 0 || int64_t(cellsX) * cellsZ > INT_MAX / 4)
    hml_bad_file(stream, __LINE__);
  const int64_t tableBytes = int64_t(cellsX) * cellsZ * 4;
  const int64_t total = tableBytes + (int64_t(bitBytes) + 3) / 4 * 4;
  if (total > INT_MAX)
    hml_bad_file(stream, __LINE__);
  if (!read_in_pieces(stream, int(tableBytes + bitBytes), main_allocator, holes.buffer))
    hml_bad_file(stream, __LINE__);
  // The last word may be partial in the file; its missing bytes read as zero.
  if (total > tableBytes + bitBytes)
  {
    // With bitBytes of 6 the total is rounded up to 8 bytes, so isHole can read whole words.
    void *grown = main_allocator->realloc(holes.buffer, size_t(total));
    if (!grown)
      hml_bad_file(stream, __LINE__);
    holes.buffer = static_cast<uint8_t *>(grown);
    memset(holes.buffer + tableBytes + bitBytes, 0, size_t(total - tableBytes - bitBytes));
  }
  holes.cellsX = cellsX;
  holes.cellsZ = cellsZ;
  // Every cell with holes must point at a whole cell of bit data behind the table.
  for (int i = 0; i < cellsX * cellsZ; i++)
  {
    // Read as unsigned, a negative offset becomes huge and fails the upper bound; 0 marks a cell
    // without holes.
    const uint32_t ofs = uint32_t(hml_table_at(holes.buffer, i));
    if (ofs && (ofs < tableBytes || ofs + int64_t(cell_bit_bytes(chunkSize)) > total))
      hml_bad_file(stream, __LINE__);
  }
}

bool HeightmapLand::isHole(int x, int z) const
{
  // With holeShift 1 and chunkSize 32, x = 70 and z = 5 give hx = 35 and hz = 2: cell column 1,
  // bit 3 + 32 * 2 = 67, so bit 3 of word 2.
  const int hx = x >> holeShift, hz = z >> holeShift;
  if (hx < 0 || hz < 0 || hx / chunkSize >= holes.cellsX || hz / chunkSize >= holes.cellsZ)
    return true;
  const uint32_t ofs = uint32_t(hml_table_at(holes.buffer, hx / chunkSize + hz / chunkSize * holes.cellsX));
  if (!ofs)
    return false;
  const int bit = hx % chunkSize + chunkSize * (hz % chunkSize);
  const uint32_t word = uint32_t(hml_table_at(holes.buffer + ofs, bit >> 5));
  return (word >> (bit & 31)) & 1;
}

int HeightmapLand::getHoles(int x, int z, int step, int n, uint8_t *out)
{
  int count = 0;
  // Samples wider than one hole bit skip the bits: points inside the land give 0, points outside a
  // nonzero value.
  const bool coarse = step > (1 << holeShift);
  for (int row = 0; row < n; row++)
  {
    const int64_t zz = z + int64_t(row) * step;
    const bool rowOutside = zz < 0 || zz >= depth;
    for (int col = 0; col < n; col++)
    {
      const int64_t xx = x + int64_t(col) * step;
      uint8_t v;
      if (coarse)
        v = rowOutside ? 255 : (xx < 0 || xx >= width) ? 1 : 0;
      else
        v = (xx < INT_MIN || xx > INT_MAX || zz < INT_MIN || zz > INT_MAX) ? 1 : isHole(int(xx), int(zz));
      out[row * n + col] = v;
      count += v != 0;
    }
  }
  return count;
}
