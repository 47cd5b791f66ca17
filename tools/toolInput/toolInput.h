#pragma once
// What every command-line tool does with its outside input: it reads regular files only (a FIFO
// blocks the open, a device such as /dev/zero never ends), and shows the engine's fatal errors (a
// data-block syntax error, say) on standard error as well as in ./fatalerr.

#include <string>

// The whole file; false with the reason in error ("not a regular file", the system's text) for a
// missing, unreadable or not regular file.
bool read_tool_input(const std::string &path, std::string &bytes, std::string &error);

// From here on every fatal report is also printed to standard error, prefixed with the tool's name.
void show_fatal_errors_on_stderr(const char *tool);
