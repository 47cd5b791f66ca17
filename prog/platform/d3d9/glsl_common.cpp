/*
 * Assembles the GLSL text that opens and closes generated shaders. A header gives the version,
 * uniform blocks and stage interface; an epilogue supplies the last statements of main. Both
 * headers draw on the same helpers, so a vertex and a fragment shader built with the same
 * flatColors agree on names and qualifiers.
 */
#include "glsl_common.h"

#include "include/d3d9types.h"

namespace d3d9gl {

std::string glsl_common_block()
{
  // Member order and types fix the std140 offsets, so a change here must be matched in the
  // structures that fill the blocks.
  return "layout(std140) uniform D3DCommon {\n"
         "  vec4 d3d_posFix;\n"       // the pixel-centre shift in x and y, y sign of the target's rows
         "  vec4 d3d_viewport;\n"     // x, y, width, height
         "  vec4 d3d_fogParams;\n"    // start, end, density, 1/(end-start)
         "  vec4 d3d_fogColor;\n"
         "  vec4 d3d_tfactor;\n"
         "  vec4 d3d_alphaRef;\n"
         "  vec4 d3d_clipPlanes[6];\n"
         "  mat4 d3d_worldViewProj;\n"
         "  mat4 d3d_worldView;\n"
         "  mat4 d3d_world;\n"
         "};\n"
         "layout(std140) uniform D3DStages {\n"
         "  mat4 d3d_texMatrix[8];\n"
         "  vec4 d3d_stageConst[8];\n"
         "  vec4 d3d_bumpMat[8];\n"
         "  vec4 d3d_bumpLum[8];\n"
         "  ivec4 d3d_vsInt[16];\n"
         "  ivec4 d3d_vsBool[16];\n"
         "};\n";
}

namespace {

std::string stage_interface(const char *direction, bool flatColors)
{
  const std::string color = std::string(flatColors ? "flat " : "") + direction + " vec4 d3d_color";
  return color + "0;\n" + color + "1;\n" + direction + " vec4 d3d_tex[8];\n" + direction + " float d3d_fog;\n";
}

}

std::string glsl_vertex_header(bool flatColors)
{
  return "#version 330 core\n" + glsl_common_block() + stage_interface("out", flatColors) +
         "out float gl_ClipDistance[6];\n";
}

std::string glsl_fragment_header(bool flatColors)
{
  return "#version 330 core\n" + glsl_common_block() + stage_interface("in", flatColors) +
         "layout(location = 0) out vec4 d3d_out0;\n";
}

std::string glsl_vertex_epilogue(const char *clipPos, const char *planeSpacePos, uint8_t clipMask)
{
  std::string s;
  // Planes outside the mask get no distance written: mask 5 writes 0 and 2, and the other
  // GL_CLIP_DISTANCE switches must then be off.
  for (int i = 0; i < 6; i++)
    if (clipMask & (1 << i))
      s += "  gl_ClipDistance[" + std::to_string(i) + "] = dot(" + planeSpacePos + ", d3d_clipPlanes[" +
           std::to_string(i) + "]);\n";
  // Offsets are scaled by w to survive the perspective divide. Depth 0 becomes -w and depth w
  // becomes w; z = 1 with w = 2 gives 0, the middle.
  s += std::string("  { vec4 p = ") + clipPos + ";\n"
       "    gl_Position = vec4(p.x + d3d_posFix.x * p.w, (d3d_posFix.y * p.w - p.y) * d3d_posFix.z, 2.0 * p.z - p.w,"
       " p.w); }\n";
  return s;
}

// color must name an assignable variable, since fog and sRGB write back to it. The alpha test
// comes first, then fog, then encoding, so the fog colour is encoded too.
std::string glsl_pixel_epilogue(const PixelEpilogue &e, const char *color)
{
  std::string c = color;
  std::string s;
  if (e.alphaFunc && e.alphaFunc != D3DCMP_ALWAYS) {
    // Direct3D compares the alpha as an 8-bit value against the 8-bit reference.
    static const char *const kOps[] = {"", "", "<", "==", "<=", ">", "!=", ">="};
    // Alpha 0.5 becomes floor(128.0) = 128, so d3d_alphaRef.x must be on the 0 to 255 scale.
    s += "  { float a8 = floor(clamp(" + c + ".a, 0.0, 1.0) * 255.0 + 0.5);\n";
    if (e.alphaFunc == D3DCMP_NEVER)
      s += "    discard; }\n";
    else
      s += std::string("    if (!(a8 ") + kOps[e.alphaFunc] + " d3d_alphaRef.x)) discard; }\n";
  }
  // gl_FragCoord.w holds 1/w, so the reciprocal restores w.
  const std::string depth = e.fogFromDepth ? "gl_FragCoord.z" : "(1.0 / gl_FragCoord.w)";
  // Each fog case opens a block and declares f, the share of the colour kept; the shared mix below
  // closes it. Linear fog from 10 to 20 at distance 15 gives (20 - 15) * 0.1 = 0.5.
  switch (e.fog) {
  case PFOG_NONE: break;
  case PFOG_VERTEX: s += "  { float f = clamp(d3d_fog, 0.0, 1.0);\n"; break;
  case PFOG_TABLE_LINEAR:
    s += "  { float d = " + depth + ";\n    float f = clamp((d3d_fogParams.y - d) * d3d_fogParams.w, 0.0, 1.0);\n";
    break;
  case PFOG_TABLE_EXP:
    s += "  { float d = " + depth + ";\n    float f = clamp(exp(-d3d_fogParams.z * d), 0.0, 1.0);\n";
    break;
  case PFOG_TABLE_EXP2:
    s += "  { float d = d3d_fogParams.z * " + depth + ";\n    float f = clamp(exp(-d * d), 0.0, 1.0);\n";
    break;
  }
  if (e.fog != PFOG_NONE)
    s += "    " + c + ".rgb = mix(d3d_fogColor.rgb, " + c + ".rgb, f); }\n";
  if (e.srgbWrite)
    s += "  " + c + ".rgb = mix(" + c + ".rgb * 12.92, 1.055 * pow(" + c + ".rgb, vec3(1.0 / 2.4)) - 0.055, "
         "greaterThan(" + c + ".rgb, vec3(0.0031308)));\n";
  s += "  d3d_out0 = " + c + ";\n";
  return s;
}

}
