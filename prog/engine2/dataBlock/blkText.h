// Pieces of the ".blk" text form shared by its reader and writer.
#pragma once

inline bool blk_ident_char(unsigned char c)
{
  return c == '-' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Text tags of the param types, indexed by type code ("" for none).
extern const char *const blk_type_tags[12];
