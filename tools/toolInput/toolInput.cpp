/*
 * Reads a whole regular file through one descriptor, and routes fatal messages to standard error
 * through a hook.
 */
#include "toolInput.h"

#include <debug/mvu_fatal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Only the pointer is kept, so the name must outlive later fatal reports.
const char *fatal_tool = "";

void print_fatal(const char *, const char *message, const char *) { fprintf(stderr, "%s: %s\n", fatal_tool, message); }
} // namespace

bool read_tool_input(const std::string &path, std::string &bytes, std::string &error)
{
  // Opened without waiting for a FIFO's writer, then checked on the open file itself.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info;
  // The last test also clears O_NONBLOCK for the reads.
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, 0) != 0)
  {
    error = fd < 0 ? strerror(errno) : "not a regular file";
    if (fd >= 0)
      close(fd);
    return false;
  }
  // Earlier failures leave bytes untouched; a read error leaves the part read so far.
  bytes.clear();
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR))
    if (n > 0)
      bytes.append(buffer, size_t(n));
  // Saved first, as close may change errno.
  const int readError = n < 0 ? errno : 0;
  close(fd);
  if (readError)
  {
    error = strerror(readError);
    return false;
  }
  return true;
}

void show_fatal_errors_on_stderr(const char *tool)
{
  fatal_tool = tool;
  set_fatal_display_hook(print_fatal);
}
