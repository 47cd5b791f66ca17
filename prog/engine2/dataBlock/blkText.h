// Pieces of the ".blk" text form shared by its reader, its writer and the stream loader.
#pragma once
#include <dataBlock/mvu_dataBlock.h>

constexpr bool blk_ident_char(unsigned char c)
{
  return c == '-' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Text tags of the param types, indexed by type code ("" for none).
extern const char *const blk_type_tags[12];

// Converts a value text of len bytes (not terminated) into the param's value by its type (strings
// excepted), as strtol, strtod and the scanf formats of the text form read it. False when an integer
// lies outside the 32-bit range.
bool blk_convert_value(DataBlock::Param &p, const char *text, int len);

// A text parses where it lies, unchanged, when it ends with a line feed; it must stay unchanged while
// it is parsed. One that holds a NUL is parsed again from a copy, from its start, on meeting it (a NUL
// reads as a blank).
bool blk_parses_in_place(const char *text, int len);
void blk_parse_in_place(DataBlock &root, const char *text, int len, const char *filename);

// Set while tryLoad runs: the readers then throw BlkLoadFailed where they would raise a fatal error.
extern thread_local bool blk_load_may_fail;
struct BlkLoadFailed
{};
