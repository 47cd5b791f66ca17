// Pieces of the ".blk" text form shared by its reader and writer.
#pragma once
#include <dataBlock/mvu_dataBlock.h>

constexpr bool blk_ident_char(unsigned char c)
{
  return c == '-' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Text tags of the param types, indexed by type code ("" for none).
extern const char *const blk_type_tags[12];

// Converts a NUL-terminated value text of len bytes into the param's value by its type (strings
// excepted), as strtol, strtod and the scanf formats of the text form read it. False when an integer
// lies outside the 32-bit range.
bool blk_convert_value(DataBlock::Param &p, const char *text, int len);

// Set while tryLoad runs: the readers then throw BlkLoadFailed where they would raise a fatal error.
extern thread_local bool blk_load_may_fail;
struct BlkLoadFailed
{};
