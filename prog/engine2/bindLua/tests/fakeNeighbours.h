// Recording stand-ins for the console, screen messages, localization table, shared random state
// and GUI registration that the engine functions call.
#pragma once
#include <math/mvu_math3d.h>
#include <string>
#include <vector>

struct FakeNeighbours
{
  std::vector<std::string> calls; // "puts:text", "command:line", "show", ...
  std::vector<std::pair<std::string, uint32_t>> screenMessages;
  bool consoleVisible = false;
  int guiRegistrations = 0;
  std::string prevCommand = "older", nextCommand = "newer";
};

extern FakeNeighbours fake_neighbours;
void reset_fake_neighbours();
