// The C library's folder search of Windows: wildcard masks matched without regard to case.
#include <ctype.h>
#include <dirent.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <win32/w32_file.h>

namespace
{
struct Search
{
  DIR *dir;
  std::string folder; // with its trailing '/', or empty
  std::string pattern;
};

// Matches the whole name, not a part: "*.txt" accepts "A.TXT" but not "a.txt.bak".
bool wildcard_match(const char *pattern, const char *name)
{
  for (; *pattern; pattern++, name++)
  {
    if (*pattern == '*')
    {
      // The star is tried against nothing first, then one more character each time. The empty rest
      // is tried too, so a star at the end of the pattern matches.
      for (const char *rest = name;; rest++)
      {
        if (wildcard_match(pattern + 1, rest))
          return true;
        if (!*rest)
          return false;
      }
    }
    // A name that ends early fails here, even against '?'. The casts are needed because tolower is
    // undefined for negative char values.
    if (!*name || (*pattern != '?' && tolower((unsigned char)*pattern) != tolower((unsigned char)*name)))
      return false;
  }
  return *name == 0;
}

bool take_next(Search &search, w32_finddata_t *data)
{
  while (dirent *entry = readdir(search.dir))
  {
    if (!wildcard_match(search.pattern.c_str(), entry->d_name))
      continue;
    struct stat info;
    std::string full = search.folder + entry->d_name;
    // stat follows links, so a link whose target is gone is skipped.
    if (stat(full.c_str(), &info) != 0)
      continue;
    memset(data, 0, sizeof(*data));
    if (S_ISDIR(info.st_mode))
      data->attrib |= W32_A_SUBDIR;
    if (entry->d_name[0] == '.' && strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
      data->attrib |= W32_A_HIDDEN;
    // As on Windows, a folder carries no read-only mark (callers test folders for exactly 0x10).
    if (!S_ISDIR(info.st_mode) && access(full.c_str(), W_OK) != 0)
      data->attrib |= W32_A_RDONLY;
    data->size = S_ISDIR(info.st_mode) ? 0 : int64_t(info.st_size);
    data->time_create = data->time_write = info.st_mtime;
    data->time_access = info.st_atime;
    // The memset above leaves the last byte zero, so a name too long for the field is cut but
    // still terminated.
    strncpy(data->name, entry->d_name, sizeof(data->name) - 1);
    return true;
  }
  return false;
}
} // namespace

intptr_t w32_findfirst(const char *mask, w32_finddata_t *data)
{
  std::string path = w32_resolve_path(mask);
  size_t slash = path.rfind('/');
  Search *search = new Search;
  search->folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  search->pattern = slash == std::string::npos ? path : path.substr(slash + 1);
  // On Windows "*.*" also finds names without a dot, which wildcard_match would refuse.
  if (search->pattern == "*.*")
    search->pattern = "*";
  search->dir = opendir(search->folder.empty() ? "." : search->folder.c_str());
  if (!search->dir || !take_next(*search, data))
  {
    // Frees the search whether opendir failed or nothing matched, so the caller has no handle to
    // close after -1.
    w32_findclose(intptr_t(search));
    return -1;
  }
  return intptr_t(search);
}

int w32_findnext(intptr_t handle, w32_finddata_t *data)
{
  if (handle == -1 || handle == 0)
    return -1;
  // The search stays open after the last match, until w32_findclose is called.
  return take_next(*reinterpret_cast<Search *>(handle), data) ? 0 : -1;
}

int w32_findclose(intptr_t handle)
{
  if (handle == -1 || handle == 0)
    return -1;
  Search *search = reinterpret_cast<Search *>(handle);
  if (search->dir)
    closedir(search->dir);
  delete search;
  return 0;
}
