// Program entry of Kestrovan2: start-up grows here as the subsystems land.
#include <cstdio>

int main(int, char **)
{
  std::puts("Kestrovan2: engine start-up not built yet");
  return 0;
}
