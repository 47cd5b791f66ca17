#include "checkedFile.h"
#include <osApiWrappers/mvu_files.h>

CheckedFile::CheckedFile(const char *path) : file(file_open(path, FILE_OPEN_WRITE)) {}

CheckedFile::~CheckedFile() { close(); }

void CheckedFile::write(const void *bytes, int n)
{
  if (!failed && file_write(file, bytes, n) != n)
    failed = true;
}

bool CheckedFile::close()
{
  if (!file)
    return false;
  // Buffered data reaches the disk only here: a full disk shows up as a failed close.
  bool closed = file_close(file) == 0;
  file = nullptr;
  return closed && !failed;
}
