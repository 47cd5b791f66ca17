/*
 * Builds the strace command line and picks files out of the text it records. Each line is split
 * into a thread id and a call, and a call cut in two is held by thread until its resumed half
 * brings the result. A successful open then either advances the marker count or, while that count
 * equals the wanted part, is tested as a data file. Reading stops once the count passes the part.
 */
#include "openTrace.h"

#include <map>
#include <set>
#include <sstream>
#include <stdlib.h>
#include <unistd.h>

namespace
{
const char *const STRACE = "/usr/bin/strace";

struct OpenCall
{
  std::string path, flags;
};

// A line of `strace -f`: "<pid> openat(AT_FDCWD, "<path>", <flags>) = <fd>", or the same split into
// "... <flags> <unfinished ...>" and "<pid> <... openat resumed>) = <fd>" when threads interleave.
bool parse_call(const std::string &rest, OpenCall &call)
{
  const size_t open = rest.find('"'), close = open == std::string::npos ? open : rest.find('"', open + 1);
  if (close == std::string::npos || (rest.rfind("openat(", 0) != 0 && rest.rfind("open(", 0) != 0))
    return false;
  call.path = rest.substr(open + 1, close - open - 1);
  call.flags = rest.substr(close + 1);
  return true;
}

int result_of(const std::string &rest)
{
  // The last match is taken, since a quoted path may hold the same text. ") = -1 ENOENT" gives -1,
  // as does a line with no result.
  const size_t eq = rest.rfind(") = ");
  return eq == std::string::npos ? -1 : atoi(rest.c_str() + eq + 4);
}

bool opened_for_reading(const OpenCall &call)
{
  return call.flags.find("O_RDONLY") != std::string::npos && call.flags.find("O_DIRECTORY") == std::string::npos;
}
} // namespace

std::vector<std::string> open_trace_launcher()
{
  if (access(STRACE, X_OK) != 0)
    return {};
  return {STRACE, "-f", "-qq", "-s", "4096", "-e", "trace=open,openat", "-o", "trace.txt"};
}

std::vector<std::filesystem::path> files_opened_between(const std::string &trace, const std::string &marker,
  const std::filesystem::path &folder, int part)
{
  const std::string prefix = folder.string() + "/";
  std::map<std::string, OpenCall> unfinished; // by thread
  std::set<std::string> seen;
  std::vector<std::filesystem::path> files;
  int marks = 0;
  std::istringstream lines(trace);
  for (std::string line; marks <= part && std::getline(lines, line);)
  {
    // strace pads the thread id to five places: a shorter one is followed by more than one blank.
    const size_t space = line.find(' '), call_start = line.find_first_not_of(' ', space);
    if (call_start == std::string::npos)
      continue;
    const std::string thread = line.substr(0, space), rest = line.substr(call_start);
    OpenCall call;
    if (rest.find(" resumed>") != std::string::npos)
    {
      if (!unfinished.count(thread))
        continue;
      // The resumed half has no path or flags, so both come from the half stored earlier.
      call = unfinished[thread];
      unfinished.erase(thread);
    }
    else if (!parse_call(rest, call))
      continue;
    else if (rest.find("<unfinished") != std::string::npos)
    {
      unfinished[thread] = call;
      continue;
    }
    if (result_of(rest) < 0)
      continue;
    // With part 1, the first successful marker open makes marks 1, and files are taken until the
    // second makes it 2, which ends the loop.
    if (call.path == marker)
      marks++;
    else if (marks == part && opened_for_reading(call) && call.path.rfind(prefix, 0) == 0 &&
             std::filesystem::is_regular_file(call.path) && seen.insert(call.path).second)
      files.push_back(call.path);
  }
  return files;
}
