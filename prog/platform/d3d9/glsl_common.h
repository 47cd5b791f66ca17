// GLSL shared by translated shaders and fixed-function programs: the uniform blocks, the interface between
// the stages, and the Direct3D conventions applied at the end of each stage.
#pragma once

#include <cstdint>
#include <string>

namespace d3d9gl {

// Fog and alpha test as the pixel stage applies them after the colour is known.
enum PixelFog : uint8_t { PFOG_NONE, PFOG_VERTEX, PFOG_TABLE_EXP, PFOG_TABLE_EXP2, PFOG_TABLE_LINEAR };

struct PixelEpilogue {
  uint8_t fog = PFOG_NONE;
  uint8_t alphaFunc = 0; // a D3DCMP value; 0 or D3DCMP_ALWAYS for none
  uint8_t srgbWrite = 0;
  uint8_t fogFromDepth = 0; // table fog from the depth z (an affine projection), else from w
  bool operator==(const PixelEpilogue &) const = default;
};

// std140 layouts mirrored by CommonUniforms and StageUniforms (device).
std::string glsl_common_block();
// #version, blocks and the stage interface; flat colours take both colours from the first vertex (flat shading).
std::string glsl_vertex_header(bool flatColors);   // outputs
std::string glsl_fragment_header(bool flatColors); // inputs, output
// Clip distances for planes set in clipMask, then Direct3D's clip space mapped to OpenGL's:
// half-pixel offset, rows as the target stores them (top or bottom first) and depth [0, 1] to [-1, 1].
std::string glsl_vertex_epilogue(const char *clipPos, const char *planeSpacePos, uint8_t clipMask);
std::string glsl_pixel_epilogue(const PixelEpilogue &e, const char *color);

}
