// The base folder list, shared by the file functions and the search.
#pragma once
#include <stdio.h>

enum
{
  MAX_BASE_PATHS = 16,
};

extern const char *base_paths[MAX_BASE_PATHS];

// "%s%s" of folder and name into out; false when it does not fit.
bool join_base_path(char *out, int size, const char *folder, const char *name);
// Skips one leading '/' or '\', then a leading "./" or ".\".
const char *skip_leading_name_parts(const char *name);
// Empties the list (tests register folders afresh).
void clear_base_paths();

// A FIFO or a device in place of a data file blocks the open or never ends: true when full names an
// existing entry that is not a regular file (a missing name is not special; writing creates it).
bool names_special_file(const char *full);
