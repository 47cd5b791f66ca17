#include "hidFixture.h"
#include <dirent.h>
#include <fstream>

int threads_named(const char *name)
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
