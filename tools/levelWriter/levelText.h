// The level writer's text front end: a level described as a data-block text (textures, lightmaps
// and materials given by colour, nodes as triangle soups of triangles, quads and boxes) becomes a
// "DBLD" level: its \0TEX textures, one \0SCN scene of lightmapped vertices (position, texture
// coordinates, lightmap coordinates: 28 bytes) and, on request, its collision as a ray-tracer section
// and its shadow-receiver tree.
//
// Top level:
//   lightmapKind:t   "DDS" (default), "DUAL", "TGA", "HDR" or "BUMP"
//   collision:b      yes: a \0FRT ray-tracer section of every triangle
//   shadows:b        yes: the scene's shadow-receiver tree over every triangle (object shadows fall on it)
//   texture{ name:t; color:c; color2:c; checker:i; size:i }   solid, or a checker of cells of color2
//     (size 1..1024 texels, checker 1..size cells a side)
//   lightmap{ color:c; color2:c; size:i }                      solid, or a gradient to color2 along v
//   material{ name:t; class:t; texture:t; lightmap:i; diffuse:c; static:... }
//     texture names a texture above (slot 0); each static param is one static value of the class, in
//     class order: static:t="none" (no texture), static:c (a colour), static:r, static:i
//   node{ name:t; material:t; visRange:r; sortOrder:i; fileFlags:i; physMat:t; tri{} quad{} box{} }
//     tri{ p:p3 x3; uv:p2 x3; luv:p2 x3 }   quad{ p:p3 x4; uvScale:p2 }   box{ min:p3; max:p3; uvScale:r }
//     a triangle's front side is (p1 - p0) x (p2 - p0); boxes have no bottom and face outward; a quad's
//     and a box face's lightmap coordinates span 0..1
//   physCollision:b  yes: an "NXRT" section of the physics' static meshes, one per physical material
//   section{ tag:t; file:t }   a section of that four-character tag ("hmap", "grsL", ...) whose payload
//     is the whole file (a regular one), named from the folder of the written level
//   data{ tag:t; values }      a section of the values, 4 bytes each in order: int, real, bool, colour
//     (packed), point2 and point3 (ENVP, NL2D, VISR, hset)
//   blockSection{ tag:t; blk{} }  a section holding blk{} in the binary data-block form (REpr, POFX, ShGV)
//   section, data and blockSection follow the scene and the collision, in text order
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class DataBlock;

// copies > 1 repeats the nodes side by side along x (the benchmark's larger levels); section files are
// named from fileFolder (empty: the working folder). Throws std::invalid_argument naming what the text
// gets wrong.
std::vector<uint8_t> text_level_bytes(const DataBlock &text, int copies = 1, const std::string &fileFolder = "");
// Reads the text file and writes the level; false (with a message on standard error) on failure.
bool write_text_level(const char *textPath, const char *levelPath, int copies = 1);
