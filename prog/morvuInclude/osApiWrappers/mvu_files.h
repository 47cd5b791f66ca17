// Files through the search folders: the C library's buffered files, read from the first base folder
// that has them; written and replaced only under the first one (the working folder), never in a
// data folder after it. Only regular files open: a FIFO, device or folder in a file's place is
// refused without waiting on it. Failures are return values only (null file, -1, false).
#pragma once
#include <stdio.h>

enum
{
  FILE_OPEN_READ = 1,
  FILE_OPEN_WRITE = 2,
  FILE_OPEN_CREATE = 4, // with read and write: "w+b"
  FILE_OPEN_APPEND = 8,
};

FILE *file_open(const char *name, int flags);
int file_close(FILE *file);
int file_read(FILE *file, void *buffer, int bytes);
int file_write(FILE *file, const void *buffer, int bytes);
// Accepts the "%~" extensions.
int file_printf(FILE *file, const char *format, ...);
int file_seek_to(FILE *file, int offset);
int file_seek_rel(FILE *file, int offset);
int file_seek_from_end(FILE *file, int offset);
// -1 also for a position or length of 2 GiB or more: the int interface cannot hold it.
int file_tell(FILE *file);
int file_length(FILE *file);

// The whole content or nothing: written to name + ".new" under the first base folder, flushed to disk
// and checked, then renamed over name there. False (old file kept) on any error, and for a name that
// is there but unreadable (names_unreadable_file).
// Without to_disk the flush stops at the system's cache: readers still see the old file or the new
// one whole, but a crash may lose it; for files that only save time, where a disk flush would cost more.
bool write_file_replacing(const char *name, const void *bytes, int size, bool to_disk = true);

// These three skip one leading '/' or '\' and then a leading "./" or ".\" of the name.
bool file_exists(const char *name);
bool path_exists(const char *name);
bool delete_file(const char *name);

// True when the first base folder that has an entry of this name has one that does not open for
// reading as a regular file (no permission, a folder, FIFO or device, a dangling link or a link loop):
// such a file is there but unreadable, and must not be taken for a missing one or written over.
bool names_unreadable_file(const char *name);
