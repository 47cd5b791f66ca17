// Process end, priority class, the single-instance mutex and the accessibility keys.
#include "w32_objects.h"
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <win32/w32_process.h>

namespace
{
const HANDLE current_process_handle = (HANDLE)(intptr_t)-1;

// The priority class is kept, not applied: an unprivileged process could never raise its nice
// value again after going idle.
DWORD priority_class = NORMAL_PRIORITY_CLASS;

struct NamedMutex : w32::Object
{
  int fd;
  explicit NamedMutex(int d) : fd(d) {}
  ~NamedMutex() override { close(fd); }
};

// A folder that is the user's own: theirs, a folder (not a link to one) and writable.
bool own_folder(const std::string &path, unsigned uid)
{
  struct stat info;
  return !path.empty() && lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid &&
         access(path.c_str(), W_OK) == 0;
}

// The user's runtime folder when the system made one, else the home folder: never a shared folder,
// where another user could make the file first and hold it. No environment variable decides it.
std::string lock_file_of(const char *name)
{
  const unsigned uid = unsigned(getuid());
  std::string folder = "/run/user/" + std::to_string(uid);
  if (!own_folder(folder, uid))
  {
    const passwd *user = getpwuid(uid);
    folder = user && user->pw_dir ? user->pw_dir : "";
    if (!own_folder(folder, uid))
      return "";
  }
  std::string path = folder + "/.mvu-";
  for (const char *c = name; *c; c++)
    path += (*c == '\\' || *c == '/') ? '_' : *c;
  return path + ".lock";
}

// Opens the lock file and tries to hold it; false in held when another open file holds it. A file
// that is not the user's own regular file is not trusted either way: -1.
int open_lock(const char *name, bool &held)
{
  held = false;
  const std::string path = lock_file_of(name);
  int fd = path.empty() ? -1 : open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  struct stat info;
  if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()))
  {
    close(fd);
    return -1;
  }
  held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  return fd;
}

struct AccessibilityKeys
{
  FILTERKEYS filter{sizeof(FILTERKEYS), 0, 0, 0, 0, 0};
  STICKYKEYS sticky{sizeof(STICKYKEYS), 0};
  TOGGLEKEYS toggle{sizeof(TOGGLEKEYS), 0};
} keys;

template <class T>
BOOL copy_record(T &kept, void *record, uint32_t param, bool set)
{
  if (!record || (param != sizeof(T) && param != 0) || static_cast<T *>(record)->cbSize != sizeof(T))
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (set)
    kept = *static_cast<T *>(record);
  else
    *static_cast<T *>(record) = kept;
  return TRUE;
}
} // namespace

void TerminateProcess(HANDLE, DWORD code) { _exit(int(code)); }
HANDLE GetCurrentProcess() { return current_process_handle; }

BOOL SetPriorityClass(HANDLE process, DWORD value)
{
  if (process != current_process_handle ||
      (value != NORMAL_PRIORITY_CLASS && value != IDLE_PRIORITY_CLASS && value != HIGH_PRIORITY_CLASS))
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  priority_class = value;
  return TRUE;
}

DWORD GetPriorityClass(HANDLE process) { return process == current_process_handle ? priority_class : 0; }

HANDLE OpenMutexA(DWORD, BOOL, const char *name)
{
  bool held = false;
  int fd = name ? open_lock(name, held) : -1;
  if (fd < 0 || held)
  {
    if (fd >= 0)
      close(fd);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return w32::make_handle(new NamedMutex(fd));
}

HANDLE CreateMutexA(SECURITY_ATTRIBUTES *, BOOL, const char *name)
{
  bool held = false;
  int fd = name ? open_lock(name, held) : -1;
  if (fd < 0)
  {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  SetLastError(held ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return w32::make_handle(new NamedMutex(fd));
}

BOOL SystemParametersInfoA(uint32_t action, uint32_t param, void *record, uint32_t)
{
  switch (action)
  {
    case SPI_GETFILTERKEYS: return copy_record(keys.filter, record, param, false);
    case SPI_SETFILTERKEYS: return copy_record(keys.filter, record, param, true);
    case SPI_GETSTICKYKEYS: return copy_record(keys.sticky, record, param, false);
    case SPI_SETSTICKYKEYS: return copy_record(keys.sticky, record, param, true);
    case SPI_GETTOGGLEKEYS: return copy_record(keys.toggle, record, param, false);
    case SPI_SETTOGGLEKEYS: return copy_record(keys.toggle, record, param, true);
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}

void GetSystemInfo(SYSTEM_INFO *info)
{
  if (!info)
    return;
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  *info = SYSTEM_INFO{};
  info->dwNumberOfProcessors = online > 0 ? DWORD(online) : 1;
}
