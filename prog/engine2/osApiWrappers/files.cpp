/*
 * Opens, reads, writes and deletes files by names relative to the registered base folders. Opening
 * for reading, existence checks and deletion try the folders in order until one succeeds, while
 * writing goes to the first only. Folder and name are joined in a fixed 1024-byte buffer, and a
 * folder whose joined path does not fit is passed over. The functions that take an open file
 * answer null with -1.
 */
#include "basePath_local.h"
#include <osApiWrappers/mvu_files.h>
#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <string.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <util/mvu_formatExt.h>
#include <win32/w32_file.h>

namespace
{
const char *open_mode(int flags)
{
  // Append is tested first, so it wins over the write and create flags.
  if (flags & FILE_OPEN_APPEND)
    return (flags & FILE_OPEN_READ) ? "a+b" : "ab";
  if ((flags & (FILE_OPEN_READ | FILE_OPEN_WRITE)) == (FILE_OPEN_READ | FILE_OPEN_WRITE))
    return (flags & FILE_OPEN_CREATE) ? "w+b" : "r+b";
  // Write alone truncates or creates even without FILE_OPEN_CREATE; read with write but no create
  // is r+b above, which needs an existing file.
  return (flags & FILE_OPEN_WRITE) ? "wb" : "rb";
}

// Calls try_one with each "%s%s" of base folder and name until it succeeds.
template <class F>
bool for_each_base_name(const char *name, F try_one)
{
  char full[1024];
  for (int i = 0; i < MAX_BASE_PATHS && base_paths[i]; i++)
    if (join_base_path(full, sizeof(full), base_paths[i], name) && try_one(full))
      return true;
  return false;
}

// Writes: under the first base folder (the working folder) only, never in a data
// folder registered after it.
template <class F>
bool for_first_base_name(const char *name, F try_one)
{
  char full[1024];
  return base_paths[0] && join_base_path(full, sizeof(full), base_paths[0], name) && try_one(full);
}

bool ends_with_slash(const char *name)
{
  size_t len = strlen(name);
  return len && (name[len - 1] == '/' || name[len - 1] == '\\');
}
} // namespace

bool names_special_file(const char *full)
{
  struct stat info;
  // stat follows symbolic links, so a link to a regular file counts as regular. A folder counts as
  // special.
  return stat(w32_resolve_path(full).c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

FILE *file_open(const char *name, int flags)
{
  const char *mode = open_mode(flags);
  FILE *file = nullptr;
  auto try_one = [&](const char *full) { return (file = w32_fopen(full, mode)) != nullptr; };
  if (flags & (FILE_OPEN_WRITE | FILE_OPEN_APPEND))
    for_first_base_name(name, try_one);
  else
    for_each_base_name(name, try_one);
  return file;
}

int file_close(FILE *file) { return file ? fclose(file) : -1; }
// A negative count (a length read from a damaged file) must not become a huge one.
int file_read(FILE *file, void *buffer, int bytes) { return file && bytes >= 0 ? (int)fread(buffer, 1, bytes, file) : -1; }
int file_write(FILE *file, const void *buffer, int bytes) { return file && bytes >= 0 ? (int)fwrite(buffer, 1, bytes, file) : -1; }

int file_printf(FILE *file, const char *format, ...)
{
  if (!file)
    return -1;
  char expanded[512];
  va_list args;
  va_start(args, format);
  int n = vfprintf(file, expand_format_extensions(expanded, sizeof(expanded), format), args);
  va_end(args);
  return n;
}

int file_seek_to(FILE *file, int offset) { return file ? fseek(file, offset, SEEK_SET) : -1; }
int file_seek_rel(FILE *file, int offset) { return file ? fseek(file, offset, SEEK_CUR) : -1; }
int file_seek_from_end(FILE *file, int offset) { return file ? fseek(file, offset, SEEK_END) : -1; }
// Positions and lengths past the int range are failures, never their low bits.
int file_tell(FILE *file)
{
  off_t pos = file ? ftello(file) : -1;
  return pos >= 0 && pos <= INT_MAX ? int(pos) : -1;
}

int file_length(FILE *file)
{
  struct stat info;
  if (!file || fstat(fileno(file), &info) != 0)
    return -1;
  return info.st_size <= INT_MAX ? int(info.st_size) : -1;
}

bool write_file_replacing(const char *name, const void *bytes, int size, bool to_disk)
{
  if (!name || !*name || size < 0)
    return false;
  bool written = false;
  if (names_unreadable_file(name))
    return false; // what could not be read is the owner's still: not ours to write over
  bool opened = for_first_base_name(name, [&](const char *full) {
    // The target is touched only by the rename at the end, so a failed or short write leaves the
    // old file as it was.
    std::string fresh = std::string(full) + ".new";
    FILE *file = w32_fopen(fresh.c_str(), "wb");
    if (!file)
      return false;
    bool ok = fwrite(bytes, 1, size_t(size), file) == size_t(size) && fflush(file) == 0 &&
              (!to_disk || fsync(fileno(file)) == 0);
    // fclose stands on the left so that the file is closed even when ok is already false.
    ok = fclose(file) == 0 && ok;
    written = ok && w32_rename(fresh.c_str(), full) == 0;
    if (!written)
      w32_remove(fresh.c_str());
    // True says only that the temporary file could be opened; written carries the outcome, and the
    // return below needs both.
    return true;
  });
  return opened && written;
}

bool file_exists(const char *name)
{
  // A name ending in a slash can only mean a folder, so it is refused before any open.
  if (!name || !*name || ends_with_slash(name))
    return false;
  return for_each_base_name(skip_leading_name_parts(name), [](const char *full) {
    FILE *file = w32_fopen(full, "rb");
    if (file)
      fclose(file);
    return file != nullptr;
  });
}

bool path_exists(const char *name)
{
  // Mode 0 asks for existence alone, so an entry that cannot be opened for reading still counts,
  // unlike in file_exists.
  return name && for_each_base_name(skip_leading_name_parts(name), [](const char *full) { return w32_access(full, 0) == 0; });
}

bool delete_file(const char *name)
{
  // Stops at the first successful removal: with the name in two folders, one call leaves the later
  // copy in place.
  return name && for_each_base_name(skip_leading_name_parts(name), [](const char *full) { return w32_remove(full) == 0; });
}

bool names_unreadable_file(const char *name)
{
  bool unreadable = false;
  for_each_base_name(name, [&](const char *full) {
    struct stat info;
    // lstat looks at the entry itself, so a link whose target is gone still counts as present and
    // then comes out unreadable.
    if (lstat(w32_resolve_path(full).c_str(), &info) != 0)
      return false; // nothing of the name here: the next folder's entry counts
    FILE *file = w32_fopen(full, "rb");
    unreadable = file == nullptr;
    if (file)
      fclose(file);
    // Ends the walk at the first folder that has the name, readable or not; later folders do not
    // change the answer.
    return true;
  });
  return unreadable;
}
