// What the options menu lists of the display: the video modes of adapter 0 ("%d x %d", 640 wide and
// up, one per size), its multisample levels from 2 to 16 and its maximum anisotropy. Read once, on
// first demand, through the Direct3D 9 object the factory gives (replaced by a fake in tests).
#pragma once
#include <string>
#include <vector>

class IDirect3D9;

struct DisplayInfo
{
  bool enumerated = false;
  std::vector<std::string> modes;
  std::vector<int> fsaaLevels;
  int maxAnisotropy = -1;
};

// Without an object nothing is filled and the next demand tries again.
extern IDirect3D9 *(*create_display_adapter)();
const DisplayInfo &display_info();
// Forgets what was read (tests).
void reset_display_info();
