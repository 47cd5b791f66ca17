// The back buffer of the headless device read back for pixel checks: 0xRRGGBB values, row by row
// from the top. Not for the program itself.
#pragma once
#include <cstdint>
#include <vector>

// Empty, with w and h 0, when the driver cannot capture the screen.
std::vector<uint32_t> read_back_frame(int &w, int &h);
