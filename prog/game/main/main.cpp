// Program entry of Kestrovan2: start-up grows here as the subsystems land.
#include <memory/mvu_mem.h>
#include <osApiWrappers/mvu_basePath.h>
#include <osApiWrappers/mvu_path.h>
#include <osApiWrappers/mvu_strCase.h>
#include <osApiWrappers/mvu_timer.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>
#include <win32/w32_sync.h>

namespace
{
// An option starts with '-' or '/'; the rest is compared without regard to case.
const char *option_text(const char *arg) { return (arg[0] == '-' || arg[0] == '/') ? arg + 1 : nullptr; }

void register_folder(const char *folder)
{
  char path[300];
  snprintf(path, sizeof(path), "%s", folder);
  normalize_path(path);
  add_base_path(clone_string(path, string_allocator));
}

// The working folder first, then every "addpath:" folder in command-line order (at most 16 in all).
void register_search_folders(int argc, char **argv)
{
  char cwd[262] = "";
  if (!getcwd(cwd, 260))
    cwd[0] = 0;
  append_slash(cwd);
  register_folder(cwd);
  for (int i = 1; i < argc; i++)
  {
    const char *option = option_text(argv[i]);
    if (!option || strncasecmp(option, "addpath:", 8) != 0)
      continue;
    char folder[300];
    snprintf(folder, sizeof(folder), "%s/", option + 8);
    register_folder(folder);
  }
}
} // namespace

int main(int argc, char **argv)
{
  SetThreadAffinityMask(GetCurrentThread(), 1); // one processor reads the time-stamp counter
  init_case_tables();
  register_search_folders(argc, argv);
  init_cpu_timer();
  printf("Kestrovan2: search folders registered, timer at %d ticks per microsecond\n", cpu_ticks_per_usec());
  return 0;
}
