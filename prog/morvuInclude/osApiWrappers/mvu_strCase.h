// Case tables and case-insensitive comparison of byte strings (the system's names and paths).
#pragma once

// Fills the upper- and lower-case tables from the C library's conversion of each byte value.
void init_case_tables();
// The difference of the first differing upper-cased bytes; 0 when equal.
int compare_strings_nocase(const char *a, const char *b);
char *lower_string_inplace(char *text);
