// Test helper: standard error captured into a file of the test's working folder (the capture of
// GoogleTest writes into the system's temporary folder), read back and removed at the end.
#pragma once
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdio.h>
#include <string>
#include <unistd.h>

namespace mvu
{
class StderrCapture
{
public:
  StderrCapture()
  {
    fflush(stderr);
    saved = dup(2);
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  ~StderrCapture() { finish(); }
  StderrCapture(const StderrCapture &) = delete;
  StderrCapture &operator=(const StderrCapture &) = delete;

  // Ends the capture and returns what was written.
  std::string text()
  {
    finish();
    return captured;
  }

private:
  void finish()
  {
    if (saved < 0)
      return;
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    saved = -1;
    std::stringstream all;
    all << std::ifstream(name, std::ios::binary).rdbuf();
    captured = all.str();
    unlink(name);
  }
  static constexpr const char *name = "captured_stderr.txt";
  int saved = -1;
  std::string captured;
};
} // namespace mvu
