// The files a traced run of the game opened: strace's record of the open calls ("trace.txt"), cut at
// opens of a marker file, gives the data files opened for reading between them.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

// The strace program and its arguments that record every thread's open calls in "trace.txt"; empty
// when strace is not on the machine.
std::vector<std::string> open_trace_launcher();
// Each regular file under folder opened read-only, with success, in part `part` of the trace as the
// successful opens of marker cut it (0: before the first, 1: between the first and the second, ...);
// once each, in the order first opened.
std::vector<std::filesystem::path> files_opened_between(const std::string &trace, const std::string &marker,
  const std::filesystem::path &folder, int part);
