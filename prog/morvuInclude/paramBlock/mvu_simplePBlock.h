// SimplePBlock: a flat set of typed parameters keyed by four-character codes, filled from a DataBlock and read
// through the codes; the physical materials keep their parameters in such blocks.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <stdint.h>

class DataBlock;
class DynString;

class SimplePBlock
{
public:
  // 20 bytes: the code, the DataBlock type it was created with, and 12 value bytes (unused ones 0).
  struct Param
  {
    uint32_t id;
    int32_t type;
    uint8_t value[12];
  };
  static_assert(sizeof(Param) == 20);

  SimplePBlock();
  ~SimplePBlock();
  SimplePBlock(const SimplePBlock &) = delete;
  SimplePBlock &operator=(const SimplePBlock &) = delete;

  // The first four characters of the name, padded with blanks; four blanks for null.
  static uint32_t makeId(const char *name);

  // Set an existing id's value or append a new parameter. An id keeps the type it was created with: a value of
  // another type for it is not stored.
  void setStr(uint32_t id, const char *value);
  void setInt(uint32_t id, int value);
  void setReal(uint32_t id, float value);
  void setPoint3(uint32_t id, const Point3 &value);
  void setBool(uint32_t id, bool value);
  void setColor(uint32_t id, E3DCOLOR value);

  // The default for an absent id and for one of another type.
  const char *getStr(uint32_t id, const char *def) const; // valid until the block changes
  int getInt(uint32_t id, int def) const;
  float getReal(uint32_t id, float def) const;
  // Valid until the block changes.
  const Point3 *getPoint3(uint32_t id, const Point3 *def) const;

  void clear();
  // Clear, then one parameter per string, int, real, Point3, bool or colour parameter of the block; any other
  // type is the fatal error "param type %d of param %s in %s is not supported!".
  void loadFromDataBlock(const DataBlock &block);
  // out = "count=N" and one " code(index):t=value" per parameter.
  void dump(DynString &out) const;

  int paramCount() const { return params.count; }
  const Param &param(int index) const { return static_cast<const Param *>(params.data)[index]; }

private:
  DynArray params;  // Param, on data_allocator
  DynArray strings; // char *: the string copies, held where a pointer is aligned, as a Param's value is
                    // not in every other Param (leak checkers look for pointers at aligned places only)

  // Frees the copy of a string parameter; nothing for other types.
  void release(Param &p);

  Param *find(uint32_t id) const;
  // The parameter to write a value of the type into, or null when the id holds another type.
  Param *slot(uint32_t id, int type);
};
