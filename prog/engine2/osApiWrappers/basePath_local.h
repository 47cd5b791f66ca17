// The base folder list, shared by the file functions and the search.
#pragma once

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
