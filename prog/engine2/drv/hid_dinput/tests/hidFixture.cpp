#include "hidFixture.h"
#include <win32/w32_sync.h>
#include <dirent.h>
#include <fstream>

static int count_threads_named(const char *name)
{
  int n = 0;
  DIR *dir = opendir("/proc/self/task");
  while (dirent *e = dir ? readdir(dir) : nullptr)
  {
    std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string text;
    if (std::getline(comm, text) && text == name)
      n++;
  }
  if (dir)
    closedir(dir);
  return n;
}

int threads_named(const char *name, int expected)
{
  // A thread names itself once running, and its task leaves /proc a moment after its handle is
  // signalled: give the count a bounded time to settle on what the test expects.
  int n = count_threads_named(name);
  for (int i = 0; i < 5000 && n != expected; i++)
  {
    Sleep(1);
    n = count_threads_named(name);
  }
  return n;
}
