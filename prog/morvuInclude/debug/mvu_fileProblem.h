// Telling a modder which data file went wrong: one line on standard error naming the file (and its
// line, where known) and what could not be done. Loaders call it before a fatal error whose text the
// file's format fixes without the name, and where a damaged file falls back to defaults.
#pragma once

// Writes "<file>:<line>: <what>" (without ":<line>" for a line of 0 or less). A null or empty file
// name is written "(text)". printf-style. A line already written is not written again.
void report_file_problem(const char *file, int line, const char *format, ...) __attribute__((format(printf, 3, 4)));
