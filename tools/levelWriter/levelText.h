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
//     (size 1..1024 texels, checker 1..size cells a side); texture{ name:t; file:t } a DDS file the
//     build made (tools/texPainter), named from the folder of the written level
//   lightmap{ color:c; color2:c; size:i }                      solid, or a gradient to color2 along v
//   material{ name:t; class:t; texture:t; lightmap:i; bakedLightmap:b; diffuse:c; static:... }
//     bakedLightmap yes: the baked atlas (bake{} below) in place of lightmap
//     texture names a texture above (slot 0); each static param is one static value of the class, in
//     class order: static:t="none" (no texture), static:c (a colour), static:r, static:i
//   node{ name:t; material:t; visRange:r; sortOrder:i; fileFlags:i; physMat:t; tri{} quad{} box{} }
//     tri{ p:p3 x3; uv:p2 x3; luv:p2 x3 }   quad{ p:p3 x4; uvScale:p2 | uv:p2 x4 }   box{ min:p3; max:p3; uvScale:r; roofUv:p2 }
//     dome{ radius:r; segments:i; rings:i; bottom:r }
//     a triangle's front side is (p1 - p0) x (p2 - p0); boxes have no bottom and face outward; a quad's
//     and a box face's lightmap coordinates span 0..1 (their rectangle of the atlas when baked); a
//     quad's uv are its corners' texture coordinates; a box's roofUv, the one texture coordinate of
//     its whole top; a dome faces its centre (levelText.cpp)
//   bake{ size:i; texelsPerUnit:r; sun:p3; sunColor:c; sunPower:r; skyColor:c; skyPower:r; bounceColor:c;
//     bouncePower:r; skyRays:i; skyDistance:r; light{ name:t; pos:p3; color:c; power:r; radius:r;
//     attenuation:p3 } }   the lightmap atlas of the baked materials' quads, baked with the engine's
//     ray tracer over every node (tools/lightmapBaker; a light without pos stands at each blockSection
//     light{} of its name; copies share the atlas at 1 / sqrt(copies) of the density); colours times
//     power / 255
//   environment{ node{}... }   an "ENVI" scene of these nodes (the sky drawn around the camera)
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
