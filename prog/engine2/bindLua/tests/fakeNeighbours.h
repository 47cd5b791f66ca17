// Recording stand-ins for the GUI's screen messages and registration, and a recording console
// driver and command processor installed in the real console.
#pragma once
#include <math/mvu_math3d.h>
#include <string>
#include <vector>

struct FakeNeighbours
{
  std::vector<std::string> calls; // "puts:text@folder", "command:line", "show", "hide"
  std::vector<std::pair<std::string, uint32_t>> screenMessages;
  int guiRegistrations = 0;
};

extern FakeNeighbours fake_neighbours;
// Clears the records and (once) installs the recording console driver and processor.
void reset_fake_neighbours();
