/*
 * Checks counts, grid sizes and offsets from a land file before they become allocations or stream
 * positions, and ends in a fatal error when one does not fit. Table and grid checks take the
 * caller's line, so the error names the reader.
 */
#include "hmlFile_local.h"
#include <debug/mvu_fatal.h>
#include <heightMapLand/mvu_hmlTileStore.h>
#include <memory/mvu_mem.h>
#include <climits>

void hml_bad_file(IGenLoad &stream, int line)
{
  (void)stream;
  set_fatal_location(MVU_SOURCE_UNIT, line);
  fatal_error("exception: IGenLoad::LoadException(\"Invalid file format\", loadCb->tell())");
}

void hml_read_table(IGenLoad &stream, int64_t count, uint8_t *&table, int line)
{
  if (count < 0 || count > INT_MAX / 4)
    hml_bad_file(stream, line);
  // A false count runs into the end of the stream before it costs the memory.
  if (!read_in_pieces(stream, int(count * 4), main_allocator, table))
    hml_bad_file(stream, line);
}

int hml_grid_cells(IGenLoad &stream, int x, int z, int line, bool emptyAllowed)
{
  const int least = emptyAllowed ? 0 : 1;
  // Multiplied in 64 bits, since 65536 * 65536 would wrap in an int.
  if (x < least || z < least || int64_t(x) * z > INT_MAX / 4)
    hml_bad_file(stream, line);
  return x * z;
}

void HmlStream::seekData(int32_t offset)
{
  int64_t at = int64_t(dataBase) + offset;
  if (at < 0 || at > INT_MAX)
    hml_bad_file(*stream, __LINE__);
  stream->seekAbsolute(int(at));
}
