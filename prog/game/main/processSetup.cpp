// Marker files, search folders and the instance lock.
#include "processSetup.h"

#include "gameOptions.h"

#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_path.h>
#include <initializer_list>
#include <stdio.h>
#include <unistd.h>
#include <vector>
#include <win32/w32_file.h>
#include <win32/w32_process.h>

namespace
{
void register_folder(const char *folder)
{
  char path[300];
  if (snprintf(path, sizeof(path), "%s", folder) >= int(sizeof(path)))
    return; // a folder cut short would be another folder
  normalize_path(path);
  char *copy = clone_string(path, string_allocator);
  if (!add_base_path(copy))
    string_allocator->free(copy); // already listed, or no place left: the list keeps no pointer to it
}
} // namespace

void prepare_marker_files()
{
  for (const char *name : {"fatalerr", "except", "debug"})
    unlink(name);
  if (FILE *running = w32_fopen("running", "w"))
    fclose(running);
}

void register_search_folders(const CommandLine &cmd)
{
  char cwd[262] = "";
  if (!getcwd(cwd, 260))
    cwd[0] = 0;
  append_slash(cwd);
  register_folder(cwd);
  // All of them: a folder given twice takes no place, so the cap is the search folders' own.
  std::vector<const char *> folders(cmd.argc);
  int count = addpath_options(cmd, folders.data(), cmd.argc);
  for (int i = 0; i < count; i++)
  {
    char folder[300];
    if (snprintf(folder, sizeof(folder), "%s/", folders[i]) < int(sizeof(folder)))
      register_folder(folder);
  }
}

bool take_instance_lock()
{
  const char *name = "Global\\Kestrovan2";
  if (HANDLE other = OpenMutexA(MUTEX_MODIFY_STATE, TRUE, name))
  {
    CloseHandle(other);
    return false;
  }
  // Kept open for the life of the process: the lock goes with it. A lock that cannot be made at all
  // (no folder of the user's own, or a lock file not theirs) does not keep the game from running.
  HANDLE mine = CreateMutexA(nullptr, FALSE, name);
  if (!mine)
    fprintf(stderr, "Kestrovan2: no instance lock of this user's own could be made; a second start is not noticed\n");
  return !mine || GetLastError() != ERROR_ALREADY_EXISTS;
}
