/*
 * Puts the stream interface over an open file handle. Except for close and readUpTo, operations on
 * a null handle are fatal errors, as are failed or short transfers, so callers get no status to
 * check. The named variants open the file themselves, and the loading one also remembers the name
 * for its error report.
 */
#include <ioSys/mvu_fileIo.h>
#include "ioFail.h"
#include <debug/mvu_fileProblem.h>
#include <osApiWrappers/mvu_files.h>

static const char *const UNIT = "ioSys/fileIo";

void FileSaveStream::write(const void *ptr, int n)
{
  if (!file)
    io_fail(UNIT, 12, "exception: SaveException(\"file not open\",0)");
  // A partial write, as on a full disk, counts as a failure too.
  if (file_write(file, ptr, n) != n)
    io_fail(UNIT, 13, "exception: SaveException(\"write error\", tell())");
}

int FileSaveStream::tell()
{
  if (!file)
    io_fail(UNIT, 19, "exception: SaveException(\"file not open\",0)");
  int pos = file_tell(file);
  if (pos == -1)
    io_fail(UNIT, 21, "exception: SaveException(\"tell returns error\",0)");
  return pos;
}

void FileSaveStream::seekAbsolute(int pos)
{
  if (!file)
    io_fail(UNIT, 28, "exception: SaveException(\"file not open\", 0)");
  if (file_seek_to(file, pos) == -1)
    io_fail(UNIT, 29, "exception: SaveException(\"seek error\", tell())");
}

void FileSaveStream::seekFromEnd(int ofs)
{
  if (!file)
    io_fail(UNIT, 35, "exception: SaveException(\"file not open\", 0)");
  if (file_seek_from_end(file, ofs) == -1)
    io_fail(UNIT, 36, "exception: SaveException(\"seek error\", tell())");
}

void FileSaveStream::close()
{
  if (file)
    file_close(file);
  // Clearing the handle makes a second close harmless and turns later use into the "file not open"
  // error instead of access to a closed handle.
  file = nullptr;
}

// The result of opening is not checked here; a null handle shows up at the first write, tell or
// seek.
NamedFileSaveStream::NamedFileSaveStream(const char *name) : FileSaveStream(file_open(name, FILE_OPEN_WRITE)) {}

void FileLoadStream::read(void *ptr, int n)
{
  if (!file)
    io_fail(UNIT, 48, "exception: LoadException(\"file not open\",0)");
  if (file_read(file, ptr, n) != n)
  {
    // The stream's error text carries no name: a modder learns the file from this line.
    if (!fileName.empty())
      report_file_problem(fileName.c_str(), 0, "cannot be read: it ends before the %d bytes its reader expects", n);
    // io_fail does not return, so the report naming the file has to come before it.
    io_fail(UNIT, 49, "exception: LoadException(\"read error\", tell())");
  }
}

int FileLoadStream::readUpTo(void *ptr, int n)
{
  if (!file)
    return 0;
  int got = file_read(file, ptr, n);
  // A read error looks the same as the end of the file: both return 0.
  return got < 0 ? 0 : got;
}

int FileLoadStream::tell()
{
  if (!file)
    io_fail(UNIT, 61, "exception: LoadException(\"file not open\",0)");
  int pos = file_tell(file);
  if (pos == -1)
    io_fail(UNIT, 63, "exception: LoadException(\"tell returns error\",0)");
  return pos;
}

void FileLoadStream::seekAbsolute(int pos)
{
  if (!file)
    io_fail(UNIT, 70, "exception: LoadException(\"file not open\",0)");
  if (file_seek_to(file, pos) == -1)
    io_fail(UNIT, 71, "exception: LoadException(\"seek error\", tell())");
}

void FileLoadStream::seekRelative(int ofs)
{
  if (!file)
    io_fail(UNIT, 77, "exception: LoadException(\"file not open\",0)");
  if (file_seek_rel(file, ofs) == -1)
    io_fail(UNIT, 78, "exception: LoadException(\"seek error\",tell())");
}

void FileLoadStream::close()
{
  if (file)
    file_close(file);
  file = nullptr;
}

NamedFileLoadStream::NamedFileLoadStream(const char *name) : FileLoadStream(file_open(name, FILE_OPEN_READ))
{
  // The name is kept only for a file that did open, so a missing file is not reported as one that
  // ends too early.
  if (file && name)
    fileName = name;
}
