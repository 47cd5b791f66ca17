// What the block encoder and its tests share: working colours and the three end-point selections.
#pragma once
#include <stdint.h>

struct WorkColor
{
  int r, g, b, a;
};

// A decoder's expansion of a 5- or 6-bit code to 8 bits.
inline int expand5(int v) { return v << 3 | v >> 2; }
inline int expand6(int v) { return v << 2 | v >> 4; }

// The 5:6:5 codes nearest to the pixel's 8-bit channels as a decoder expands them back; alpha as is.
WorkColor working_color(uint32_t bgraPixel);
void working_colors(const uint32_t bgraPixels[16], WorkColor c[16]);
inline int packed565(const WorkColor &c) { return c.r << 11 | c.g << 5 | c.b; }

// The selected pair, ordered so that c0 packs to the greater or equal 5:6:5 value.
void select_end_points(const WorkColor c[16], int selection, WorkColor &c0, WorkColor &c1);
