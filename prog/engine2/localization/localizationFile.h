// One table file's lines appended to an entry array (the global table, or a scratch one of the fuzz target).
#pragma once
#include <generic/mvu_dynArray.h>

// Adds one entry per line of the buffer; a key already in entries (neither empty nor beginning with '@') is
// the fatal error "Duplicate localization table entry '%s'". name: the file's, for the reports on standard error.
void parse_localization_file(DynArray *entries, const char *buffer, int length, const char *name);
