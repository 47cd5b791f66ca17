// The demo's pictures drawn in code: the loading screen's splash, the mouse pointer's arrow and the
// tyre tracks' mark.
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

inline constexpr int TIRE_MARK_SIZE = 32;
// TIRE_MARK_SIZE squared B, G, R, A of one tyre's mark (u across the tyre, v along its path, tiling
// along v): near-black rubber, densest on the tread blocks, lighter in the grooves between them and
// fading out at both edges, so the ribbon has no hard border on the road.
std::vector<uint8_t> tire_mark_pixels();
