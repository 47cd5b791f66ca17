// The files a traced run of the game opened: strace's record of the open calls ("trace.txt"), cut at
// two opens of a marker file, gives the data files opened for reading between them.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

// The strace program and its arguments that record every thread's open calls in "trace.txt"; empty
// when strace is not on the machine.
std::vector<std::string> open_trace_launcher();
// Each regular file under folder opened read-only, with success, between the first and the second
// successful open of marker; once each, in the order first opened.
std::vector<std::filesystem::path> files_opened_between(const std::string &trace, const std::string &marker,
  const std::filesystem::path &folder);
