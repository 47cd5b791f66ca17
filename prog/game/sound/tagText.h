// Tag texts (UTF-8) in the engine's 8-bit text: the Windows-1252 code page; characters it lacks
// become '?'. At most 255 bytes are kept, cut between characters.
#pragma once

// out holds at least out_size bytes (zero-terminated); returns the length written.
int tag_to_ansi(const char *utf8, int length, char *out, int out_size = 256);
