// A file opened for writing through the search folders that remembers every failed write, so a
// writer can tell a full disk from success when it closes.
#pragma once
#include <stdio.h>

class CheckedFile
{
public:
  explicit CheckedFile(const char *path);
  ~CheckedFile();
  CheckedFile(const CheckedFile &) = delete;
  CheckedFile &operator=(const CheckedFile &) = delete;

  bool isOpen() const { return file != nullptr; }
  void write(const void *bytes, int n);
  // True when the file was open and every write, the final flush included, succeeded.
  bool close();

private:
  FILE *file;
  bool failed = false;
};
