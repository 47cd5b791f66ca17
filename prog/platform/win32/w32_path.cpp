// Case-insensitive resolution of names written for Windows.
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <win32/w32_file.h>

namespace
{
bool exists(const std::string &path)
{
  struct stat info;
  return lstat(path.empty() ? "." : path.c_str(), &info) == 0;
}

// The entry of folder whose name equals name without regard to case, or an empty text.
std::string find_nocase(const std::string &folder, const std::string &name)
{
  DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir)
    return std::string();
  std::string found;
  while (dirent *entry = readdir(dir))
    if (strcasecmp(entry->d_name, name.c_str()) == 0)
    {
      found = entry->d_name;
      break;
    }
  closedir(dir);
  return found;
}
} // namespace

std::string w32_resolve_path(const char *name)
{
  std::string path(name ? name : "");
  for (char &c : path)
    if (c == '\\')
      c = '/';
  if (path.empty() || exists(path))
    return path;

  std::string resolved;
  size_t pos = 0;
  while (pos < path.size())
  {
    size_t end = path.find('/', pos);
    if (end == std::string::npos)
      end = path.size();
    std::string component = path.substr(pos, end - pos);
    if (!component.empty() && component != "." && component != ".." && !exists(resolved + component))
    {
      std::string match = find_nocase(resolved, component);
      if (match.empty())
        return resolved + path.substr(pos);
      component = match;
    }
    resolved += component;
    if (end < path.size())
      resolved += '/';
    pos = end + 1;
  }
  return resolved;
}

namespace
{
// The open(2) flags of a C library mode ("r", "wb", "a+", ...).
int open_flags(const char *mode)
{
  const bool plus = strchr(mode, '+') != nullptr;
  switch (mode[0])
  {
  case 'r': return plus ? O_RDWR : O_RDONLY;
  case 'w': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
  case 'a': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
  default: return -1;
  }
}
} // namespace

FILE *w32_fopen(const char *name, const char *mode)
{
  const int flags = name && mode ? open_flags(mode) : -1;
  if (flags < 0)
  {
    errno = EINVAL;
    return nullptr;
  }
  // Opened without waiting, so that a FIFO in a file's place cannot hold the open; then only a
  // regular file is kept, as Windows opens nothing else by a file name.
  int fd = open(w32_resolve_path(name).c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0)
    return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
  {
    close(fd);
    errno = EACCES;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE *file = fdopen(fd, mode);
  if (!file)
    close(fd);
  return file;
}

int w32_remove(const char *name) { return unlink(w32_resolve_path(name).c_str()); }
int w32_rename(const char *from, const char *to) { return rename(w32_resolve_path(from).c_str(), w32_resolve_path(to).c_str()); }

int w32_access(const char *name, int mode)
{
  std::string path = w32_resolve_path(name);
  struct stat info;
  if (stat(path.empty() ? "." : path.c_str(), &info) != 0)
    return -1;
  if ((mode & 2) && access(path.c_str(), W_OK) != 0)
    return -1;
  return 0;
}
