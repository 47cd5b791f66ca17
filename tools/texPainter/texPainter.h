// Procedural textures from a data-block description: each texture{} is a square of layers painted in
// order over each other, all of them tiling (a texture repeats without a seam). The demo city's
// asphalt, facades, grass and sky are made this way at build time.
//
//   texture{ name:t; size:i (1..1024, a power of two); layers... }
//   fill{ color:c }                                   the whole square
//   gradient{ color:c; color2:c; axis:i; from:r; to:r }
//     color at v = from to color2 at v = to (default 0 and 1), nothing outside; axis 0: along u
//   noise{ color:c; amount:r; cells:i; octaves:i; seed:i }
//     mixes toward color by amount x a tiling value noise of cells x cells (1..size), octaves halving
//   rect{ from:p2; to:p2; color:c; repeat:p2 }
//     the rectangle in texture units (0..1), mixed by the colour's alpha; repeat (0 none) steps copies
//     (a step at least the rectangle's size, and a texel)
//   windows{ from:p2; to:p2; columns:i; rows:i; pane:p2; lit:c; dark:c; frame:c; litShare:r; seed:i }
//     a grid of columns x rows cells over the rectangle, each with a centred pane of pane x the cell
//     (fractions) in a frame of frame colour 1 texel wide; a share litShare of the panes is lit
//   Colours mix in their own alpha (255 paints over); the written texel alpha stays 255.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class DataBlock;

struct PaintedTexture
{
  std::string name;
  int size = 0;
  std::vector<uint8_t> pixels; // size x size, B, G, R, A
};

// Throws std::invalid_argument naming what the description gets wrong.
PaintedTexture paint_texture(const DataBlock &texture);
// Every texture{} of the file as "<folder>/<name>.dds" with its whole mip chain; false (with a
// message on standard error) on failure.
bool write_painted_textures(const char *descriptionPath, const char *folder);
