// The demo's GUI pictures drawn in code: the loading screen's splash and the mouse pointer's arrow.
#pragma once
#include <cstdint>
#include <vector>

// w x h B, G, R, A: a dusk sky over a dark street with a row of lit windows, opaque.
std::vector<uint8_t> splash_pixels(int w, int h);

inline constexpr int ARROW_SIZE = 32;
inline constexpr int ARROW_HOT_SPOT = 8; // the tip's texel on both axes, where the cursor points
// ARROW_SIZE squared B, G, R, A: a white arrow outlined in black, pointing up and left from its tip;
// every other texel is fully transparent, so the cursor covers only the arrow.
std::vector<uint8_t> arrow_cursor_pixels();
