// The land file's error paths and table reads, shared by the header, level, hole and tile readers.
#pragma once
#include <ioSys/mvu_genIo.h>
#include <stdint.h>
#include <string.h>

// "Invalid file format" at the stream's position: every count, size or offset that does not fit.
[[noreturn]] void hml_bad_file(IGenLoad &stream, int line);
// count int32 values into table (count checked against 0 .. INT_MAX / 4); table is the caller's even
// when the stream fails, freed with main_allocator.
void hml_read_table(IGenLoad &stream, int64_t count, uint8_t *&table, int line);
inline int32_t hml_table_at(const uint8_t *table, int i)
{
  int32_t v;
  memcpy(&v, table + 4 * size_t(i), 4);
  return v;
}
// A grid dimension pair that must be positive (or, when empty grids are allowed, not negative) with a
// product that fits an int.
int hml_grid_cells(IGenLoad &stream, int x, int z, int line, bool emptyAllowed = false);

// Marks a read or upload under way while the object lives.
struct HmlBusy
{
  int &busy;
  explicit HmlBusy(int &b) : busy(b) { busy++; }
  ~HmlBusy() { busy--; }
  HmlBusy(const HmlBusy &) = delete;
  HmlBusy &operator=(const HmlBusy &) = delete;
};
